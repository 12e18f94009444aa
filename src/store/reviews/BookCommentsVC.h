#pragma once
// A book's full review list: the e-book's reviews a page at a time, then, once they are all
// shown and the book also has a printed edition, a hint that scrolling on loads the printed
// edition's reviews, which are appended below. A list for the printed edition alone (the same
// id twice, or no e-book id) pages through the printed reviews only. Each row is a review cell
// laid out by its frame model; a reviewer's avatar or name opens the reviewer's profile. Main
// thread.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class BookCommentCellFrameModel;
class BookCommentListDao;
class BookCommentsVCDelegate;

class BookCommentsVC : public WithRXRequestTableViewController,
                       public DAODelegate,
                       public TweetCellActionDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "书评";
    static constexpr char kWriteReviewTitle[] = "写书评";
    static constexpr char kPaperHint[] = "电子书书评加载完毕,向上滑动可加载纸书书评";
    static constexpr char kPageName[] = "图书详情_更多书评_iOS";
    static constexpr double kHintFontSize = 12;
    static constexpr double kHudFontSize = 14;

    // `initWithBookID:paperBookID:`.
    BookCommentsVC(qint64 bookID, qint64 paperBookID, QObject* parent = nullptr);
    ~BookCommentsVC() override;

    bool isShowCommentBtn() const { return isShowCommentBtn_; }
    // Set before the view loads.
    void setIsShowCommentBtn(bool show) { isShowCommentBtn_ = show; }
    BookCommentsVCDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(BookCommentsVCDelegate* delegate);
    qint64 bookID() const { return bookID_; }
    qint64 paperBookID() const { return paperBookID_; }
    const std::shared_ptr<BookCommentListDao>& ebookCommentListDao() const {
        return ebookCommentListDao_;
    }
    const std::shared_ptr<BookCommentListDao>& paperBookCommentListDao() const {
        return paperBookCommentListDao_;
    }
    qint64 ebookCommentTotalCount() const { return ebookCommentTotalCount_; }
    qint64 isHasLaodpaperBookComment() const { return isHasLaodpaperBookComment_; }
    const QList<std::shared_ptr<BookCommentCellFrameModel>>& cellFrames() const {
        return cellFrames_;
    }

    // Pull to refresh: drops every row and reads the first page again.
    void refresh();
    // Infinite scrolling: the next page of the e-book, then of the printed edition.
    void loadMore();
    // The write-review item.
    void onTapCommentBtn(platform::Control* sender);

    // ---- Data-access objects ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- Cells ----
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Only the printed edition's reviews are read.
    bool paperOnly() const;
    QList<std::shared_ptr<BookCommentCellFrameModel>> framesOf(const BookCommentListDao& dao);
    void stopSpinners();

    bool isShowCommentBtn_ = false;
    BookCommentsVCDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    qint64 bookID_ = 0;
    qint64 paperBookID_ = 0;
    std::shared_ptr<BookCommentListDao> ebookCommentListDao_;
    std::shared_ptr<BookCommentListDao> paperBookCommentListDao_;
    qint64 ebookCommentTotalCount_ = 0;
    qint64 isHasLaodpaperBookComment_ = 0;
    QList<std::shared_ptr<BookCommentCellFrameModel>> cellFrames_;
};
