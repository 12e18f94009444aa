#pragma once
// The shelf's search page: the books and documents of the shelf (folders' contents included)
// searched by title or author when the keyboard's search key is pressed, the matches listed as
// list-style shelf rows in shelf order. A chosen row goes back to the shelf, which opens or
// downloads it; a search without matches offers the same search in the store. Shown as a
// slide-in panel on a tablet and pushed on a phone. Main thread.

#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/net/WithRXRequestViewController.h"

#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/SearchBar.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <climits>
#include <memory>
#include <vector>

class BookshelfItem;
class DownloadMessageHandler;
class LocalShelfSearchVCDelegate;
class ResultSectionView;

namespace platform {
class Button;
class CollectionView;
struct Notification;
} // namespace platform

class LocalShelfSearchVC : public WithRXRequestViewController,
                           public platform::CollectionViewDataSource,
                           public platform::FlowLayoutDelegate,
                           public platform::SearchBarDelegate,
                           public BookShelfCellDelegate,
                           public DownloadMessageHandlerDelegate {
    Q_OBJECT

public:
    using Item = std::shared_ptr<BookshelfItem>;
    using Items = std::vector<Item>;

    static constexpr char kPlaceholder[] = "搜索";
    static constexpr char kNoResultsText[] = "\n书架中暂无您搜索的书籍";
    static constexpr char kGoBookStoreTitle[] = "去书城搜索";
    static constexpr char kNoResultsImage[] = "Bookstore_Icon_Search_Null";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top";
    static constexpr qreal kBarBackgroundCap = 10;
    static constexpr qreal kListBottomInset = 24;
    // The store's search page runs the search for this keyword: no object, user info
    // {kIsScanKey: false, kKeywordKey: the text}.
    static constexpr char kWillOpenBookStoreSearchUseKeyWordNotification[] =
        "RXWillOpenBookStoreSearchUseKeyWordNotification_";
    static constexpr char kIsScanKey[] = "isScan";
    static constexpr char kKeywordKey[] = "keyword";
    // The keyword follows the store page this much later.
    static constexpr qint64 kKeywordDelayMs = 300;
    static constexpr char kPageViewName[] = "书架_搜索_iOS";
    static constexpr char kSubmoduleEvent[] = "书架_子模块";
    static constexpr char kGoBookStoreLabel[] = "去书城搜索_PV";
    // What a lookup answers when nothing matches.
    static constexpr qint64 kNotFound = LLONG_MAX;

    // `initWithAllItems:`: the page over the shelf's entries (their books already loaded).
    explicit LocalShelfSearchVC(Items allItems, QObject* parent = nullptr);
    ~LocalShelfSearchVC() override;

    LocalShelfSearchVCDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(LocalShelfSearchVCDelegate* delegate);

    const Items& allItems() const { return allItems_; }
    const Items& filteredItems() const { return filteredItems_; }
    platform::SearchBar* searchBar() const { return searchBar_; }
    platform::Button* cancelBtn() const;
    platform::CollectionView* collectionView() const;
    // Null until the first search without matches.
    ResultSectionView* noSearchResultsView() const;
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // ---- Search bar ----
    void searchBarSearchButtonClicked(platform::SearchBar* searchBar) override;
    void searchBarTextDidChange(platform::SearchBar* searchBar, const QString& text) override;
    void searchBarCancelButtonClicked(platform::SearchBar* searchBar) override;
    // The bar disables its cancel button when the keyboard goes; the page keeps it usable.
    void searchBarTextDidEndEditing(platform::SearchBar* searchBar) override;

    // ---- Results ----
    // Yes shows the list and hides the no-result view; no shows the no-result view (made on
    // first use) instead of the list.
    void setNoSearchResultsViewHidden(bool hidden);
    // The store's search page takes this page's place and searches the typed text.
    void goBookStoreSearch();
    void updateCellWithBookID(qint64 bookID, qint64 documentID);
    static qint64 idxOfEbookWithID(qint64 bookID, const Items& items);
    static qint64 idxOfDocEbookWithID(qint64 documentID, const Items& items);
    // An unpacking ended: the visible rows show their loading state again.
    void reloadData(const platform::Notification& notification);

    // ---- Rows (BookShelfCellDelegate) ----
    void didClickShelfCellWithItem(const Item& item) override;
    void didClickUpdateBtnInShelfCellWithItem(const Item& item) override;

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

    // ---- Collection view ----
    int numberOfSections(platform::CollectionView* collectionView) override;
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupSearchBar();
    void setupCollectionView();
    // The row of the download event named by its user info.
    void updateCellForDownloadEvent(const QVariantMap& userInfo);
    // Hands the chosen entry to the shelf.
    void chooseItem(const Item& item);

    const Items allItems_;
    Items filteredItems_;
    platform::WeakDelegate<LocalShelfSearchVCDelegate> delegate_;
    QPointer<platform::SearchBar> searchBar_;
    QPointer<platform::Button> cancelBtn_;
    QPointer<platform::CollectionView> collectionView_;
    QPointer<ResultSectionView> noSearchResultsView_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    bool hasAppeared_ = false;
};
