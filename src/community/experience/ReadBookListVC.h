#pragma once
// "我读过的图书": the books the logged-in user read in a period chosen by three segments (last
// week, last month, earlier), paged by 20 with infinite scrolling, under a line comparing the
// user with the other readers. Main thread.

#include "src/community/experience/ReadBookListDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/RXCenterSegmentControl.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class ReadBookListVC : public WithRXRequestTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "我读过的图书";
    static constexpr char kTipsFormat[] = "读过的书超过了%1%用户";
    static constexpr char kTipsPrefix[] = "读过的书超过了";
    static constexpr char kPageViewName[] = "阅历_我读过的图书_iOS";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kBookCellIdentifier[] = "bookListCell";
    static constexpr char kEmptyImage[] = "Icon_Empty";
    static constexpr char kConnectionFailureText[] = "A connection failure occurred";
    static constexpr qreal kHeaderHeight = 96;
    static constexpr qreal kTitleRowHeight = 32;
    static constexpr qreal kPhoneRowHeight = 112;
    static constexpr qreal kPadRowHeight = 152;

    explicit ReadBookListVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                            QObject* parent = nullptr);
    ~ReadBookListVC() override;

    platform::View* headView() const { return headView_; }
    const ReadBookListDAO::Books& bookList() const { return bookList_; }
    RXCenterSegmentControl* segmentControl() const { return segmentControl_; }
    platform::Label* tipsLable() const { return tipsLable_; }
    qint64 selectIndex() const { return selectIndex_; }
    ReadBookListDAO& readBookListDAO() const { return *readBookListDAO_; }
    bool isShowNull() const { return isShowNull_; }
    const QString& sectionViewTitle() const { return sectionViewTitle_; }

    // The period texts by index (0 week, 1 month, 2 earlier).
    static QString segmentTitle(qint64 index);
    static QString emptyText(qint64 index);

    void setTopSegementControl();
    void onSegmentValueChanged(RXCenterSegmentControl* control);
    // The comparison line with the server's percentage in the theme colour.
    void setTipsInfo(const QVariant& scale);
    // Pull-to-refresh: the comparison and page 1 of the period.
    void refreshAll();
    // Infinite scrolling: the next page while there is one.
    void loadMore();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void stopAnimations();

    QPointer<platform::View> headView_;
    ReadBookListDAO::Books bookList_;
    QPointer<RXCenterSegmentControl> segmentControl_;
    QPointer<platform::Label> tipsLable_;
    qint64 selectIndex_ = 0;
    std::unique_ptr<ReadBookListDAO> readBookListDAO_;
    bool isShowNull_ = false;
    QString sectionViewTitle_;
};
