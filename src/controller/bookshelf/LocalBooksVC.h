#pragma once
// The shelf screen: one collection view showing the current user's store books, imported
// documents and folders in a grid or a list under the recently-read strip, with the add-book
// tile at the end of the grid. It opens books into the readers with the cover animation and
// takes them back, deletes items in edit mode or by a swipe, and follows downloads and
// unpacking. Hosted by the shelf tab root (BookShelfVC2). Main thread.
//
// Its work is split by concern over several sources: LocalBooksVC.cpp (data, collection
// view, life cycle, menu commands), +OpenBook (taps and the opening gate), +Animation (the
// cover animation and the hand-over to the readers), +Editing (edit mode, deleting, the
// recent list), +Download (download and unpacking events), +Folders (dragging, folders and
// the open folder view), +Events (account, document and store events, the add-book tile, the
// buy button of a trial).

#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/GeneratedCoversAhead.h"
#include "src/controller/bookshelf/LocalShelfSearchVCDelegate.h"
#include "src/controller/bookshelf/MoveItemsToDirectoryDelegate.h"
#include "src/controller/bookshelf/RecentReadingDelegate.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDataSource.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDelegateFlowLayout.h"
#include "src/controller/bookshelf/read/OpenBookDelegate.h"
#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/library/WifiDocumentDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestViewController.h"
#include "src/ui/QPZSwipableCollectionViewCell.h"

#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/Image.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class BaseReadBookVC;
class BookAtShelfGridCell;
class BookModel;
class BookShelfCoverImgView;
class BookshelfDirItem;
class BookshelfItem;
class DownloadMessageHandler;
class NaviBarItem;
class PersonBuyedSearchDAO;
class ReadBookVCContainer;
class RecentReadingSectionView;
class ShelfDirectoryVC;

namespace platform {
class Button;
class CollectionView;
class CollectionViewLayout;
class FlowLayout;
class ImageView;
class NavigationController;
class TabBarController;
class View;
struct Notification;
} // namespace platform

class LocalBooksVC : public WithRXRequestViewController,
                     public platform::CollectionViewDataSource,
                     public platform::FlowLayoutDelegate,
                     public OpenBookDelegate,
                     public DownloadMessageHandlerDelegate,
                     public QPZSwipableCollectionViewCellDelegate,
                     public LocalShelfSearchVCDelegate,
                     public RecentReadingDelegate,
                     public WQReorderableCollectionViewDataSource,
                     public WQReorderableCollectionViewDelegateFlowLayout,
                     public DirectoryFullscreenDelegate,
                     public MoveItemsToDirectoryDelegate,
                     public WifiDocumentDelegate,
                     public DAODelegate {
    Q_OBJECT

public:
    using Item = std::shared_ptr<BookshelfItem>;
    using Items = std::vector<Item>;
    using Book = std::shared_ptr<BookModel>;
    using Books = std::vector<Book>;
    using Completion = std::function<void()>;

    // The select-all item's title in edit mode (it ends with an ideographic space).
    static constexpr char kSelectAllTitle[] = "全选　";
    // What a lookup answers when nothing matches.
    static constexpr qint64 kNotFound = LLONG_MAX;
    // Where the opened book was tapped.
    enum FromType : qint64 { FromRecent = 0, FromShelf = 1, FromDirectory = 4 };
    // The cover animation's steps.
    enum AnimationStep : int {
        StepIdle = 0,
        StepPreparing = 1,
        StepGatheringStart = 2,
        StepCoverSetUp = 3,
        StepEnlarging = 4,
        StepPresented = 5,
        StepCoverLeaving = 6,
        StepOpen = 7,
        StepClosing = 11,
        StepClosed = 12,
    };

    explicit LocalBooksVC(QObject* parent = nullptr);
    ~LocalBooksVC() override;

    // ---- Lookups: the index of the first match, or kNotFound ----
    static qint64 idxOfEbookWithID(qint64 bookID, const Items& items);
    static qint64 idxOfDocumentWithID(qint64 documentID, const Items& items);
    static qint64 idxOfDirectoryWithID(quint64 dirID, const Items& items);
    static qint64 idxOfShelfDocItemWithDocServerID(qint64 serverID, const Items& items);
    qint64 idxOfBookOnShelf(const BookModel& book) const;
    // The index at which an item with order key `seq` goes into `items` (highest key first).
    static qint64 indexToInsertEbookToShelfInList(const Items& items, double seq);

    // ---- Item lists ----
    const Items& allItems() const { return allItems_; }
    const Items& shelfItems() const { return shelfItems_; }
    const Items& allItemsInList() const { return allItemsInList_; }
    const Items& recentBooks() const { return recentBooks_; }
    // What section 1 shows: the top-level items in grid style, else the list.
    const Items& bookShelfItems() const;
    Items itemsOnShelf() const { return shelfItems_; }
    Items itemsOnShelf(bool all) const { return all ? allItems_ : shelfItems_; }
    const Item& addBookActionItem() const { return addBookActionItem_; }

    // ---- State ----
    const QString& userPin() const { return userPin_; }
    bool gridModeSelected() const { return gridModeSelected_; }
    // Placeholder covers are queued for the first screen of a load (while the load waits and
    // until its cells are made).
    bool hasCoversAhead() const { return !coversAhead_.isEmpty(); }
    bool usingGridStyle() const { return isEditing_ || gridModeSelected_; }
    bool isEditing() const { return isEditing_; }
    bool isAllSelected() const { return isAllSelected_; }
    bool hasSetupBooksData() const { return hasSetupBooksData_; }
    bool isSettingUpBooksData() const { return isSettingUpBooksData_; }
    bool isOpeningBook() const { return isOpeningBook_; }
    const Book& bookToOpen() const { return bookToOpen_; }
    const Book& currentReadingEbook() const { return currentReadingEbook_; }
    qint64 fromType() const { return fromType_; }
    void setFromType(qint64 fromType) { fromType_ = fromType; }
    qint64 idToOpenBookDetailVC() const { return idToOpenBookDetailVC_; }
    qint64 idNeedAddBookToBook() const { return idNeedAddBookToBook_; }
    platform::CollectionView* collectionView() const;
    RecentReadingSectionView* recentSectionView() const;
    BaseReadBookVC* readVC() const;
    BookShelfCoverImgView* coverImgView() const;
    platform::Image recentReadCoverImg() const { return recentReadCoverImg_; }
    const std::map<quint64, Items>& dirSelectedItems() const { return dirSelectedItems_; }
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }
    platform::NavigationController* topTabBarNaviVC() const;
    void setTopTabBarNaviVC(platform::NavigationController* navigation);
    platform::ViewController* slideParentVC() const { return slideParentVC_; }
    void setSlideParentVC(platform::ViewController* controller) { slideParentVC_ = controller; }

    // ---- Data (LocalBooksVC.cpp) ----
    void setupBooksData();
    void reAssembleListModeData();
    void loadItemObj(const Item& item);
    void findLocalDocuments();
    void addBooksToShelf(const Books& books);
    void setupRecentReadingBook();
    void updateCellWithBookID(qint64 bookID, qint64 documentID);
    void reloadCollectionView();
    // Cancels the community request and every pending delayed call of the screen.
    void cancelCurrentRequest();
    void _setupNavigationItemInEditting();
    bool canDragBackInThisView() const { return !isEditing_; }
    // "Did rename shelf directory name notification": the folder's cell shows its new name.
    void onDidRenameDirName(const platform::Notification& notification);
    // Documents arrived from other apps: they go on the shelf.
    void onShouldForceFreshLoalDocs(const platform::Notification& notification);
    static constexpr char kForceFreshLocalDocsNotification[] =
        "REVevav force refresh local documents notification";
    static constexpr char kBlankCellIdentifier[] = "blank_cell";

    // ---- Menu commands (LocalBooksVC.cpp) ----
    void onCoverModePressed();
    void onNameSortModePressed();
    void onTimeSortModePressed();
    void onSearchPressed();
    void onWiFiUploadPressed();
    void onPeopleReadingPressed();
    void onEditPressed() override;
    void onEditDonePressed();
    void onSelectAllPressed(platform::Button* sender = nullptr);

    // ---- Opening (LocalBooksVC+OpenBook.cpp) ----
    void didSelectBookItem(const Book& book, const platform::IndexPath* indexPath);
    void didClickShelfCellWithItem(const Item& item) override;
    void didClickSearchResultItem(const Item& item) override;
    void didClickUpdateBtnInShelfCellWithItem(const Item& item) override;
    platform::Image generatedCoverAhead(const QString& title, const QSizeF& size) override;
    void willOpenRecentBookToRead(const Book& book, RecentReadingBookCover* bookCoverView) override;
    void openBookToReadFromRecent(const Book& book);
    void openBookDetailWithBookID(qint64 bookID);
    void closeCurrentReadingWithCompletionBlock(Completion completion);
    void _openBookToRead(const Book& book);
    void checkPreviousErrorsInOpenBookProcess(const Book& book,
                                              const Completion& continueBlock) override;
    void _reallyStartToOpenBook(const Book& book);
    void deleteCurrentBookFileAndReDownload(const Book& book);

    // ---- Cover animation and hand-over (LocalBooksVC+Animation.cpp) ----
    // How long the cover takes to fly open or shut, in seconds.
    static constexpr double kCoverDurationPhone = 0.5;
    static constexpr double kCoverDurationPad = 0.8;
    // Where the cover flies when a book closes into the strip on a tablet (the shelf at the
    // top): x, the strip's top, and the size.
    static constexpr qreal kPadStripCoverX = 112;
    static constexpr qreal kPadStripCoverTop = 92;
    static constexpr qreal kPadStatusBarHeight = 20;
    static constexpr qreal kPadStripCoverWidth = 150;
    static constexpr qreal kPadStripCoverHeight = 200;
    static constexpr char kPlaceholderCoverName[] = "Placeholder_BookCover_Medium";
    static constexpr char kCannotOpenBookFormat[] = "无法打开 %@";
    static constexpr char kOpenBookErrorText[] = "打开书本出错，请重试";
    static constexpr char kOpenFailedText[] = "打开失败";
    void onWillStartToReadEbook();
    void onFailedToOpenBookToRead();
    void animationWithOpenBook();
    void onDidGetOpenBookCoverImg(const platform::Image& image, const QRectF& cellFrame,
                                  const QRectF& fromCoverFrame);
    void setupCoverViewWithFrame(const QRectF& frame, const platform::Image& coverImage,
                                 const platform::Image& innerImage);
    void enlargeCoverAnimation();
    void setupReadVC();
    ReadBookVCContainer* readVCContainer();
    void closeCurrentBookCover(const platform::Image& image);
    void onDidShowCoverWhenCloseReading();
    // OpenBookDelegate.
    int animationStep() const override { return animationStep_; }
    void setAnimationStep(int step) override { animationStep_ = step; }
    platform::ImageView* bookInnerView() const;
    void setBookInnerView(platform::ImageView* view);
    void slideCoverToHide() override;
    void onWillCloseCurrentReading(const Book& book) override;

    // ---- Editing and deleting (LocalBooksVC+Editing.cpp) ----
    // Posted after every confirmed delete; the object is the deleted entries, as
    // std::shared_ptr<LocalBooksVC::Items>; no user info.
    static constexpr char kDidDeleteFromBookShelfNotification[] =
        "REVevav has delete from book shelf notification";
    void setIsEditing(bool editing);
    void refreshBatchDelView();
    Items getSelectedBookItemsInEditing() const;
    void onTapDeleteBooksInEdit(platform::Button* sender = nullptr);
    void qpzSwipableCollectionViewCell(QPZSwipableCollectionViewCell* cell,
                                       platform::Button* onDeleteButtonTapped) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void promptRUSureToDeleteBookItems(const QString& message);
    void confirmedToDeleteBookItems(const Items& items);
    void archiveEbook(const Item& item, bool dataOnly);
    void archiveDocument(const Item& item, bool dataOnly);
    void archiveShelfItemInThumView(qint64 dirIndex, const Item& item, bool dataOnly);
    void cancelDownloadAndDeleteLocalDatas(const Book& book);
    void removeRecentItem(const Item& item);
    void addRecentItem(const Item& item);

    // ---- Download and unpacking events (LocalBooksVC+Download.cpp) ----
    void downloadMessageHandlerDownloadStarted(DownloadMessageHandler* handler,
                                               const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void unzipEpubsInBackground();
    void addEbookItemToUnzip(const Item& item);
    void addDocumentItemToUpzip(const Item& item);
    void onEpubUnzippedStatusChanged(const platform::Notification& notification);
    void onEndToUnzipEpub(const platform::Notification& notification);
    // The first chapter of the book being opened is in place: it opens while the rest unpacks.
    void onFirstChapterUnzipped(const platform::Notification& notification);

    // ---- Books bought today (LocalBooksVC+Store.cpp) ----
    // "QVUserHasRecentBoughtBooksNotification": puts the announced books on the shelf.
    void onUserHasRecentBoughtBooks(const platform::Notification& notification);

    // ---- Folders and dragging (LocalBooksVC+Folders.cpp) ----
    // The name of a folder made by dropping a book on a book.
    static constexpr char kNewDirectoryName[] = "未命名";
    using Directory = std::shared_ptr<BookshelfDirItem>;
    ShelfDirectoryVC* currentDirVC() const;
    bool canMoveToFolder() const { return canMoveToFolder_; }
    bool isPanToFolder() const { return isPanToFolder_; }
    bool isMoveFromDirOpen() const { return isMoveFromDirOpen_; }
    const Item& panSelectedItem() const { return panSelectedItem_; }
    // Opens the folder as a folder view over the tab screen.
    void didSelectDirItem(const Item& item, const platform::IndexPath& indexPath);
    void dismissOpenedDirectoryAnimated(bool animated);
    // The move action of edit mode (LocalBooksVC+Editing.cpp).
    void onTapMoveBooksToDirectoryBtn(platform::Button* sender = nullptr);
    // The reorderable layout's questions and reports.
    bool canMoveItemAtIndexPath(platform::CollectionView* collectionView,
                                const std::optional<platform::IndexPath>& indexPath) override;
    bool itemAtIndexPathCanMoveToIndexPath(platform::CollectionView* collectionView,
                                           const std::optional<platform::IndexPath>& from,
                                           const std::optional<platform::IndexPath>& to) override;
    bool itemAtIndexPathCanFolderToIndexPath(platform::CollectionView* collectionView,
                                             const std::optional<platform::IndexPath>& from,
                                             const std::optional<platform::IndexPath>& to) override;
    void itemAtIndexPathWillMoveToIndexPath(platform::CollectionView* collectionView,
                                            const platform::IndexPath& from,
                                            const platform::IndexPath& to) override;
    void itemAtIndexPathDidMoveToIndexPath(platform::CollectionView* collectionView,
                                           const platform::IndexPath& from,
                                           const platform::IndexPath& to) override;
    void itemAtIndexPathWillFolderToIndexPath(platform::CollectionView* collectionView,
                                              const platform::IndexPath& from,
                                              const platform::IndexPath& to) override;
    void itemAtIndexPathDidFolderToIndexPath(platform::CollectionView* collectionView,
                                             const platform::IndexPath& from,
                                             const platform::IndexPath& to) override;
    void
    willBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                     platform::CollectionViewLayout* layout,
                                     const std::optional<platform::IndexPath>& indexPath) override;
    void
    didBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                    platform::CollectionViewLayout* layout,
                                    const std::optional<platform::IndexPath>& indexPath) override;
    void
    didEndDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                  platform::CollectionViewLayout* layout,
                                  const std::optional<platform::IndexPath>& indexPath) override;
    // MoveItemsToDirectoryDelegate.
    void moveItemsToDirectory(const Directory& directory, const Items& bookItems) override;
    void moveItemsToShelf(const Items& bookItems) override;
    // DirectoryFullscreenDelegate.
    void willShowDirDetailView(ShelfDirectoryVC* directoryVC) override;
    void willDismissDirDetailView(ShelfDirectoryVC* directoryVC) override;
    void didDismissDirView(ShelfDirectoryVC* directoryVC) override;
    void didDismissDirViewItemAction(ShelfDirectoryVC* directoryVC, const Item& item,
                                     int action) override;
    void willOpenDirBookToRead(ShelfDirectoryVC* directoryVC, BookAtShelfGridCell* cell,
                               const Item& item) override;
    void didSelectItemsInDir(ShelfDirectoryVC* directoryVC, const Items& selectedItems) override;
    void willMoveOutDirDetailView(ShelfDirectoryVC* directoryVC, const Item& item) override;
    void didMoveOutDirDetailView(ShelfDirectoryVC* directoryVC,
                                 platform::View* currentView) override;
    void didChangePositionInDir(ShelfDirectoryVC* directoryVC, const Directory& directory) override;

    // ---- Account, document and store events (LocalBooksVC+Events.cpp) ----
    // Asks the shelf to delete its copy of a book without a prompt; the object is the
    // std::shared_ptr<BookModel> whose store book goes.
    static constexpr char kDeleteWithBookModelNotification[] =
        "REVevavDeleteWithBookModelNotification_";
    // Shown once the reader closes when the book it offered for sale is already the user's.
    static constexpr char kAlreadyBoughtText[] = "您已经购买过此书，无需再次购买。";
    static constexpr double kAlreadyBoughtSeconds = 3;
    // How long after another account's login its shelf loads.
    static constexpr qint64 kOtherAccountLoadDelayMs = 500;
    // The most of the user's books the owned-copy check compares.
    static constexpr qint64 kOwnedSearchPageSize = 100;
    // "QVMsgUserLoginSuccess": another account gets its own shelf; the same one only looks
    // for today's purchases.
    void onDidLogin(const platform::Notification& notification);
    void deleteBookModelFromNotification(const platform::Notification& notification);
    // "REVevavUpdateBookSourceSuccess_": the held copy of the book takes the new source.
    void OnDidUpdateBookSource(const platform::Notification& notification);
    // Reads the named books again (for their update marks) and redraws the shelf.
    void onBookFilesHasUpdates(const platform::Notification& notification);
    // WifiDocumentDelegate: a document uploaded over Wi-Fi joins the shelf; one deleted on
    // the upload page leaves it.
    void didAddDocument(qint64 documentId) override;
    void willDeleteDocument(const Document& document) override;
    // The add-book tile: the tab root opens its library menu.
    void onAddBookPressed();
    // The empty shelf's button: the tab container switches to the store.
    void onTapGoBookStore(platform::Button* sender = nullptr);
    // The reader's buy button: a book the user owns already is taken as bought, any other
    // goes to the cart.
    void onNeedAddBookToBookCart(const Book& book) override;
    // Puts idNeedAddBookToBook in the cart and shows the cart once the reader has closed.
    void addBookStoreCart();
    // DAODelegate, for the owned-copy search only.
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- Collection view (LocalBooksVC.cpp; selection in +OpenBook) ----
    int numberOfSections(platform::CollectionView* collectionView) override;
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, const QString& kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView* collectionView,
                                                           platform::CollectionViewLayout* layout,
                                                           int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    bool shouldSelectItem(platform::CollectionView* collectionView,
                          const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;
    void didDeselectItem(platform::CollectionView* collectionView,
                         const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // ---- Data state ----
    Items allItems_;
    Items shelfItems_;
    Items allItemsInList_;
    Items recentBooks_;
    Item addBookActionItem_;
    QString userPin_;
    bool gridModeSelected_ = true;
    std::atomic<bool> hasSetupBooksData_{false};
    std::atomic<bool> isSettingUpBooksData_{false};
    qint64 idToOpenBookDetailVC_ = 0;
    qint64 idNeedAddBookToBook_ = 0;
    std::unique_ptr<PersonBuyedSearchDAO> searchDAO_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    QPointer<platform::CollectionView> collectionView_;
    QPointer<platform::FlowLayout> collectionViewFlowLayout_;
    QPointer<RecentReadingSectionView> recentSectionView_;
    QPointer<platform::NavigationController> topTabBarNaviVC_;
    QPointer<platform::ViewController> slideParentVC_;
    // LocalBooksVC.cpp's own fields go here.
    // The placeholder covers of the first screen of a load, drawn while its cells are made.
    GeneratedCoversAhead coversAhead_;
    // Starts drawing the placeholder covers of the grid items the first screen shows.
    void drawFirstScreenCoversAhead();
    // Starts drawing, while the load waits, the placeholder covers of the first screen as the
    // database holds it before the load.
    void guessFirstScreenCoversAhead();
    // How many grid items the first screen shows; 0 outside the grid or without a view.
    std::size_t firstScreenGridCount() const;
    // The titles (as `name` gives them) of the placeholder covers the first `count` of `items`
    // show, each book or document loaded by `load` first.
    static QStringList generatedCoverTitles(const Items& items, std::size_t count,
                                            const std::function<void(const Item&)>& load,
                                            const std::function<QString(const Item&)>& name);
    // Registers the documents directory's new files of `userPin` (any thread) and hands them
    // to the screen's addBooksToShelf on the main queue while the screen lives.
    static void findLocalDocumentsOfUser(QPointer<LocalBooksVC> screen, const QString& userPin);
    // Fills the items' books, documents and folders on a background queue; the main queue
    // sets each item's content, so the items the screen shows are never written elsewhere.
    void fetchDetailsInBackground();
    // Redraws the shelf from the lists as they are.
    void reloadShelfView();
    // The geometry of section 1 in the list display.
    bool showsEmptyFooter() const;

    // ---- Opening state ----
    std::atomic<bool> isOpeningBook_{false};
    Book bookToOpen_;
    Book currentReadingEbook_;
    qint64 fromType_ = FromShelf;
    Completion bookClosedblock_;
    // LocalBooksVC+OpenBook.cpp's own fields go here.
    // The delayed part of a tap on the shelf: opens, downloads or selects the item.
    void selectItemAfterTap(const platform::IndexPath& indexPath);

    // ---- Animation state ----
    std::atomic<int> animationStep_{StepIdle};
    QPointer<platform::ImageView> bookInnerView_;
    QPointer<BookShelfCoverImgView> coverImgView_;
    platform::Image recentReadCoverImg_;
    QPointer<BaseReadBookVC> readVC_;
    QPointer<ReadBookVCContainer> revealSideViewController_;
    // LocalBooksVC+Animation.cpp's own fields go here.
    // The spinner over the stored page picture while the book loads.
    QPointer<platform::View> innerPageIndicator_;
    // The controller whose view holds the flying cover: the tablet root, else the tab bar
    // controller (the screen itself when it is hosted by neither).
    platform::ViewController* coverHostController();
    // The whole page the cover opens to: the application frame on a tablet, the tab bar
    // controller's view on a phone.
    QRectF fullCoverFrame();
    static double coverAnimationDuration();
    // The index of `book`'s item in `items` (by document or by book id), or kNotFound.
    static qint64 idxOfBook(const BookModel& book, const Items& items);
    // The picture of the page the reading screen shows now.
    platform::Image readerPageImage() const;
    // Hands the reading screen back: its container gets a plain root and leaves the screen.
    void releaseReadVC();
    // Removes the view from the screen for good.
    static void discardView(platform::View* view);

    // ---- Folders state (LocalBooksVC+Folders.cpp) ----
    bool canMoveToFolder_ = false;
    bool isPanToFolder_ = false;
    bool isMoveFromDirOpen_ = false;
    QPointer<ShelfDirectoryVC> currentDirVC_;
    // The move screen's navigation while it lives.
    QPointer<platform::NavigationController> moveNavigation_;
    // The instance of `item` that allItems holds (items read from a folder are copies), or
    // `item` itself.
    Item itemInAllItems(const Item& item) const;
    // Puts `item` back into allItems where its order key places it.
    void replaceInAllItems(const Item& item);
    // A renumbering changed the top-level keys: allItems follows them.
    void sortAllItemsByKey();
    // Makes and stores a folder's item at the place of `place` (the drop target for a drop,
    // else the first moved item); false when the folder could not be stored.
    bool addNewDirectoryItem(const Directory& directory, const Items& items, bool forDrop);
    // Reads the source folders again and drops the emptied ones, then refreshes the kept
    // ones, `target` (0 for none) and an open folder view. `removed` holds shelfItems
    // indexes already marked for removal.
    void finishMovingItems(quint64 target, const std::set<quint64>& sources,
                           std::set<std::size_t> removed);
    // Reloads the items' bookItems from the database.
    void reloadDirectoryContents(const Item& dirItem);
    // Runs a cell update of section 1 (true when the view refused it); a refused one redraws
    // the shelf.
    void updateShelfCells(const std::function<bool()>& refused);
    // Forgets the folder view without waiting for its close.
    void forgetDirectoryView();
    // Disables and enables the layout's long press, which ends the press in progress
    // (LocalBooksVC+Editing.cpp).
    void endPressThatStartedEditing();

    // ---- Events state (LocalBooksVC+Events.cpp) ----
    // Hands the books read again for newer files to their items and redraws the shelf.
    void takeUpdatedBooks(const std::vector<std::pair<Item, Book>>& updates);

    // ---- Editing state ----
    bool isEditing_ = false;
    bool isAllSelected_ = false;
    std::map<quint64, Items> dirSelectedItems_;
    Item panSelectedItem_;
    Items toDelItems_;
    QPointer<platform::View> batchDelView_;
    QPointer<platform::Button> batchDelBtn_;
    QPointer<platform::Button> batchMoveBtn_;
    QPointer<platform::Button> batchShareBtn_;
    QPointer<NaviBarItem> delItem_;
    QPointer<NaviBarItem> shareItem_;
    QPointer<NaviBarItem> moveItem_;
    QPointer<NaviBarItem> selectAllItem_;
    // LocalBooksVC+Editing.cpp's own fields go here.
    // A long press on a folder selects everything in it as edit mode starts.
    void selectPanSelectedDirectory();
    // The tab container of the shelf (the main tab bar when the screen has none), which holds
    // the phone's batch bar.
    platform::ViewController* tabContainer() const;
    platform::TabBarController* shelfTabBarController() const;
    void buildBatchDelView(platform::View* holder);
    // Selected rows plus the entries selected inside folders.
    qint64 selectedCountInEditing() const;
    // The deferred part of confirmedToDeleteBookItems.
    void deleteBookItemsNow(const Items& items);
    void archiveItems(const Items& items, bool dataOnly);
    // The first step of deleting an entry: its book (loaded when missing) with its download
    // stopped and its downloaded data removed.
    Book stopDownloadOfItemToArchive(const Item& item);
    void takeItemOutOfDirectory(const Item& item, bool dataOnly);
    // Takes the entry out of every list and, unless data-only, its cell (at `shownIndex` of
    // the shown list) out of the view.
    void removeItemFromShelf(const Item& item, qint64 shownIndex, bool dataOnly);
    // Deletes one cell of section 1; a refused update is remembered for the repair.
    void deleteShelfCell(qint64 index);
    // The collection view refused a cell update during the current delete.
    bool cellUpdateFailed_ = false;
    // The list is sorted by the time a book was last opened.
    static bool isTimeSortSelected();
};
