/*
 * Shows the books of one shelf folder in a grid, opens or downloads a tapped book, and keeps the
 * cells in step with running downloads. The folder's item list is the single source: the grid
 * callbacks, the selection report and the download updates all go through items(), and rows are
 * turned into items with a range check. isEditing_ decides what a tap does, marking items or
 * opening them, and how tall the footer is. Once the list is dropped at closing, the grid counts
 * no items and late events find no row.
 */
#include "src/controller/bookshelf/ShelfDirectoryVC.h"

#include "src/account/UserManager.h"
#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionReusableView.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/LongPressGestureRecognizer.h"

#include <algorithm>

namespace {

// Grid geometry.
constexpr qreal kLineSpacing = 24;
// Used on a tablet only. A phone puts 0 between the cells and takes its side margin from
// QEBConstants.
constexpr qreal kPadInteritemSpacing = 20;
constexpr qreal kPadSideInset = 24;
constexpr qreal kHeaderHeight = 24;
// The footer in edit mode leaves room for the batch bar.
constexpr qreal kBatchBarHeight = 44;
constexpr qreal kBackgroundAlpha = 0.65;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

// Loads no view. selectedItems waits until viewDidLoad() turns it into the grid's first selection,
// so it must hold the same item objects as the folder.
ShelfDirectoryVC::ShelfDirectoryVC(std::shared_ptr<BookshelfDirItem> dirItem, Items selectedItems,
                                   QObject* parent)
    : platform::ViewController(parent)
    , dirItem_(std::move(dirItem))
    , selectedItems_(std::move(selectedItems)) {}

ShelfDirectoryVC::~ShelfDirectoryVC() {
    // Delayed calls hold a bare `this`, so they go before anything else is taken apart.
    platform::DelayedCalls::cancelAll(this);
    // A screen gone while it opened or closed would otherwise keep every folder shut.
    if (animates_) {
        // The flag is shared by the whole class. animates_ tells that this screen raised it, so a
        // screen that did not leaves another's animation alone.
        setAnimating(false);
    }
    // The folder view may outlive this object. Its blocks test a QPointer, which is not cleared
    // until the QObject base is destroyed, so they are emptied here instead of relying on that
    // test.
    if (folder_) {
        folder_->setDelegate(nullptr);
        folder_->setCloseBlock({});
        folder_->setCompletionBlock({});
    }
    if (nameTextField_) {
        nameTextField_->setDelegate(nullptr);
    }
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

// ---- Accessors ----

platform::CollectionView* ShelfDirectoryVC::collectionView() const {
    return collectionView_;
}

WQReorderableCollectionViewFlowLayout* ShelfDirectoryVC::collectionViewFlowLayout() const {
    return collectionViewFlowLayout_;
}

// Returns the folder's live list, or a shared empty one when there is no folder, so callers can
// loop without a null check. The reference must not be kept across anything that may reorder the
// list or call tearDown().
const ShelfDirectoryVC::Items& ShelfDirectoryVC::items() const {
    static const Items kNone;
    if (!dirItem_ || !dirItem_->bookItems()) {
        return kNone;
    }
    return *dirItem_->bookItems();
}

// Null for a row outside the list. A row can go stale between the grid's answer and its use, so
// callers test the result.
ShelfDirectoryVC::Item ShelfDirectoryVC::itemAt(int row) const {
    const Items& all = items();
    return row >= 0 && std::size_t(row) < all.size() ? all[std::size_t(row)] : nullptr;
}

// A bookID of 1 or more searches the books and ignores documentID; otherwise the documents are
// searched. (42, 7) looks for book 42 alone, (0, 7) for document 7. The type is compared as well,
// since a book and a document may carry the same number. Returns -1 when nothing matches.
int ShelfDirectoryVC::indexOfBook(qint64 bookID, qint64 documentID) const {
    const Items& all = items();
    const bool isBook = bookID >= 1;
    const auto found = std::find_if(all.begin(), all.end(), [&](const Item& item) {
        if (!item) {
            return false;
        }
        return isBook ? item->itemType() == BookshelfItem::TypeBook && item->itemID() == bookID
                      : item->itemType() == BookshelfItem::TypeDocument &&
                            item->itemID() == documentID;
    });
    return found == all.end() ? -1 : int(found - all.begin());
}

// ---- State ----

void ShelfDirectoryVC::setIsEditing(bool editing) {
    // A repeated call must not touch the grid or restart the press recogniser. The cells and the
    // footer are not refreshed here; they read isEditing_ when the grid reloads, so the caller has
    // to ask for that.
    if (editing == isEditing_) {
        return;
    }
    isEditing_ = editing;
    if (collectionView_) {
        collectionView_->setAllowsMultipleSelection(editing);
    }
    if (nameTextView_) {
        nameTextView_->setBackgroundColor(editing ? QColor(0, 0, 0) : QColor(Qt::transparent));
    }
    if (nameClearBtn_) {
        nameClearBtn_->setHidden(!editing);
    }
    // Turning the press recogniser off and on again ends the press that started edit mode.
    if (editing && collectionViewFlowLayout_) {
        if (auto* press = collectionViewFlowLayout_->longPressGestureRecognizer()) {
            press->setEnabled(false);
            press->setEnabled(true);
        }
    }
}

// Expects the deleted items to be out of the folder's list already. The grid is reloaded first,
// then an emptied folder closes itself.
void ShelfDirectoryVC::shelfBatchDelRefreshInDir() {
    if (collectionView_) {
        collectionView_->reloadData();
    }
    if (items().empty()) {
        dismissAnimated(true);
    }
}

// Finds the row by type and id rather than by pointer, so another object for the same book will
// do. Null if the item is not in the folder or the grid has no cell for its row.
BookAtShelfGridCell* ShelfDirectoryVC::cellWithItem(const Item& item) const {
    if (!collectionView_ || !item) {
        return nullptr;
    }
    int row = -1;
    if (item->itemType() == BookshelfItem::TypeBook) {
        row = indexOfBook(item->itemID(), 0);
    } else if (item->itemType() == BookshelfItem::TypeDocument) {
        row = indexOfBook(0, item->itemID());
    }
    if (row < 0) {
        return nullptr;
    }
    return dynamic_cast<BookAtShelfGridCell*>(
        collectionView_->cellForItem(platform::IndexPath::forItem(row, 0)));
}

// Turns the grid's scroll position into a vertical offset on this screen, where the folder opens
// at half the height. With a view 600 high, the grid at y 0 and 50 scrolled away, the result is
// 300 + 0 - 50 = 250. An item without a cell gives the zero point.
QPointF ShelfDirectoryVC::cellOffSet(const Item& item) const {
    if (!cellWithItem(item)) {
        return {};
    }
    // The grid exists only once the view has loaded, so reading the view loads nothing.
    const qreal height = const_cast<ShelfDirectoryVC*>(this)->view()->bounds().height();
    return QPointF(0, height / 2 + collectionView_->frame().y() -
                          collectionView_->contentOffset().y());
}

// ---- View ----

void ShelfDirectoryVC::loadView() {
    // On a tablet the screen starts right of the side inset and below the status bar. On a phone
    // it covers the status bar too: an application frame of 320 by 460 under a bar of 20 gives a
    // view of 320 by 480.
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QRectF app = device.applicationFrame();
    const QRectF frame = isPad()
                             ? QRectF(kPadLeftInset, device.statusBarHeight(),
                                      app.width() - kPadLeftInset, app.height())
                             : QRectF(0, 0, app.width(), app.height() + device.statusBarHeight());
    setView(new platform::View(frame));
}

void ShelfDirectoryVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kBackgroundAlpha));
    if (!collectionView_) {
        auto* layout = new WQReorderableCollectionViewFlowLayout();
        // The spacing that counts comes from minimumInteritemSpacingForSection(), which answers 20
        // on a tablet.
        layout->setMinimumInteritemSpacing(0);
        collectionViewFlowLayout_ = layout;
        const QRectF bounds = view()->bounds();
        auto* grid =
            new platform::CollectionView(QRectF(0, 0, bounds.width(), bounds.height() / 2), layout);
        // Not flexible in height: the pane opens from no height around the grid, which would
        // otherwise grow by the pane's whole height.
        grid->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                  platform::View::FlexibleRightMargin);
        grid->setBackgroundColor(Qt::white);
        grid->setAllowsSelection(true);
        // setIsEditing() may have been called before the grid existed and then had nothing to
        // switch, so the mode is applied here.
        grid->setAllowsMultipleSelection(isEditing_);
        grid->registerCellClass<BookAtShelfGridCell>(BookAtShelfGridCell::cellIndentifier());
        // Both kinds get the same empty view; viewForSupplementaryElement() dequeues it by this
        // name for the header and the footer alike, so both must be registered.
        const QString blank = QString::fromLatin1(kBlankSectionView);
        for (const char* kind : {platform::FlowLayout::kElementKindSectionHeader,
                                 platform::FlowLayout::kElementKindSectionFooter}) {
            grid->registerSupplementaryClass(QString::fromLatin1(kind), blank,
                                             [] { return new platform::CollectionReusableView(); });
        }
        grid->setDataSource(this);
        grid->setDelegate(this);
        collectionView_ = grid;
    }
    // From here on download events reach this screen as delegate calls, which end in
    // updateCellWithBookID().
    downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
    downloadMsgHandler_->setDelegate(this);

    // The rows have to be loaded before any of them can be selected by path.
    collectionView_->reloadData();
    const Items& all = items();
    for (std::size_t row = 0; row < all.size(); ++row) {
        const platform::IndexPath path = platform::IndexPath::forItem(int(row), 0);
        // Compared by pointer: an equal book held in another item object would not be selected.
        const bool selected = std::find(selectedItems_.begin(), selectedItems_.end(), all[row]) !=
                              selectedItems_.end();
        if (selected) {
            collectionView_->selectItem(path, false, platform::CollectionView::ScrollPositionNone);
        } else {
            collectionView_->deselectItem(path, false);
        }
    }
}

// ---- Grid ----

int ShelfDirectoryVC::numberOfSections(platform::CollectionView* /*collectionView*/) {
    return 1;
}

int ShelfDirectoryVC::numberOfItems(platform::CollectionView* /*collectionView*/, int /*section*/) {
    return int(items().size());
}

platform::CollectionViewCell*
ShelfDirectoryVC::cellForItem(platform::CollectionView* collectionView,
                              const platform::IndexPath& indexPath) {
    platform::CollectionViewCell* cell =
        collectionView->dequeueReusableCell(BookAtShelfGridCell::cellIndentifier(), indexPath);
    auto* gridCell = qobject_cast<BookAtShelfGridCell*>(cell);
    const Item item = itemAt(indexPath.row());
    // A row without an item still has to return a cell, so the dequeued one goes back unfilled.
    if (!gridCell || !item) {
        return cell;
    }
    // The folder's delegate serves the cells only if it also implements BookShelfCellDelegate;
    // otherwise the cast gives null and the cell gets no delegate.
    gridCell->setCellDelegate(dynamic_cast<BookShelfCellDelegate*>(delegate_.get()));
    // A reused cell still holds its last cover, so the placeholder goes in before updateView()
    // fills the cell.
    gridCell->coverView()->setImage(
        platform::Image::named(QString::fromLatin1(LocalBooksVC::kPlaceholderCoverName)));
    gridCell->setIsEditing(isEditing_);
    // The book record is read from the database when its cell is first needed and then kept on the
    // item, so scrolling back does not query again. Books and documents come from different
    // lookups.
    if (!item->book()) {
        const QString pin = UserManager::currentUserPin();
        RXDBManager& database = RXDBManager::sharedInstance();
        if (item->itemType() == BookshelfItem::TypeBook) {
            item->setBook(database.bookModelAtShelfWithBookID(item->itemID(), pin));
        } else if (item->itemType() == BookshelfItem::TypeDocument) {
            item->setBook(database.docEbookAtShelfWithDocID(item->itemID(), pin));
        }
    }
    gridCell->updateView(item);
    gridCell->updateLoadingView(item);
    // Reused cells may carry another row's selected look, so it is set from the grid's own
    // selection each time, in both directions.
    const auto selected = collectionView->indexPathsForSelectedItems();
    cell->setSelected(std::find(selected.begin(), selected.end(), indexPath) != selected.end());
    return cell;
}

platform::CollectionReusableView*
ShelfDirectoryVC::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                              const QString& kind,
                                              const platform::IndexPath& indexPath) {
    return collectionView->dequeueReusableSupplementaryView(
        kind, QString::fromLatin1(kBlankSectionView), indexPath);
}

std::optional<QSizeF> ShelfDirectoryVC::sizeForItem(platform::CollectionView* /*collectionView*/,
                                                    platform::CollectionViewLayout* /*layout*/,
                                                    const platform::IndexPath& /*indexPath*/) {
    return BookAtShelfGridCell::itemSize();
}

std::optional<platform::EdgeInsets>
ShelfDirectoryVC::insetForSection(platform::CollectionView* /*collectionView*/,
                                  platform::CollectionViewLayout* /*layout*/, int /*section*/) {
    // Only the sides are inset; the space above and below the rows comes from the header and the
    // footer.
    const qreal side = isPad() ? kPadSideInset : QEBConstants::cellMarginBookList();
    return platform::EdgeInsets{0, side, 0, side};
}

std::optional<qreal>
ShelfDirectoryVC::minimumLineSpacingForSection(platform::CollectionView* /*collectionView*/,
                                               platform::CollectionViewLayout* /*layout*/,
                                               int /*section*/) {
    return kLineSpacing;
}

std::optional<qreal>
ShelfDirectoryVC::minimumInteritemSpacingForSection(platform::CollectionView* /*collectionView*/,
                                                    platform::CollectionViewLayout* /*layout*/,
                                                    int /*section*/) {
    return isPad() ? kPadInteritemSpacing : 0;
}

std::optional<QSizeF>
ShelfDirectoryVC::referenceSizeForHeader(platform::CollectionView* collectionView,
                                         platform::CollectionViewLayout* /*layout*/,
                                         int /*section*/) {
    return QSizeF(collectionView->bounds().width(), kHeaderHeight);
}

std::optional<QSizeF>
ShelfDirectoryVC::referenceSizeForFooter(platform::CollectionView* collectionView,
                                         platform::CollectionViewLayout* /*layout*/,
                                         int /*section*/) {
    // Outside edit mode there is no batch bar to make room for. In edit mode the height is the bar
    // plus one cell interval on either side: an interval of 10 would give 2 * 10 + 44 = 64.
    if (!isEditing_) {
        return QSizeF();
    }
    return QSizeF(collectionView->bounds().width(),
                  2 * QEBConstants::cellInterval() + kBatchBarHeight);
}

// ---- Taps ----

void ShelfDirectoryVC::reportSelection() {
    // Sends the whole selection each time, not the change, so the delegate can replace its list
    // with this one. It reads the grid, so any select or deselect must come before the call.
    DirectoryFullscreenDelegate* delegate = delegate_.get();
    if (!delegate || !collectionView_) {
        return;
    }
    Items selected;
    for (const platform::IndexPath& path : collectionView_->indexPathsForSelectedItems()) {
        // Paths that no longer match an item are left out instead of passing null to the delegate.
        if (Item item = itemAt(path.row())) {
            selected.push_back(std::move(item));
        }
    }
    delegate->didSelectItemsInDir(this, selected);
}

void ShelfDirectoryVC::didSelectItem(platform::CollectionView* /*collectionView*/,
                                     const platform::IndexPath& indexPath) {
    // In edit mode a tap only marks the item, which the grid has already done, so reporting is
    // enough.
    if (isEditing_) {
        reportSelection();
        return;
    }
    if (const Item item = itemAt(indexPath.row())) {
        openOrDownload(item, indexPath);
    }
}

void ShelfDirectoryVC::didDeselectItem(platform::CollectionView* collectionView,
                                       const platform::IndexPath& indexPath) {
    // Outside edit mode selection means nothing to the shelf; openOrDownload() clears it after
    // each tap.
    if (!isEditing_) {
        return;
    }
    collectionView->deselectItem(indexPath, false);
    reportSelection();
}

// One tap, three outcomes: a book that is ready opens, a download under way stops, anything idle
// starts. An item without a book record just loses its highlight.
void ShelfDirectoryVC::openOrDownload(const Item& item, const platform::IndexPath& indexPath) {
    const std::shared_ptr<BookModel> book = item->book();
    if (book) {
        const int state = book->downloadState();
        // Unpacked files are enough to open the book, whatever the download state says, so this
        // test comes before the switch.
        if (state == DownloadAssistant::StateFinished || book->hasUnZipped()) {
            collectionView_->deselectItem(indexPath, true);
            if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
                // The delegate may run this callback later, when the screen has closed. The screen
                // and the delegate are therefore looked up again inside it, and the item is
                // captured by value to keep it alive.
                QPointer<ShelfDirectoryVC> self(this);
                delegate->checkPreviousErrorsInOpenBookProcess(book, [self, item] {
                    DirectoryFullscreenDelegate* shelf = self ? self->delegate_.get() : nullptr;
                    if (shelf) {
                        // The cell is searched for at this moment, since a reload during the check
                        // may have given the item another one; it can be null if none is showing.
                        shelf->willOpenDirBookToRead(self, self->cellWithItem(item), item);
                    }
                });
            }
            return;
        }
        switch (state) {
        // Waiting counts as under way, so a second tap takes a queued book back out before it has
        // started.
        case DownloadAssistant::StateWaiting:
        case DownloadAssistant::StateRunning:
            ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
            break;
        // A paused or failed download goes through the same call as one never started.
        case DownloadAssistant::StateNone:
        case DownloadAssistant::StatePaused:
        case DownloadAssistant::StateFailed:
            ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
            break;
        default:
            break;
        }
    }
    // The grid is tested again because the download manager's code has run in between.
    if (collectionView_) {
        collectionView_->deselectItem(indexPath, true);
    }
}

// ---- Download events ----

void ShelfDirectoryVC::onDownloadEvent(const QVariantMap& userInfo) {
    // A missing key reads as 0. With a book id of 0 and a server id of 9, the document bound to
    // server id 9 is looked up and its row updated; without a server id the database is not asked.
    const qint64 bookID =
        userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey)).toLongLong();
    const qint64 serverID =
        userInfo.value(QString::fromLatin1(DownloadEvents::kServerIDKey)).toLongLong();
    const qint64 documentID =
        serverID > 0 ? RXDBManager::sharedInstance().documentIDInDocBindWithServerID(serverID) : 0;
    updateCellWithBookID(bookID, documentID);
}

// Events also come for books outside this folder; they find no row and end here.
void ShelfDirectoryVC::updateCellWithBookID(qint64 bookID, qint64 documentID) {
    const int row = indexOfBook(bookID, documentID);
    if (row < 0 || !collectionView_) {
        return;
    }
    const platform::IndexPath path = platform::IndexPath::forItem(row, 0);
    // A cell that exists only gets its download overlay refreshed, so frequent progress events do
    // not rebuild the cover. With no cell at hand the grid is told to reload that one item.
    if (auto* cell = dynamic_cast<BookAtShelfGridCell*>(collectionView_->cellForItem(path))) {
        cell->updateLoadingView(items()[std::size_t(row)]);
    } else {
        collectionView_->reloadItems({path});
    }
}

// All five notices take the same path. The kind of event is not passed on: the cell is refreshed
// from the item, so the item's book must already hold the new state when the notice arrives.
void ShelfDirectoryVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler* /*handler*/,
                                                            const QVariantMap& userInfo) {
    onDownloadEvent(userInfo);
}

void ShelfDirectoryVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler* /*handler*/,
                                                              const QVariantMap& userInfo) {
    onDownloadEvent(userInfo);
}

void ShelfDirectoryVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler* /*handler*/,
                                                            const QVariantMap& userInfo) {
    onDownloadEvent(userInfo);
}

// A finished download does not open the book; it only refreshes the cell, and the next tap finds
// the finished state in openOrDownload().
void ShelfDirectoryVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler* /*handler*/,
                                                              const QVariantMap& userInfo) {
    onDownloadEvent(userInfo);
}

// No retry is made here. The failed state stays on the book until a tap adds the task again.
void ShelfDirectoryVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler* /*handler*/,
                                                            const QVariantMap& userInfo) {
    onDownloadEvent(userInfo);
}
