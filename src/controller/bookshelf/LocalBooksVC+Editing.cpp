/*
 * Runs the shelf's edit mode, moves and deletes books and documents, and keeps the recently-read
 * list. A selection has two sources that are added together: the selected cells of the collection
 * view, and dirSelectedItems_, which holds entries by folder ID. A deletion goes from the tap or
 * swipe through a prompt to confirmedToDeleteBookItems, which waits briefly before
 * deleteBookItemsNow archives each entry. Archiving changes the database first, then the folder,
 * then the in-memory lists, and the cells last. If cells and lists fall out of step on the way,
 * cellUpdateFailed_ leads to a second pass on the data alone and a rebuilt view.
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/MoveItemsToDirVC.h"
#include "src/controller/bookshelf/RecentReadingSectionView.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Label.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/TabBarController.h"
#include "platform/views/View.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaObject>

#include <algorithm>

namespace {

constexpr char kDeletePromptFormat[] =
    "从书架上删除这%ld本书吗？外部导入的书和试读本删除后不可恢复。";
constexpr char kDeleteOnePrompt[] = "从书架上删除这本书吗？";
constexpr char kConfirmDeleteTitle[] = "确认删除？";
constexpr char kCancelTitle[] = "取消";
constexpr char kDeleteTitle[] = "删除";
constexpr char kMoveTitle[] = "移动到";
constexpr char kSelectNoneTitle[] = "全不选";
// Ends with an ideographic space, so the item keeps the width of "全不选".
constexpr char kSetupNormalTopBar[] = "setupNormalTopBar()";

// Item numbers in this section are positions in the shown shelf list, so an index path must have
// its section checked before its item is used as an index. A cell of section 0 has item numbers
// too, but they count recent books.
constexpr int kShelfSection = 1;
constexpr int kRecentSection = 0;
constexpr int kMaxRecentBooks = 5;
// The hop before deleting lets the deselection and the HUD show first.
constexpr qint64 kDeleteDelayMs = 200;

// The phone's batch bar.
constexpr qreal kBatchBarHeight = 44;
constexpr qreal kBatchBarLineHeight = 0.5;
constexpr qreal kBatchButtonInset = 16;
constexpr qreal kBatchButtonWidth = 60;
constexpr qreal kBatchButtonFontSize = 14;
const QColor kBatchBarColor(242, 242, 242);
const QColor kBatchBarLineColor(179, 179, 179);
const QColor kBatchMoveColor(51, 51, 51);

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Folders are shelf entries as well. This test keeps them out of the selection and out of the
// total that "select all" is measured against.
bool isBookOrDocument(const BookshelfItem& item) {
    return item.itemType() == BookshelfItem::TypeBook ||
           item.itemType() == BookshelfItem::TypeDocument;
}

// Takes every entry equal to `item` (same type and id) out of `items`.
void removeEqual(LocalBooksVC::Items& items, const BookshelfItem& item) {
    std::erase_if(items, [&](const LocalBooksVC::Item& each) { return each->isEqual(item); });
}

void removeFile(const QString& path) {
    // QDir takes an empty path as the current directory, so a book without a download path must
    // stop here, before the recursive removal.
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).isDir()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

} // namespace

// ---- Edit mode ----

void LocalBooksVC::setIsEditing(bool editing) {
    // Setting the current state again does nothing, so callers may repeat it, but they can't count
    // on a refresh of the view from it. Entering hides the tab bar and sets up multiple selection;
    // leaving undoes both and drops the batch bar.
    if (editing == isEditing_) {
        return;
    }
    ShellManagers::shared().setSignBtnHidden(editing);
    // Cleared in both directions, and before selectPanSelectedDirectory below puts in the entries
    // of the folder that was pressed. Clearing later would lose that first selection.
    dirSelectedItems_.clear();
    // An open folder view follows the shelf's edit mode.
    if (currentDirVC_ != nullptr) {
        currentDirVC_->setIsEditing(editing);
    }
    if (editing) {
        _setupNavigationItemInEditting();
        if (platform::TabBarController* tabs = shelfTabBarController()) {
            tabs->setTabBarHidden(true);
        }
        // Without a collection view there are no cells to reload, but the state, the folder's
        // entries and the buttons still have to follow.
        if (collectionView_ == nullptr) {
            isEditing_ = true;
            selectPanSelectedDirectory();
            refreshBatchDelView();
            return;
        }
        collectionView_->setAllowsMultipleSelection(true);
        QPointer<LocalBooksVC> self(this);
        collectionView_->performBatchUpdates(
            [this] {
                // The flag changes inside the update block, before the section is reloaded, so
                // that cells built by this reload already see edit mode. The folder's entries are
                // picked here for the same reason.
                isEditing_ = true;
                selectPanSelectedDirectory();
                collectionView_->reloadSections({kShelfSection});
            },
            [self](bool) {
                // The buttons are refreshed once the update is finished, and through the guarded
                // pointer, as the controller may be gone by then.
                if (self) {
                    self->refreshBatchDelView();
                    self->endPressThatStartedEditing();
                }
            });
        return;
    }
    isEditing_ = false;
    // The parent is asked by name whether it has this method, so the shelf needs no knowledge of
    // its class. indexOfMethod wants the signature with its parentheses, while invokeMethod takes
    // the bare name.
    if (platform::ViewController* parent = parentViewController();
        parent != nullptr && parent->metaObject()->indexOfMethod(kSetupNormalTopBar) >= 0) {
        QMetaObject::invokeMethod(parent, "setupNormalTopBar");
    }
    if (platform::TabBarController* tabs = shelfTabBarController()) {
        tabs->setTabBarHidden(false);
    }
    // A pressed item that was never turned into a selection must not be picked up the next time
    // edit mode starts.
    panSelectedItem_.reset();
    if (collectionView_ != nullptr) {
        collectionView_->setAllowsMultipleSelection(false);
        collectionView_->reloadData();
    }
    if (batchDelView_ != nullptr) {
        batchDelView_->removeFromSuperview();
    }
    // With these pointers empty, the next refreshBatchDelView on the phone builds a new bar
    // instead of reusing the removed one.
    batchDelView_.clear();
    batchDelBtn_.clear();
    batchMoveBtn_.clear();
}

// Switching the recognizer off and on again ends the press in progress while leaving it ready for
// the next one. Otherwise the long press that started edit mode could go on as a drag over the
// reloaded cells. With another kind of layout the cast gives null and nothing happens.
void LocalBooksVC::endPressThatStartedEditing() {
    auto* layout = collectionView_ != nullptr
                       ? qobject_cast<WQReorderableCollectionViewFlowLayout*>(
                             collectionView_->collectionViewLayout())
                       : nullptr;
    if (platform::LongPressGestureRecognizer* press =
            layout != nullptr ? layout->longPressGestureRecognizer() : nullptr) {
        press->setEnabled(false);
        press->setEnabled(true);
    }
}

// Turns a long press on a folder into a selection of its whole content. Books and documents are
// left to the normal cell selection. The pressed item is used up at the end, so a second call
// selects nothing more.
void LocalBooksVC::selectPanSelectedDirectory() {
    if (panSelectedItem_ == nullptr ||
        panSelectedItem_->itemType() != BookshelfItem::TypeDirectory) {
        return;
    }
    loadItemObj(panSelectedItem_);
    const quint64 dirID = panSelectedItem_->itemID();
    // -1: every entry of the folder.
    Items inside = RXDBManager::sharedInstance().bookshelfItemsUnderDir(dirID, -1, userPin_);
    if (const auto& dir = panSelectedItem_->dirObj()) {
        // The folder gets its copy before the list is moved into dirSelectedItems_ below; after
        // the move `inside` must not be read.
        dir->setBookItems(inside);
    }
    dirSelectedItems_[dirID] = std::move(inside);
    panSelectedItem_.reset();
}

platform::ViewController* LocalBooksVC::tabContainer() const {
    if (platform::TabBarController* tabs = tabBarController()) {
        return tabs;
    }
    return MainTab::mainTabBar();
}

// Null when the container is not a tab bar controller, so callers check the result before hiding
// or showing the bar.
platform::TabBarController* LocalBooksVC::shelfTabBarController() const {
    return qobject_cast<platform::TabBarController*>(tabContainer());
}

// Brings the buttons and the "select all" title in line with the current selection. It must run
// after each change to the selected cells or to dirSelectedItems_, as the enabled states are
// worked out here and stored in the buttons.
void LocalBooksVC::refreshBatchDelView() {
    if (!isPad()) {
        platform::ViewController* container = tabContainer();
        // The phone's bar is built on first need, and before the loops below, so that new buttons
        // get their enabled state in the same call.
        if (batchDelView_ == nullptr && container != nullptr) {
            buildBatchDelView(container->view());
        }
        if (batchDelView_ != nullptr) {
            if (platform::View* holder = batchDelView_->superview()) {
                holder->bringSubviewToFront(batchDelView_);
            }
            // The bar can also be built outside edit mode, for instance when a swiped book is
            // deleted. It then stays hidden until editing starts.
            batchDelView_->setHidden(!isEditing_);
        }
    }
    const qint64 selected = selectedCountInEditing();
    const Items selection = getSelectedBookItemsInEditing();
    // Sharing needs an entry with a loaded document, and further down exactly one selected entry.
    // Looking at the front of the selection is therefore enough.
    const bool shareable = isEditing_ && !selection.empty() &&
                           selection.front()->book() != nullptr &&
                           selection.front()->book()->doc() != nullptr;
    const bool any = selected > 0;
    for (platform::Button* button : {batchDelBtn_.data(), batchMoveBtn_.data()}) {
        if (button != nullptr) {
            button->setEnabled(any);
        }
    }
    for (NaviBarItem* item : {delItem_.data(), moveItem_.data()}) {
        if (item != nullptr) {
            item->setEnabled(any);
        }
    }
    const bool shareOne = shareable && selected == 1;
    if (batchShareBtn_ != nullptr) {
        batchShareBtn_->setEnabled(shareOne);
    }
    if (shareItem_ != nullptr) {
        shareItem_->setEnabled(shareOne);
    }
    const qint64 total = std::count_if(allItems_.begin(), allItems_.end(),
                                       [](const Item& item) { return isBookOrDocument(*item); });
    // Compares numbers, not entries. With 9 selected cells and 3 entries from folders the count is
    // 12, so 12 books and documents in allItems_ turn the title to "全不选".
    isAllSelected_ = selected == total;
    if (selectAllItem_ != nullptr && selectAllItem_->customView() != nullptr) {
        selectAllItem_->customView()->setTitle(
            QString::fromUtf8(isAllSelected_ ? kSelectNoneTitle : kSelectAllTitle));
    }
}

// Lays the bar along the bottom edge of the holder, in the holder's coordinates. In a holder 667
// high the bar starts at 667 - 44 = 623. The width comes from the collection view where there is
// one, so the bar matches the shelf and not the container.
void LocalBooksVC::buildBatchDelView(platform::View* holder) {
    const qreal width =
        collectionView_ != nullptr ? collectionView_->bounds().width() : view()->bounds().width();
    auto* bar = new platform::View(
        QRectF(0, holder->bounds().height() - kBatchBarHeight, width, kBatchBarHeight));
    bar->setBackgroundColor(kBatchBarColor);
    auto* line = new platform::View(QRectF(0, 0, width, kBatchBarLineHeight));
    line->setBackgroundColor(kBatchBarLineColor);
    bar->addSubview(line);

    auto* del =
        new platform::Button(platform::Button::Type::System,
                             QRectF(kBatchButtonInset, 0, kBatchButtonWidth, kBatchBarHeight));
    del->setTitle(QString::fromUtf8(kDeleteTitle));
    del->titleLabel()->setFont(platform::boldSystemFont(kBatchButtonFontSize));
    del->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Left);
    // The tint is set through a block tied to the button, so that it can be applied again when the
    // theme changes. The move button has a fixed colour and needs no block.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(del, [](platform::Button* button) {
        button->setTintColor(QEBConstants::themeMainColor());
    });
    del->addTarget(this, &LocalBooksVC::onTapDeleteBooksInEdit, platform::Control::TouchUpInside);
    bar->addSubview(del);

    auto* move = new platform::Button(platform::Button::Type::System,
                                      QRectF(width - kBatchButtonInset - kBatchButtonWidth, 0,
                                             kBatchButtonWidth, kBatchBarHeight));
    move->setTitle(QString::fromUtf8(kMoveTitle));
    move->titleLabel()->setFont(platform::boldSystemFont(kBatchButtonFontSize));
    move->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Right);
    move->setTintColor(kBatchMoveColor);
    move->addTarget(this, &LocalBooksVC::onTapMoveBooksToDirectoryBtn,
                    platform::Control::TouchUpInside);
    bar->addSubview(move);
    batchMoveBtn_ = move;

    holder->addSubview(bar);
    batchDelView_ = bar;
    batchDelBtn_ = del;
}

// Adds the entries picked in folders to the selected cells: two cells and one folder with three
// entries make 5.
qint64 LocalBooksVC::selectedCountInEditing() const {
    qint64 count = 0;
    if (collectionView_ != nullptr) {
        count = qint64(collectionView_->indexPathsForSelectedItems().size());
    }
    for (const auto& [dirID, items] : dirSelectedItems_) {
        count += qint64(items.size());
    }
    return count;
}

// Gives the entries themselves, shelf cells first and then those from folders. Cells outside the
// shelf section, positions past the end of shelfItems_ and folder cells are passed over, so the
// result can be shorter than selectedCountInEditing.
LocalBooksVC::Items LocalBooksVC::getSelectedBookItemsInEditing() const {
    Items selection;
    if (collectionView_ != nullptr) {
        for (const platform::IndexPath& path : collectionView_->indexPathsForSelectedItems()) {
            if (path.section() != kShelfSection || path.item() < 0 ||
                path.item() >= int(shelfItems_.size())) {
                continue;
            }
            const Item& item = shelfItems_[size_t(path.item())];
            if (isBookOrDocument(*item)) {
                selection.push_back(item);
            }
        }
    }
    for (const auto& [dirID, items] : dirSelectedItems_) {
        selection.insert(selection.end(), items.begin(), items.end());
    }
    return selection;
}

// ---- Moving ----

void LocalBooksVC::onTapMoveBooksToDirectoryBtn(platform::Button* /*sender*/) {
    // Outside edit mode the screen opens with an empty list, so a leftover cell selection is not
    // moved.
    const Items toMove = isEditing_ ? getSelectedBookItemsInEditing() : Items();
    auto* screen = new MoveItemsToDirVC(
        RXDBManager::sharedInstance().allDirectorysWithUserPin(userPin_), toMove);
    screen->setActionDelegate(this);
    // A navigation controller that is no longer presented is let go before its pointer is
    // overwritten below. One still on screen is left alone. deleteLater waits for the event loop,
    // so code still running in it can finish.
    if (moveNavigation_ != nullptr && moveNavigation_->presentingViewController() == nullptr) {
        moveNavigation_->deleteLater();
    }
    auto* navigation = new PortraitNavigationController(screen, this);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    moveNavigation_ = navigation;
    platform::ViewController* container = tabContainer();
    // Presents from the topmost screen above the tab container, because a controller that already
    // presents another can't present this one too.
    if (platform::ViewController* host =
            MainTab::topPresentedFrom(container != nullptr ? container : this)) {
        host->presentViewController(navigation, true);
    }
}

// ---- Deleting ----

void LocalBooksVC::onTapDeleteBooksInEdit(platform::Button* /*sender*/) {
    const qint64 count = selectedCountInEditing();
    if (count == 0) {
        return;
    }
    // The entries are parked in toDelItems_ only until the prompt takes them over.
    toDelItems_ = getSelectedBookItemsInEditing();
    // The cast matches %ld in the format; qint64 is a long long, which need not have the size of
    // long.
    promptRUSureToDeleteBookItems(QString::asprintf(kDeletePromptFormat, long(count)));
}

// Handles the delete button under a swiped cell. The cell is closed first, then its index path is
// looked up in the list now shown, which need not be shelfItems_. A cell that no longer maps to an
// entry causes a reload instead of a prompt.
void LocalBooksVC::qpzSwipableCollectionViewCell(QPZSwipableCollectionViewCell* cell,
                                                 platform::Button* /*onDeleteButtonTapped*/) {
    if (cell == nullptr || collectionView_ == nullptr) {
        return;
    }
    cell->qpz_needCloseBasement(platform::Notification{});
    const platform::IndexPath path = collectionView_->indexPathForCell(cell);
    const Items& shown = bookShelfItems();
    if (path.section() == kShelfSection && path.item() >= 0 && path.item() < int(shown.size())) {
        toDelItems_ = {shown[size_t(path.item())]};
        promptRUSureToDeleteBookItems(QString::fromUtf8(kDeleteOnePrompt));
        return;
    }
    collectionView_->reloadData();
}

void LocalBooksVC::scrollViewWillBeginDragging(platform::ScrollView* /*scrollView*/) {
    // With null as the exception, no cell is spared: each open one closes as soon as the shelf is
    // dragged.
    QPZSwipableCollectionViewCell::qpz_hideAllBasementsExcept(nullptr);
}

void LocalBooksVC::promptRUSureToDeleteBookItems(const QString& message) {
    // The dialog's action keeps its own copy of the entries. Selections or prompts made later
    // can't change what this one deletes, and cancelling leaves nothing behind in toDelItems_.
    const Items items = std::move(toDelItems_);
    toDelItems_.clear();
    QPointer<LocalBooksVC> self(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kConfirmDeleteTitle), message,
        QVToastButtonItem{QString::fromUtf8(kCancelTitle), {}},
        QVToastButtonItem{QString::fromUtf8(kDeleteTitle), [self, items] {
                              if (self) {
                                  self->confirmedToDeleteBookItems(items);
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview() != nullptr) {
        question.release();
    }
}

// Clears the selection and shows the HUD at once, then deletes after 200 ms. Callers with a
// confirmed list may come here directly and skip the prompt. `items` is copied into the delayed
// block, so the caller's list may go away.
void LocalBooksVC::confirmedToDeleteBookItems(const Items& items) {
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    if (collectionView_ != nullptr) {
        for (const platform::IndexPath& path : collectionView_->indexPathsForSelectedItems()) {
            collectionView_->deselectItem(path, true);
        }
    }
    // Both are emptied before the refresh, which then counts no folder entries and can switch the
    // batch buttons off while the deletion is pending.
    panSelectedItem_.reset();
    dirSelectedItems_.clear();
    refreshBatchDelView();

    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::after(kDeleteDelayMs, platform::DispatchQueue::main(), [self, items] {
        if (self) {
            self->deleteBookItemsNow(items);
        }
    });
}

void LocalBooksVC::deleteBookItemsNow(const Items& items) {
    // Reset first, so that a mark found after the pass comes from this deletion and not from an
    // earlier one.
    cellUpdateFailed_ = false;
    archiveItems(items, false);
    if (isPad() && !usingGridStyle() && collectionView_ != nullptr) {
        collectionView_->reloadSections({kShelfSection});
    }
    if (cellUpdateFailed_) {
        // The view and the lists went apart: finish on the data alone and build the view anew.
        archiveItems(items, true);
        reloadCollectionView();
        // Read again after reloadCollectionView, since the view built there is the one that needs
        // the selection mode and the data.
        if (collectionView_ != nullptr) {
            // Only edit mode selects several rows; a swipe in the list keeps taps opening books.
            collectionView_->setAllowsMultipleSelection(isEditing_);
            collectionView_->reloadData();
        }
        cellUpdateFailed_ = false;
    }
    // Observers get a shared copy of the deleted entries. It is posted after the lists are
    // settled, so an observer that reads the shelf sees it without them.
    const auto deleted = std::make_shared<Items>(items);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(kDidDeleteFromBookShelfNotification), deleted);
    if (currentDirVC_ != nullptr) {
        currentDirVC_->shelfBatchDelRefreshInDir();
    }
    platform::ProgressHud::dismiss();
}

// Each entry is handled on its own, so cell positions are looked up afresh after the one before is
// gone. Entries of other types, such as folders, are skipped. With dataOnly the lists and the
// database change, but no cells.
void LocalBooksVC::archiveItems(const Items& items, bool dataOnly) {
    for (const Item& item : items) {
        if (item->itemType() == BookshelfItem::TypeDocument) {
            archiveDocument(item, dataOnly);
        } else if (item->itemType() == BookshelfItem::TypeBook) {
            archiveEbook(item, dataOnly);
        }
    }
}

// The task is cancelled before its files are removed, so that it does not go on writing to them.
// The saved step, state and progress go too, or a later download of the same book could start from
// stale values.
void LocalBooksVC::cancelDownloadAndDeleteLocalDatas(const Book& book) {
    if (book == nullptr) {
        return;
    }
    ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
    book->setBookURL(QString());
    DownloadAssistant::clearDownloadSetpWithBookModel(*book);
    DownloadAssistant::clearDownloadStateWithBookModel(*book);
    DownloadAssistant::clearDownloadProgressWithBookModel(*book);
    removeFile(book->downloadTempDirectory());
    removeFile(book->downloadDestPath());
}

// Returns the book for the cleanup that follows. It can still be null after loading, so callers
// check it; the entry itself is archived either way.
LocalBooksVC::Book LocalBooksVC::stopDownloadOfItemToArchive(const Item& item) {
    // Entries picked inside a folder come without their book; its files go all the same.
    if (item->book() == nullptr) {
        loadItemObj(item);
    }
    Book book = item->book();
    cancelDownloadAndDeleteLocalDatas(book);
    return book;
}

void LocalBooksVC::archiveEbook(const Item& item, bool dataOnly) {
    if (item == nullptr) {
        return;
    }
    const Book book = stopDownloadOfItemToArchive(item);
    RXDBManager& db = RXDBManager::sharedInstance();
    // The database row goes before takeItemOutOfDirectory, because the folder decides from the
    // database count whether it is now empty.
    db.archiveEbook(item->itemID(), userPin_);
    if (book != nullptr) {
        db.deleteLocalBook(*book, QString());
        if (!book->coverURL().isEmpty()) {
            BookShelfCoverImgView::removeBookCoverCache(QUrl(book->coverURL()));
        }
    }
    takeItemOutOfDirectory(item, dataOnly);
    // The position is looked up after the folder step, which may have removed the folder's own
    // entry. If a folder at 2 goes, what stood at 5 now stands at 4, and an index taken earlier
    // would hit the wrong cell.
    removeItemFromShelf(item, idxOfEbookWithID(item->itemID(), bookShelfItems()), dataOnly);
}

void LocalBooksVC::archiveDocument(const Item& item, bool dataOnly) {
    if (item == nullptr) {
        return;
    }
    const Book book = stopDownloadOfItemToArchive(item);
    RXDBManager& db = RXDBManager::sharedInstance();
    // The local cover's address is read before the document's rows go.
    QUrl localCover;
    if (book != nullptr && book->doc() != nullptr && !book->doc()->coverPath().isEmpty() &&
        book->bookID() > 0) {
        // Kept in a local variable, as the cover's cache entry is cleared only after the document
        // is deleted.
        localCover = db.coverURLForDocument(*book->doc());
    }
    db.deleteDocumentWithDocumentID(item->itemID());
    takeItemOutOfDirectory(item, dataOnly);
    if (book != nullptr && !book->coverURL().isEmpty()) {
        BookShelfCoverImgView::removeBookCoverCache(QUrl(book->coverURL()));
        if (!localCover.isEmpty()) {
            BookShelfCoverImgView::removeBookCoverCache(localCover);
        }
    }
    removeItemFromShelf(item, idxOfDocumentWithID(item->itemID(), bookShelfItems()), dataOnly);
}

void LocalBooksVC::takeItemOutOfDirectory(const Item& item, bool dataOnly) {
    // A folder ID of 0 means the entry lies directly on the shelf, so there is no folder to
    // update.
    if (item->dirID() == 0) {
        return;
    }
    const qint64 dirIndex = idxOfDirectoryWithID(item->dirID(), shelfItems_);
    if (dirIndex != kNotFound) {
        archiveShelfItemInThumView(dirIndex, item, dataOnly);
    }
}

// `shownIndex` must be the position before the removal, since it names the cell still on screen.
// The lists are changed first and the cell after them, so that the view finds the new number of
// entries when it updates.
void LocalBooksVC::removeItemFromShelf(const Item& item, qint64 shownIndex, bool dataOnly) {
    removeEqual(allItems_, *item);
    removeEqual(shelfItems_, *item);
    removeEqual(allItemsInList_, *item);
    removeRecentItem(item);
    if (dataOnly || collectionView_ == nullptr) {
        return;
    }
    // When the entry is not in the shown list, or the shelf is now empty, the whole view is
    // reloaded instead of one cell.
    if (shownIndex != kNotFound && !allItems_.empty()) {
        deleteShelfCell(shownIndex);
    } else {
        collectionView_->reloadData();
    }
}

void LocalBooksVC::deleteShelfCell(qint64 index) {
    if (collectionView_->deleteItems({platform::IndexPath::forItem(int(index), kShelfSection)})) {
        cellUpdateFailed_ = true;
    }
}

// Updates the folder at `dirIndex` in shelfItems_ after one of its entries was archived. A folder
// with entries left has its cell redrawn, while an empty one leaves the database, the lists and
// the grid.
void LocalBooksVC::archiveShelfItemInThumView(qint64 dirIndex, const Item& item, bool dataOnly) {
    if (dirIndex == kNotFound || dirIndex < 0 || dirIndex >= qint64(shelfItems_.size()) ||
        item == nullptr) {
        return;
    }
    const Item dirItem = shelfItems_[size_t(dirIndex)];
    const std::shared_ptr<BookshelfDirItem> dir = dirItem->dirObj();
    if (dir == nullptr) {
        return;
    }
    if (auto& cover = dir->bookItems()) {
        removeEqual(*cover, *item);
    }
    // The count decides, also for an entry the folder's cover did not list: a folder left
    // empty goes at once.
    const qint64 count =
        RXDBManager::sharedInstance().bookshelfItemsUnderDir(dir->dbID(), userPin_);
    // A negative count is stored as 0, because the cast to unsigned would make it huge. The test
    // for an empty folder below uses the count as it was read, so a negative one does not delete
    // the folder.
    dir->setBookItemsCount(quint64(std::max<qint64>(count, 0)));
    // Folders have cells only in the grid.
    const bool hasCell = !dataOnly && collectionView_ != nullptr && usingGridStyle();
    if (count == 0) {
        RXDBManager::sharedInstance().deleteDirectoryFromDBWithDirID(dir->dbID());
        removeEqual(shelfItems_, *dirItem);
        removeEqual(allItems_, *dirItem);
        removeEqual(allItemsInList_, *dirItem);
        if (hasCell) {
            deleteShelfCell(dirIndex);
        }
        return;
    }
    if (hasCell) {
        collectionView_->reloadItems({platform::IndexPath::forItem(int(dirIndex), kShelfSection)});
    }
}

// ---- The recently-read list ----

void LocalBooksVC::removeRecentItem(const Item& item) {
    // Matches by type and ID, not by pointer, as the recent list may hold another object for the
    // same book. The section is redrawn only when something was taken out.
    const auto found = std::find_if(recentBooks_.begin(), recentBooks_.end(),
                                    [&](const Item& each) { return each->isEqual(*item); });
    if (found == recentBooks_.end()) {
        return;
    }
    recentBooks_.erase(found);
    if (recentSectionView_ != nullptr) {
        recentSectionView_->reloadData(recentBooks_);
    }
}

void LocalBooksVC::addRecentItem(const Item& item) {
    if (item == nullptr) {
        return;
    }
    // Only the book on the reading screen knows its fresh note count.
    if (const Book& book = item->book();
        book != nullptr && currentReadingEbook_ != nullptr &&
        book->ebookIDForDB() == currentReadingEbook_->ebookIDForDB()) {
        book->setNoteCount(currentReadingEbook_->noteCount());
    }
    // Books and documents are searched separately, so a document is not taken for a book that has
    // the same ID.
    const qint64 found = item->itemType() == BookshelfItem::TypeDocument
                             ? idxOfDocumentWithID(item->itemID(), recentBooks_)
                             : idxOfEbookWithID(item->itemID(), recentBooks_);
    if (found == kNotFound) {
        // New entries go to the front and the last one drops out: with five books listed, a sixth
        // pushes out the one at the end.
        recentBooks_.insert(recentBooks_.begin(), item);
        if (recentBooks_.size() > size_t(kMaxRecentBooks)) {
            recentBooks_.pop_back();
        }
    } else {
        // The entry changes places with the front one: reading C again turns A, B, C into C, B, A.
        // The new object then replaces the old one, so its fresh data is shown.
        std::swap(recentBooks_[size_t(found)], recentBooks_.front());
        recentBooks_.front() = item;
    }
    if (collectionView_ != nullptr) {
        collectionView_->reloadSections({kRecentSection});
    }
    // The access time is read before the list is put together again for the time order, so that
    // the entry carries its latest value by then.
    item->setAccessTime(RXDBManager::sharedInstance().accessTimeWithBookshelfItem(*item, userPin_));
    if (isTimeSortSelected()) {
        reAssembleListModeData();
        if (collectionView_ != nullptr) {
            collectionView_->reloadSections({kShelfSection});
        }
    }
}

bool LocalBooksVC::isTimeSortSelected() {
    return BookShelfDisplayMode::qv_shelf_selectedMenu() ==
           QString::fromUtf8(BookShelfDisplayMode::kTimeSortMode);
}
