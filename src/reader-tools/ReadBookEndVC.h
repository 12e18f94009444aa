#pragma once
// The page after the last page of a book: a header that says the book (or its trial) is over,
// with the reader's reading time and note count and the share and buy buttons, then, for a
// store book, the author's other books, the recommendations and the reviews. Opening the page
// syncs the book's notes and uploads the unsent reading records, then asks the community server
// for the reading data again. Main thread.
//
// The lists (sections, rows, their requests and the pages behind them) live in
// ReadBookEndVC+TableView.cpp.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/reader-tools/ReadEndHeaderView.h"
#include "src/store/BookCommentsVCDelegate.h"
#include "src/store/BookDetailDaoDelegate.h"
#include "src/store/ZOZuruRateDelegate.h"
#include "src/ui/UIMenuBar.h"

#include "platform/views/NavigationController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class BookCommentCellFrameModel;
class BookDetailDao;
class BookModel;
class RXUser;
class SearchAuthorBooksDao;
class ShareSynDao;
class BookCommentListDao;

namespace platform {
class Button;
class Image;
struct Notification;
} // namespace platform

class ReadBookEndVC : public WithRXRequestTableViewController,
                      public ZOZuruRateDelegate,
                      public UIMenuBarDelegate,
                      public BookDetailDaoDelegate,
                      public TweetCellActionDelegate,
                      public BookCommentsVCDelegate {
    Q_OBJECT

public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using CoverCompletion = std::function<void(const platform::Image& image)>;

    static constexpr char kPageViewName[] = "阅读_结束页面_iOS";
    static constexpr char kDocumentTitle[] = "阅读结束";
    static constexpr char kStoreTitle[] = "相关图书推荐";
    static constexpr char kReadEndPrompt[] = "阅读结束";
    static constexpr char kTrialEndPrompt[] = "试读结束";
    static constexpr char kShareBookTitle[] = "分享本书";
    static constexpr char kBuyBookTitle[] = "购买完整版";
    static constexpr char kBackTitle[] = "返回";
    static constexpr char kSummaryFormat[] = "共%1，笔记%2条。";
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kCommunityTitle[] = "社区";
    static constexpr char kErrorFallback[] = "Error!";
    static constexpr char kNeedLoginText[] = "请先登录Quiva阅读账号";
    static constexpr char kReadingDataResource[] = "/books/reading_data.json";
    static constexpr char kSinaTextFormat[] = "%1在@Quiva阅读 读完了《%2》";
    static constexpr char kOnSaleSuffix[] = " - 书城有售";
    static constexpr char kFallbackNickName[] = "我";
    static constexpr char kFallbackThumbImage[] = "Icon-114.png";
    static constexpr char kEllipsis[] = "…";
    static constexpr char kFullStar[] = "★";
    static constexpr char kEmptyStar[] = "☆";
    static constexpr char kBookJourneyFormat[] = "/books/%1/users/%2/reading_data";
    static constexpr char kDocumentJourneyFormat[] = "/documents/%1/users/%2/reading_data";
    static constexpr int kStarCount = 5;
    static constexpr int kMaxWXDescriptionLength = 200;
    static constexpr int kSinaChannel = 1;
    static constexpr int kWXSessionScene = 0;
    static constexpr int kWXTimelineScene = 1;

    // A web-page message to the messaging client.
    struct WXShareMessage {
        QString title;
        QString description; // empty: none
        QByteArray thumbData;
        QString webpageUrl;
        int scene = kWXSessionScene;
    };
    // One entry of the share panel.
    struct ShareDestination {
        QString title;
        QString image;
        QString highlightedImage;
    };

    // `initWithEbookInfo:`.
    explicit ReadBookEndVC(std::shared_ptr<BookModel> ebook, QObject* parent = nullptr);
    ~ReadBookEndVC() override;

    // Shows `page` over the reading screen `reader` as the reading screens do: on a phone
    // presented as the root of a drag-back navigation controller, on a tablet slid in from the
    // right. The presentation takes the page; `shown` runs once it is in place.
    static void presentOver(platform::ViewController& reader, ReadBookEndVC* page,
                            std::function<void()> shown = {});
    // Whether `page` may come over `reader` now: on a tablet unless the slide panel shows an
    // end page already; on a phone unless a screen is presented over the reader or the page
    // is on its way in or out.
    static bool canPresentOver(platform::ViewController& reader, const ReadBookEndVC* page);

    const std::shared_ptr<BookModel>& ebook() const { return ebook_; }
    bool showRemoteReadingData() const { return showRemoteReadingData_; }
    void setShowRemoteReadingData(bool show) { showRemoteReadingData_ = show; }
    bool wasStatusBarHidden() const { return wasStatusBarHidden_; }
    float mineRating() const { return mineRating_; }
    void setMineRating(float rating) { mineRating_ = rating; }
    const QString& bookComment() const { return bookComment_; }
    void setBookComment(const QString& comment) { bookComment_ = comment; }
    qint64 noteCount() const { return noteCount_; }
    qint64 totalReadSecond() const { return totalReadSecond_; }
    UIMenuBar* bottomMenuBar() const { return bottomMenuBar_; }
    ShareSynDao& shareSynDao();
    platform::ViewController* bookRateVC() const { return bookRateVC_; }
    platform::NavigationController* navi() const { return navi_; }
    ReadEndHeaderView* readEndHeaderView() const { return readEndHeaderView_; }

    // ---- The lists ----
    const std::shared_ptr<SearchAuthorBooksDao>& otherBooksDao() const { return otherBooksDao_; }
    const std::shared_ptr<BookDetailDao>& recommendBooksDao() const { return recommendBooksDao_; }
    const std::shared_ptr<BookModel>& bookDetailModel() const { return bookDetailModel_; }
    const std::shared_ptr<BookCommentListDao>& ebookCommentListDao() const {
        return ebookCommentListDao_;
    }
    const std::shared_ptr<BookCommentListDao>& paperBookCommentListDao() const {
        return paperBookCommentListDao_;
    }
    const Books& otherBooks() const { return otherBooks_; }
    void setOtherBooks(const Books& books);
    const Books& recommendBooks() const { return recommendBooks_; }
    void setRecommendBooks(const Books& books);
    QList<std::shared_ptr<BookCommentCellFrameModel>>& bookComments() { return bookComments_; }
    const QList<std::shared_ptr<BookCommentCellFrameModel>>& bookComments() const {
        return bookComments_;
    }

    // Starts every list request; nothing for a document.
    void fetchBookRelatedDatas();
    // (Re)starts the review requests.
    void fetchBookComments();
    // Pushes the book's detail page.
    void openBookDetailInfoPage(const std::shared_ptr<BookModel>& book);
    // The book of a row of the author's books, or null.
    std::shared_ptr<BookModel> otherBookAtIndexPath(const platform::IndexPath& indexPath) const;
    void onTapMoreAuthorBooks();
    void onTapMoreComments();
    // The detail reply's recommendation list.
    void didFinishRecommendBook(const Books& books) override;
    // The review list tells its write-review button.
    void bookCommentsTapCommentBtn(platform::Control* sender) override;
    // A review cell tells a tap on its reviewer.
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override;
    // Whether the reader bought the book, or reads it by a card and added it there ("写书评"
    // and the review list's write button show only then).
    bool canWriteBookReview() const;

    // DAODelegate
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // The table's questions
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;

    // ---- The reader's data ----
    static QString userPin();
    void loadLocalReadingData();
    void updateReadingData();
    void refreshReadingDataView();
    void removeReadingDataObserver();
    void didSyncNotes(const platform::Notification& notification);
    void onDidSyncReadStatsticData();
    QString mineRatingString() const;
    QString getShareLink() const;
    bool checkAuthValid();
    void loadBookCover(const std::shared_ptr<BookModel>& book, CoverCompletion completion) const;

    // ---- Actions ----
    void ontapBack();
    void onTapShareBtn();
    void onTapBuyBookBtn();
    void onTapBookReviewBtn();
    void shareToSina();
    void shareToWX(const QString& destination);
    void shareToTweet();
    // The entries of the share panel, the messaging client's only when it is installed.
    static std::vector<ShareDestination> shareDestinations();
    // The microblog text: "<name>在@Quiva阅读 读完了《<title>》", then the stars when rated,
    // then the review.
    QString sinaShareText() const;
    // The message shareToWX sends to `destination` with the cover (or null).
    WXShareMessage wxShareMessage(const QString& destination, const platform::Image& cover) const;

    // ZOZuruRateDelegate
    void onDidRateBook(const std::shared_ptr<BookModel>& book) override;
    void onDidCancelRateBook(const std::shared_ptr<BookModel>& book) override;

    void showErrViewWithDescription(const QString& text);
    void hideErrView();
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

Q_SIGNALS:
    void otherBooksChanged();
    void recommendBooksChanged();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupTopBar();
    void setupReadEndHeaderView();
    void registerCells();
    void observeReadStatistic();
    // What the reading-data reply says, over the local numbers for every key it has.
    void applyReadingData(const QVariantMap& reply);
    // The reading-data request failed in transport: back to the local numbers, silently.
    void onReadingDataTransportFailure();
    void dismissBottomMenuBar();
    void showSharePanelOnPad();

    std::shared_ptr<BookModel> ebook_;
    bool showRemoteReadingData_ = false;
    bool wasStatusBarHidden_ = false;
    bool coveredByPush_ = false;
    float mineRating_ = 0;
    QString bookComment_;
    qint64 noteCount_ = 0;
    qint64 totalReadSecond_ = 0;
    QPointer<UIMenuBar> bottomMenuBar_;
    QPointer<platform::ViewController> bookRateVC_;
    QPointer<platform::NavigationController> navi_;
    std::shared_ptr<ShareSynDao> shareSynDao_;
    QPointer<ReadEndHeaderView> readEndHeaderView_;
    bool observingNoteSync_ = false;
    bool observingReadStatistic_ = false;

    std::shared_ptr<SearchAuthorBooksDao> otherBooksDao_;
    std::shared_ptr<BookDetailDao> recommendBooksDao_;
    std::shared_ptr<BookModel> bookDetailModel_;
    std::shared_ptr<BookCommentListDao> ebookCommentListDao_;
    std::shared_ptr<BookCommentListDao> paperBookCommentListDao_;
    Books otherBooks_;
    Books recommendBooks_;
    QList<std::shared_ptr<BookCommentCellFrameModel>> bookComments_;
};
