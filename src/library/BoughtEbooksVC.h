#pragma once
// "已购": the logged-in reader's bought and gifted e-books, with a search over them, the way to
// the device-store purchases, and a download button on every row; logged out, the books bought
// on this device without an account. Refreshed by pulling, paged by scrolling, reloaded after a
// login. While it is visible its rows follow the download events of their books. Main thread.

#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/library/LibraryDownloadEvents.h"
#include "src/library/LibraryRowActions.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/SearchBar.h"

#include <QtCore/QPointer>

#include <memory>

class AnonymBuyedDao;
class BookModel;
class DownloadMessageHandler;
class PersonBuyedDAO;
class PersonBuyedSearchDAO;
class ResultSectionView;

class BoughtEbooksVC : public WithRXRequestTableViewController,
                       public DAODelegate,
                       public BoughtBookOneColCellDelegate,
                       public LibraryDownloadEvents,
                       public platform::SearchBarDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "已购";
    static constexpr char kIAPItemTitle[] = "苹果已购";
    static constexpr char kPlaceholder[] = "搜索已购图书";
    static constexpr char kCellIdentifier[] = "bookOneColCell";
    static constexpr char kWithdrawnText[] = "很抱歉，出版社把这本书下架了，原因您懂的！";
    static constexpr char kSearchNullIcon[] = "Bookstore_Icon_Search_Null";
    static constexpr char kSearchNullText[] = "\n已购列表中暂无您搜索的书籍";
    static constexpr char kSearchStoreTitle[] = "去书城搜索";
    static constexpr char kEmptyIcon[] = "Icon_Empty";
    static constexpr char kEmptyText[] = "\n您的已购列表暂无书籍，快去书城选购吧";
    static constexpr char kStoreTitle[] = "去书城";
    static constexpr char kPageViewName[] = "已购列表_iOS";
    static constexpr char kEventCategory[] = "书架_子模块";
    static constexpr char kSearchEvent[] = "已购_搜索_PV";
    static constexpr char kStoreSearchEvent[] = "去书城搜索_PV";
    // Posted by a book's detail page whenever it goes away, with the book id under the key.
    static constexpr char kDetailDisappearedNotification[] =
        "REVevav has download from bookDetail notification";
    static constexpr char kDetailBookIDKey[] = "DownloadBookInfo need update with bookinfo key";
    static constexpr char kStoreSearchKeywordNotification[] =
        "RXWillOpenBookStoreSearchUseKeyWordNotification_";
    // Between leaving for the store (or its search) and telling the tab controller.
    static constexpr qint64 kStoreDelayMs = 300;
    // Before a logged-out tap into the search bar asks for a login.
    static constexpr qint64 kLoginPromptDelayMs = 200;
    static constexpr qint64 kSearchPageSize = 20;

    using Books = LibraryRowActions::Books;

    explicit BoughtEbooksVC(QObject* parent = nullptr);
    ~BoughtEbooksVC() override;

    PersonBuyedDAO* buyedDAO() const { return buyedDAO_.get(); }
    AnonymBuyedDao* anonymBuyedDao() const { return anonymBuyedDao_.get(); }
    PersonBuyedSearchDAO* searchDAO() const { return searchDAO_.get(); }
    // The rows shown: the search results while searching, else the plain list.
    const Books& allBooks() const { return searching_ ? filteredBooks_ : plainBooks_; }
    const Books& plainBooks() const { return plainBooks_; }
    const Books& filteredBooks() const { return filteredBooks_; }
    bool searching() const { return searching_; }
    // Shows the rows of the search results (or of the plain list) and hides the empty state.
    void setSearching(bool searching);
    bool isShowNull() const { return isShowNull_; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    platform::View* searchDimingView() const { return searchDimingView_; }
    const LibraryRowActions::CellInfos& buyedDownloadDic() const { return buyedDownloadDic_; }
    // Exists while the screen is visible.
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // The pull's action: reloads the list in view from its first page.
    void refreshList();
    // The infinite scroll's action: the next page, when there is one.
    void loadMoreList();
    // Pops to the root and lets the tab controller show the store.
    void gotoBookStore();
    // Puts the store search in this screen's place with the search bar's text.
    void gotoBookStoreSearch();
    // Redraws the visible rows of the record's book.
    void updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool rereshState);

    // ---- Requests ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- A row's button ----
    void OnTabDownload(DownloadBtn* button, const std::shared_ptr<BookModel>& bookMolel,
                       unsigned event) override;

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
    // The request object in use: the search while searching, else the reader's or the device's.
    QVBaseDAO* currentDAO() const;
    void setupNavigationBar();
    void setupSearchBar();
    void stopAnimations();
    void onLogin();
    ResultSectionView* emptyStateView(bool searching);

    std::unique_ptr<PersonBuyedDAO> buyedDAO_;
    std::unique_ptr<AnonymBuyedDao> anonymBuyedDao_;
    std::unique_ptr<PersonBuyedSearchDAO> searchDAO_;
    Books plainBooks_;
    Books filteredBooks_;
    bool searching_ = false;
    bool isShowNull_ = false;
    QPointer<platform::SearchBar> searchBar_;
    QPointer<platform::View> searchDimingView_;
    QPointer<ResultSectionView> searchNullView_;
    QPointer<ResultSectionView> emptyView_;
    LibraryRowActions::CellInfos buyedDownloadDic_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
};
