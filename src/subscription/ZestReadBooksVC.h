#pragma once
// "Zest": the books read on a read card — the signed-in reader's, the device's while nobody is
// signed in, or (`zestReadType` 1 in the team edition) the team service's — with a search over
// them on the server, a download button on every row that adds the book to card reading first
// when needed, and ways to the store and the card page when the list is empty. Refreshed by
// pulling, paged by scrolling, reloaded after a login. A page that embeds it (the
// customer-service picker) takes over row taps, rows and the empty view through closures.
// While it is visible its rows follow the download events of their books. Main thread.

#include "src/commerce/orders/ZestReadBooksPicking.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/library/LibraryDownloadEvents.h"
#include "src/library/LibraryRowActions.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/SearchBar.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;
class DownloadMessageHandler;
class PersonZestReadDAO;
class PersonZestReadSearchDAO;
class ResultSectionView;

class ZestReadBooksVC : public WithRXRequestTableViewController,
                        public ZestReadBooksPicking,
                        public DAODelegate,
                        public BoughtBookOneColCellDelegate,
                        public LibraryDownloadEvents,
                        public platform::SearchBarDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Zest";
    static constexpr char kPlaceholder[] = "搜索Zest图书";
    static constexpr char kCellIdentifier[] = "bookOneColCell";
    static constexpr char kWithdrawnText[] = "很抱歉，出版社把这本书下架了，原因您懂的！";
    static constexpr char kNoRightsText[] = "未能加入到Zest卡，请购买Zest卡后再试";
    static constexpr char kSearchNullIcon[] = "Bookstore_Icon_Search_Null";
    static constexpr char kSearchNullText[] = "\nZest列表中暂无您搜索的书籍";
    static constexpr char kTeamSearchNullText[] = "\n团队阅读记录中暂无您搜索的书籍";
    static constexpr char kSearchStoreTitle[] = "去书城搜索";
    static constexpr char kEmptyIcon[] = "Icon_Empty";
    static constexpr char kEmptyText[] =
        "\n您的Zest列表暂无书籍，如果您已拥有Zest卡，就快去书城选购吧";
    static constexpr char kTeamEmptyText[] = "\n您的团队阅读阅读记录为空，请去书城看看吧";
    static constexpr char kStoreTitle[] = "去书城";
    static constexpr char kCardPageTitle[] = "了解Zest卡";
    static constexpr char kCardPagePath[] = "/readCardInfo.html";
    static constexpr char kPageViewName[] = "Zest列表_iOS";
    static constexpr char kEventCategory[] = "书架_子模块";
    static constexpr char kSearchEvent[] = "Zest_搜索_PV";
    static constexpr char kStoreSearchEvent[] = "去书城搜索_PV";
    static constexpr char kDetailDisappearedNotification[] =
        "REVevav has download from bookDetail notification";
    static constexpr char kDetailBookIDKey[] = "DownloadBookInfo need update with bookinfo key";
    static constexpr char kStoreSearchKeywordNotification[] =
        "RXWillOpenBookStoreSearchUseKeyWordNotification_";
    // Between leaving for the store (or its search) and telling the tab controller.
    static constexpr qint64 kStoreDelayMs = 300;
    // The empty view fills the table but this much.
    static constexpr qreal kEmptyViewInset = 24;

    using Books = LibraryRowActions::Books;

    explicit ZestReadBooksVC(QObject* parent = nullptr);
    ~ZestReadBooksVC() override;

    // 0 the reader's (or the device's) list, 1 the team service's; set before the view loads.
    int zestReadType() const { return zestReadType_; }
    void setZestReadType(int type) { zestReadType_ = type; }
    void setDidSelectedItemBlock(SelectedItemBlock block) override {
        didSelectedItemBlock_ = std::move(block);
    }
    void setWillDisplayCellBlock(WillDisplayCellBlock block) override {
        willDisplayCellBlock_ = std::move(block);
    }
    void setWillDisplayEmptyViewBlock(WillDisplayEmptyViewBlock block) override {
        willDisplayEmptyViewBlock_ = std::move(block);
    }

    PersonZestReadDAO* buyedDAO() const { return buyedDAO_.get(); }
    PersonZestReadSearchDAO* searchDAO() const { return searchDAO_.get(); }
    // The rows shown: the search results while searching, else the plain list.
    const Books& allBooks() const { return searching_ ? filteredBooks_ : plainBooks_; }
    const Books& plainBooks() const { return plainBooks_; }
    const Books& filteredBooks() const { return filteredBooks_; }
    bool searching() const { return searching_; }
    // Shows the rows of the search results (or of the plain list) and hides the empty view.
    void setSearching(bool searching);
    bool isShowNull() const { return isShowNull_; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    platform::View* searchDimingView() const { return searchDimingView_; }
    // The empty view last filled, or null.
    ResultSectionView* emptyView() const { return emptyView_; }
    const LibraryRowActions::CellInfos& buyedDownloadDic() const { return buyedDownloadDic_; }
    // Exists while the screen is visible.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // The pull's action: reloads the list in view from its first page.
    void refreshList();
    // The infinite scroll's action: the next page, when there is one.
    void loadMoreList();
    // The empty view's buttons: the store search with the bar's text in this screen's place,
    // the store, and the card page.
    void OnTabGoSearchInBookStore();
    void OnTabGoBookStore();
    void OnTabGoZestreadCard();
    // A row's download: resumes a paused card copy, else adds the book to card reading and
    // downloads it (or keeps the copy there is) as the answer allows.
    void downloadZestReadBook(const std::shared_ptr<BookModel>& book);
    // Redraws the visible rows of the record's book.
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool rereshState);

    // ---- Requests ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- A row's button ----
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;

    // ---- The download events ----
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

    // ---- The search bar ----
    void searchBarTextDidBeginEditing(platform::SearchBar* searchBar) override;
    void searchBarTextDidEndEditing(platform::SearchBar* searchBar) override;
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarCancelButtonClicked(platform::SearchBar* searchBar) override;
    // A tap on the dimming view.
    void onTapDimingView();

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void willDisplayCell(platform::TableView* tableView, platform::TableViewCell* cell,
                         const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    const LibraryRowActions::CellInfos& rowInfos() const override { return buyedDownloadDic_; }
    void refreshRowsOfBook(qint64 bookID) override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The request in use: the search while searching, else the list.
    PersonZestReadDAO* currentDAO() const;
    void setupSearchBar();
    void stopAnimations();
    void onLogin();
    void setRecordProgress(const QVariantMap& userInfo, float progress);
    void pushBookDetail(qint64 bookID);
    void addedToZestRead(const std::shared_ptr<BookModel>& book);
    ResultSectionView* makeEmptyView();

    int zestReadType_ = 0;
    SelectedItemBlock didSelectedItemBlock_;
    WillDisplayCellBlock willDisplayCellBlock_;
    WillDisplayEmptyViewBlock willDisplayEmptyViewBlock_;
    std::unique_ptr<PersonZestReadDAO> buyedDAO_;
    std::unique_ptr<PersonZestReadSearchDAO> searchDAO_;
    Books plainBooks_;
    Books filteredBooks_;
    bool searching_ = false;
    bool isShowNull_ = false;
    QPointer<platform::SearchBar> searchBar_;
    QPointer<platform::View> searchDimingView_;
    QPointer<ResultSectionView> plainEmptyView_;
    QPointer<ResultSectionView> searchEmptyView_;
    QPointer<ResultSectionView> emptyView_;
    LibraryRowActions::CellInfos buyedDownloadDic_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
};
