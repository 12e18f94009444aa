#pragma once
// "借阅": the books the user has borrowed, in two segments with a table each: "用户借阅"
// (borrowed from other readers who bought them) and "书城借阅" (borrowed from the store). A
// segment loads when it is shown without rows, pages on with infinite scrolling, and shows an
// empty state once its first answer came. A row's button downloads the book (dropping a stored
// trial copy first, or turning a subscription-card copy into a borrowed one without
// downloading), cancels its download or opens it; tapping a row opens the book's detail page.
// While on screen it follows the download events of the listed books. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/download/PCDownloadCellInfo.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/library/PersonBorrowedDao.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/ResultSectionView.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

class DownloadMessageHandler;

class BorrowBooksVC : public WithRXRequestTableViewController,
                      public DAODelegate,
                      public BoughtBookOneColCellDelegate,
                      public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    using Books = PersonBorrowedDao::Books;
    using DownloadDic = std::map<qint64, PCDownloadCellInfo>;

    static constexpr char kTitle[] = "借阅";
    static constexpr char kUserBuyBorrowTitle[] = "用户借阅";
    static constexpr char kUserStoreBorrowTitle[] = "书城借阅";
    static constexpr char kEmptyImageName[] = "Icon_Empty";
    static constexpr char kEmptyText[] = "\n您还没借阅过书籍，快去书城挑选借书吧～";
    static constexpr char kGoBookStoreTitle[] = "去书城";
    static constexpr char kCellIdentifierFormat[] = "bookOneColCell+%1";
    static constexpr char kDownloadFailedFormat[] = "《%1》下载失败%2";
    static constexpr char kFailureMessageFormat[] = "(%1)";
    static constexpr char kPageViewName[] = "书架_借阅列表_iOS";
    // Posted by the book detail page when it goes; the book id under the key below.
    static constexpr char kDidDownloadFromBookDetailNotification[] =
        "REVevav has download from bookDetail notification";
    static constexpr char kBookInfoNeedUpdateKey[] =
        "DownloadBookInfo need update with bookinfo key";
    static constexpr qint64 kDownloadAfterTrialMs = 500;
    static constexpr qint64 kDeselectDelayMs = 300;
    static constexpr qint64 kOpenBookStoreDelayMs = 300;
    static constexpr qreal kBottomInset = 52;
    static constexpr qreal kSegmentWidth = 200;
    static constexpr qreal kSegmentHeight = 44;
    // The segment indexes.
    enum Segment : qint64 { UserBuyBorrowSegment = 0, UserStoreBorrowSegment = 1 };

    explicit BorrowBooksVC(QObject* parent = nullptr);
    ~BorrowBooksVC() override;

    platform::TableView* userBuyBorrowTableView() const { return userBuyBorrowTableView_; }
    platform::TableView* userStoreBorrowTableView() const { return userStoreBorrowTableView_; }
    ResultSectionView* userBuyBorrowSectionView() const { return userBuyBorrowSectionView_; }
    ResultSectionView* userStoreBorrowSectionView() const { return userStoreBorrowSectionView_; }
    RXCenterSegmentControl* segmentControl() const { return segmentControl_; }
    const Books& allUserBuyBorrowBooks() const { return allUserBuyBorrowBooks_; }
    const Books& allUserStoreBorrowBooks() const { return allUserStoreBorrowBooks_; }
    const DownloadDic& userBuyBorrowDownloadDic() const { return userBuyBorrowDownloadDic_; }
    const DownloadDic& userStoreBorrowDownloadDic() const { return userStoreBorrowDownloadDic_; }
    PersonBorrowedDao& userBuyBorrowDao() const { return *userBuyBorrowDao_; }
    PersonBorrowedDao& userStoreBorrowDao() const { return *userStoreBorrowDao_; }
    // Exists while the screen is on screen.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }
    bool isBuyBorrowRequestEnd() const { return isBuyBorrowRequestEnd_; }
    bool isStoreBorrowRequestEnd() const { return isStoreBorrowRequestEnd_; }

    // ---- Actions ----
    // Shows the selected segment's table; loads it when it has no rows.
    void onSegmentValueChanged(RXCenterSegmentControl* control);
    // The empty state's button: back to the stack's root, then the store tab.
    void OnTabGoBookStore();
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;
    // After a login: both segments empty, and the shown one loads again.
    void onAccountChanged();
    // A detail page went: the rows of its book show the book's state again.
    void onDidNeedUpdateBookInfo(const QVariantMap& userInfo);
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& cellInfo,
                                      platform::TableView* tableView, bool rereshState);

    // ---- DAOs ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- Download events ----
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

    // ---- The tables ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // One segment's parts, by its table or its DAO.
    struct SegmentParts {
        platform::TableView* table;
        QPointer<ResultSectionView>* emptyView;
        PersonBorrowedDao* dao;
        Books* books;
        DownloadDic* downloads;
        bool* requestEnded;
        qint32 borrowType;
    };
    SegmentParts segmentOf(const platform::TableView* tableView);
    SegmentParts segmentOf(const QVBaseDAO& dao);
    SegmentParts segment(bool store);
    platform::TableView* makeTable(qint32 borrowType);
    ResultSectionView* makeEmptyView();
    void stopAnimations(platform::TableView* tableView);
    void downloadBook(const std::shared_ptr<BookModel>& book);
    // Refreshes the rows of the book in each table whose dictionary holds it; `update` changes
    // the record first.
    template <class Update>
    void forEachRecordOf(const QVariantMap& userInfo, Update update);

    QPointer<platform::TableView> userBuyBorrowTableView_;
    QPointer<platform::TableView> userStoreBorrowTableView_;
    QPointer<ResultSectionView> userBuyBorrowSectionView_;
    QPointer<ResultSectionView> userStoreBorrowSectionView_;
    QPointer<RXCenterSegmentControl> segmentControl_;
    Books allUserBuyBorrowBooks_;
    Books allUserStoreBorrowBooks_;
    DownloadDic userBuyBorrowDownloadDic_;
    DownloadDic userStoreBorrowDownloadDic_;
    std::unique_ptr<PersonBorrowedDao> userBuyBorrowDao_;
    std::unique_ptr<PersonBorrowedDao> userStoreBorrowDao_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    bool isBuyBorrowRequestEnd_ = false;
    bool isStoreBorrowRequestEnd_ = false;
};
