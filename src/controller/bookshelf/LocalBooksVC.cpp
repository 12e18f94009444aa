/*
 * Runs the bookshelf screen: loads the user's books, documents and folders from the database and
 * shows them as a grid or sorted list below a strip of recent items. viewDidAppear schedules
 * setupBooksData, which fills allItems_ and derives shelfItems_ for the grid and allItemsInList_
 * for the list; the collection callbacks read whichever one bookShelfItems returns. The lists
 * share item objects, so what loadItemObj loads for one view is there for the others. Background
 * work uses copies or its own database reads and posts results to the main queue, where the lists
 * are changed.
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTab.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookAtShelfListCell.h"
#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/BookShelfEmptyStateSectionView.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/LocalShelfSearchVC.h"
#include "src/controller/bookshelf/RecentReadingBookCover.h"
#include "src/controller/bookshelf/RecentReadingSectionView.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/controller/bookshelf/UserAreReadingVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/EpubUnZipperManager.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/library/WifiUploadPageMaker.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"
#include "src/util/ChineseSort.h"
#include "src/util/NetworkUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>
#include <cmath>

namespace {

// The books the strip shows.
constexpr qint64 kRecentCount = 5;
// A folder's cover shows this many of its items.
constexpr std::size_t kDirCoverItems = 4;
// After the load, the book left open (or a detail page) waits this long for the first frame.
constexpr qint64 kAfterLoadDelayMs = 250;
// After the screen appears, the load waits this long.
constexpr qint64 kLoadDelayMs = 100;

// viewDidAppear schedules the delayed load under this key and cancels a pending one by it, so both
// calls must use the same text.
constexpr char kSetupBooksDataCall[] = "setupBooksData";
// Keys of the record that currentReadingDict returns. The ebook ID is tried first; the document ID
// counts when the ebook ID is below 1.
constexpr char kCurrentReadingEbookID[] = "ebookID";
constexpr char kCurrentReadingDocID[] = "docID";
// Keys of the userInfo that the folder rename notification carries.
constexpr char kRenamedDirID[] = "dirID";
constexpr char kRenamedDirName[] = "dirName";

constexpr char kEditDone[] = "完成";
constexpr char kEditDelete[] = "删除   ";
constexpr char kEditMove[] = "移动到   ";
constexpr char kEditTitle[] = "整理书架";
constexpr char kNoWifiForUpload[] = "您没有连接Wi-Fi网络，无法开启传书服务。";
constexpr qreal kEditItemSpace = 24;

// Grid geometry of section 1.
constexpr qreal kGridLineSpacing = 24;
// The layout callbacks and firstScreenGridCount both use these grid values, so a change here moves
// the cells and the first-screen estimate together.
constexpr qreal kPadGridInteritemSpacing = 20;
constexpr platform::EdgeInsets kPadGridInsets{24, 24, 0, 24};
constexpr platform::EdgeInsets kPhoneGridInsets{24, 16, 0, 16};

// The titles and messages above are Chinese text in UTF-8, which fromLatin1 would garble.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

RXDBManager& database() {
    return RXDBManager::sharedInstance();
}

// The index of the first item `matches` accepts, or kNotFound.
template <class Match>
qint64 firstIndex(const LocalBooksVC::Items& items, Match matches) {
    // Null entries are skipped before the match runs, so the callers' predicates can take a
    // reference and need no null test.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const auto& item) { return item && matches(*item); });
    // The result is a position, not an iterator, because callers use it as a row number in section
    // 1 as well as an index into the vector.
    return found == items.end() ? LocalBooksVC::kNotFound : qint64(found - items.begin());
}

// True for the two menu titles that reAssembleListModeData knows how to sort by. Any other title,
// such as that of the cover mode, leaves the sorted list alone.
bool isListSort(const QString& title) {
    return title == text(BookShelfDisplayMode::kNameSortMode) ||
           title == text(BookShelfDisplayMode::kTimeSortMode);
}

} // namespace

// The user pin is read once here and used for all later database calls of this screen. Display
// mode 0 means the grid. The add-book item stays outside the shelf lists; cellForItem hands it to
// the extra row after the last book.
LocalBooksVC::LocalBooksVC(QObject* parent)
    : WithRXRequestViewController(parent)
    , addBookActionItem_(std::make_shared<BookshelfItem>())
    , userPin_(UserManager::currentUserPin())
    , gridModeSelected_(BookShelfDisplayMode::qv_shelf_selectedDisplayMode() == 0)
    , searchDAO_(std::make_unique<PersonBuyedSearchDAO>()) {
    addBookActionItem_->setItemType(BookshelfItem::TypeAddBook);
}

LocalBooksVC::~LocalBooksVC() {
    // The observers, the delayed calls and the collection view all hold a plain pointer to this
    // object, so each of them is unhooked before the object goes away.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::DelayedCalls::cancelAll(this);
    topTabBarNaviVC_.clear();
    if (collectionView_) {
        collectionView_->setDelegate(nullptr);
        collectionView_->setDataSource(nullptr);
    }
}

// ---- Lookups ----

qint64 LocalBooksVC::idxOfEbookWithID(qint64 bookID, const Items& items) {
    // The type is tested along with the ID because itemID means a book, a document or a folder
    // depending on the item's type, so the number alone does not identify an entry.
    return firstIndex(items, [bookID](const BookshelfItem& item) {
        return item.itemType() == BookshelfItem::TypeBook && item.itemID() == bookID;
    });
}

qint64 LocalBooksVC::idxOfDocumentWithID(qint64 documentID, const Items& items) {
    return firstIndex(items, [documentID](const BookshelfItem& item) {
        return item.itemType() == BookshelfItem::TypeDocument && item.itemID() == documentID;
    });
}

qint64 LocalBooksVC::idxOfDirectoryWithID(quint64 dirID, const Items& items) {
    return firstIndex(items, [dirID](const BookshelfItem& item) {
        // Folder IDs are unsigned while itemID is signed, so the item's ID is converted before the
        // comparison.
        return item.itemType() == BookshelfItem::TypeDirectory && quint64(item.itemID()) == dirID;
    });
}

qint64 LocalBooksVC::idxOfShelfDocItemWithDocServerID(qint64 serverID, const Items& items) {
    // The server ID sits in the document behind the item's book. A document item whose book has
    // not been loaded yet therefore does not match, even if it is on the shelf.
    return firstIndex(items, [serverID](const BookshelfItem& item) {
        return item.itemType() == BookshelfItem::TypeDocument && item.book() &&
               item.book()->doc() && item.book()->doc()->serverID() == serverID;
    });
}

qint64 LocalBooksVC::idxOfBookOnShelf(const BookModel& book) const {
    const Items items = allItems_;
    // A book that wraps a document is looked up by its document ID among the document items, any
    // other by its book ID among the ebook items. The index returned refers to allItems_, not to
    // the rows on screen.
    if (book.doc()) {
        return idxOfDocumentWithID(book.doc()->documentID(), items);
    }
    return idxOfEbookWithID(book.bookID(), items);
}

qint64 LocalBooksVC::indexToInsertEbookToShelfInList(const Items& items, double seq) {
    // The lists run from the highest sequence to the lowest, and a new item goes before the first
    // one that is not above it. With sequences 9, 7, 4, a new 7 goes to index 1, ahead of the old
    // 7, and a new 2 matches nothing and goes to index 3, the end.
    const qint64 found =
        firstIndex(items, [seq](const BookshelfItem& item) { return item.sequence() <= seq; });
    return found == kNotFound ? qint64(items.size()) : found;
}

// ---- Accessors ----

platform::CollectionView* LocalBooksVC::collectionView() const {
    return collectionView_;
}
RecentReadingSectionView* LocalBooksVC::recentSectionView() const {
    return recentSectionView_;
}
BaseReadBookVC* LocalBooksVC::readVC() const {
    return readVC_;
}
BookShelfCoverImgView* LocalBooksVC::coverImgView() const {
    return coverImgView_;
}
platform::NavigationController* LocalBooksVC::topTabBarNaviVC() const {
    return topTabBarNaviVC_;
}
platform::ImageView* LocalBooksVC::bookInnerView() const {
    return bookInnerView_;
}

// Rows of section 1 index into this list. The two lists differ in order and content, so a row
// number must not be kept across a change of mode.
const LocalBooksVC::Items& LocalBooksVC::bookShelfItems() const {
    return usingGridStyle() ? shelfItems_ : allItemsInList_;
}

// The search page and the page of people reading slide in on this controller; without it those
// commands show nothing. The screen does not own it and just clears its pointer on destruction.
void LocalBooksVC::setTopTabBarNaviVC(platform::NavigationController* navigation) {
    topTabBarNaviVC_ = navigation;
}

// ---- Data ----

void LocalBooksVC::setupBooksData() {
    // Loads the shelf once per screen object. The first flag stops a second call during the load,
    // the other stops later ones, so both must be tested.
    if (isSettingUpBooksData_ || hasSetupBooksData_) {
        return;
    }
    isSettingUpBooksData_ = true;

    recentBooks_.clear();
    database().initBookshelfTableData(userPin_);
    allItems_ = database().bookshelfItemsWithUserPin(userPin_);
    // The strip shows the shelf's own items, so what one list loads the other shows.
    for (Item& recent : database().recentBookshelfItemsWithUserPin(userPin_, kRecentCount)) {
        // Items are compared by value, since the two queries return separate objects for the same
        // entry. A recent item with no match in allItems_ is kept as its own object.
        const auto same = std::find_if(allItems_.begin(), allItems_.end(),
                                       [&](const Item& item) { return *item == *recent; });
        recentBooks_.push_back(same != allItems_.end() ? *same : recent);
    }
    shelfItems_.clear();
    // A dirID of 0 marks an entry that lies in no folder, so the grid gets the folders themselves
    // and the loose books, but not what the folders hold.
    std::copy_if(allItems_.begin(), allItems_.end(), std::back_inserter(shelfItems_),
                 [](const Item& item) { return item->dirID() == 0; });
    reAssembleListModeData();
    isSettingUpBooksData_ = false;
    // Set before the reload below, because showsEmptyFooter reads it: an empty list would
    // otherwise be laid out without its empty-state footer.
    hasSetupBooksData_ = true;
    // The covers are asked for before the reload so that cells can pick them up through
    // generatedCoverAhead while they are being filled. What is left over is dropped after the
    // reload.
    drawFirstScreenCoversAhead();
    reloadShelfView();
    coversAhead_.clear();
    // The fill starts once the cells in view have their items, so that it does not hold up the
    // first screen's own reads on the database queue nor take the cores that screen draws on.
    if (!allItems_.empty()) {
        fetchDetailsInBackground();
    }

    // The delayed and background blocks can outlive the screen, so they hold a guarded pointer
    // that turns null when the screen is destroyed.
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::after(kAfterLoadDelayMs, platform::DispatchQueue::main(), [self] {
        if (!self) {
            return;
        }
        // A requested detail page goes before the book left open: with an ID of 1 or more the book
        // is not opened here and the detail page is shown instead.
        if (self->idToOpenBookDetailVC_ < 1 && self->bookToOpen_) {
            const Book book = self->bookToOpen_;
            // A document's book carries its document ID negated, so a book ID of -12 is looked up
            // as document 12. Ebooks use their ID as it is.
            const qint64 found = book->doc() ? idxOfDocumentWithID(-book->bookID(), self->allItems_)
                                             : idxOfEbookWithID(book->bookID(), self->allItems_);
            // A book that is not on the shelf is still opened; it just does not enter the recent
            // strip.
            if (found != kNotFound) {
                self->fromType_ = FromRecent;
                self->addRecentItem(self->allItems_[std::size_t(found)]);
            }
            self->_openBookToRead(book);
        }
        if (self->idToOpenBookDetailVC_ >= 1) {
            self->openBookDetailWithBookID(self->idToOpenBookDetailVC_);
        }
        if (self && UserManager::sharedUserManager().isLoggedIn()) {
            BookshelfSyncManager::sharedInstance().checkRecentBoughtBooks();
        }
    });

    // The progress display is taken down here when no book is waiting to be opened; otherwise it
    // stays up for the opening.
    if (!bookToOpen_) {
        platform::ProgressHud::dismiss();
        // An empty shelf skips fetchDetailsInBackground, whose last step starts the search for
        // local documents, so the search is started from here. The pin is captured by value
        // because the screen's members must not be read off the main queue.
        if (allItems_.empty()) {
            platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
                ->async([self, pin = userPin_] { findLocalDocumentsOfUser(self, pin); });
        }
    }
}

void LocalBooksVC::fetchDetailsInBackground() {
    // The background fill works on copies; only the main queue hands their content over.
    Items originals = allItems_;
    Items copies;
    copies.reserve(originals.size());
    for (const Item& item : originals) {
        copies.push_back(std::make_shared<BookshelfItem>(*item));
    }
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
        ->async([self, originals = std::move(originals), copies = std::move(copies),
                 pin = userPin_]() mutable {
            database().fetchBookshelfDetialItems(copies, pin);
            platform::DispatchQueue::main()->async([self, originals = std::move(originals),
                                                    copies = std::move(copies)] {
                // The screen may have been closed while the database was read; the result is then
                // dropped.
                if (!self) {
                    return;
                }
                // Finds a copy by pointer and returns the shelf item at the same index: a folder
                // entry that is copies[7] becomes originals[7]. An object that is not among the
                // copies is returned unchanged.
                const auto original = [&](const Item& copy) {
                    const auto at = std::find(copies.begin(), copies.end(), copy);
                    return at == copies.end() ? copy : originals[std::size_t(at - copies.begin())];
                };
                for (std::size_t i = 0; i < originals.size(); ++i) {
                    const Item& item = originals[i];
                    // What the main queue has loaded in the meantime wins. Replacing it would give
                    // the item a second book object, apart from the one that cells or an open
                    // reader already use.
                    if (!item->book() && copies[i]->book()) {
                        item->setBook(copies[i]->book());
                    }
                    const auto& dir = copies[i]->dirObj();
                    if (!item->dirObj() && dir) {
                        // The folder was filled with copies, so its entries are swapped for the
                        // shelf's own items before it is attached. Otherwise later changes to a
                        // book would not show on the folder's cover.
                        if (dir->bookItems()) {
                            for (Item& entry : *dir->bookItems()) {
                                entry = original(entry);
                            }
                        }
                        item->setDirObj(dir);
                    }
                }
                // These two steps come last because they build on the items that have just
                // received their books.
                self->unzipEpubsInBackground();
                self->findLocalDocuments();
            });
        });
}

std::size_t LocalBooksVC::firstScreenGridCount() const {
    // Estimates how many grid cells the first screen needs. The result is 0 in list mode or
    // without a collection view, which makes both callers skip drawing covers ahead.
    if (!collectionView_ || !usingGridStyle()) {
        return 0;
    }
    // The grid's first screen: whole columns across, rows down to the bottom below the strip.
    const QSizeF cell = BookAtShelfGridCell::itemSize();
    const QSizeF view = collectionView_->bounds().size();
    const platform::EdgeInsets insets = isPad() ? kPadGridInsets : kPhoneGridInsets;
    const qreal spacing = isPad() ? kPadGridInteritemSpacing : 0;
    const qreal width = view.width() - insets.left - insets.right;
    const qreal height = view.height() - RecentReadingSectionView::itemSize().height() - insets.top;
    // A row of n cells has n - 1 gaps, so one gap is added to the width before dividing. With 720
    // points free, cells 100 wide and gaps of 20, 740 / 120 gives 6 columns, which take 700
    // points. At least one column is assumed, even in a very narrow view.
    const auto columns = std::max<qint64>(1, qint64((width + spacing) / (cell.width() + spacing)));
    // Rows are rounded up so that a row cut off at the bottom counts too: 500 points of height
    // with cells 150 high give 500 / 174, about 2.9, thus 3 rows. A view shorter than the strip
    // gives 0 rows instead of a negative count.
    const auto rows =
        std::max<qint64>(0, qint64(std::ceil(height / (cell.height() + kGridLineSpacing))));
    return std::size_t(columns * rows);
}

QStringList LocalBooksVC::generatedCoverTitles(const Items& items, std::size_t count,
                                               const std::function<void(const Item&)>& load,
                                               const std::function<QString(const Item&)>& name) {
    QStringList titles;
    // The count limits positions, not titles. Folders are skipped but still take up a cell, so
    // with a count of 9 and two folders among the first nine items at most seven titles come back.
    for (std::size_t i = 0; i < items.size() && i < count; ++i) {
        const Item& item = items[i];
        if (item->itemType() != BookshelfItem::TypeBook &&
            item->itemType() != BookshelfItem::TypeDocument) {
            continue;
        }
        // The item is loaded first because coverText is read from it next. An item that still has
        // no cover text gets a generated cover, and its name is the title to draw.
        load(item);
        if (BookShelfCellLook::coverText(*item).isEmpty()) {
            titles.push_back(name(item));
        }
    }
    return titles;
}

void LocalBooksVC::drawFirstScreenCoversAhead() {
    // Runs on the main queue once the lists are filled, and works on the shelf's own items, so the
    // books it loads are already there when the cells ask for them.
    const std::size_t shown = firstScreenGridCount();
    if (shown == 0) {
        return;
    }
    // Its cell loads each item all the same.
    const QStringList titles = generatedCoverTitles(
        shelfItems_, shown, [this](const Item& item) { loadItemObj(item); },
        [](const Item& item) { return item->displayName(); });
    coversAhead_.want(titles, BookAtShelfGridCell::coverSize());
}

void LocalBooksVC::guessFirstScreenCoversAhead() {
    // The grid size is read here, on the main queue, since the view must not be touched from the
    // background block. The block gets just the number and the pin.
    const std::size_t shown = firstScreenGridCount();
    if (shown == 0) {
        return;
    }
    // While the load waits, the grid's first items as the database holds them now are read on
    // a copy of their own and their covers queued; the load keeps the covers it shows too.
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)
        ->async([self, shown, pin = userPin_] {
            Items top;
            for (Item& item : database().bookshelfItemsWithUserPin(pin)) {
                // The same rule as for shelfItems_: entries inside folders have no cell of their
                // own and would shift the guess.
                if (item->dirID() == 0) {
                    top.push_back(std::move(item));
                }
            }
            QStringList titles = generatedCoverTitles(
                top, shown,
                [&](const Item& item) {
                    // The books are read straight from the database and not through loadItemObj,
                    // which uses members of the screen and belongs to the main queue.
                    if (item->itemType() == BookshelfItem::TypeBook) {
                        item->setBook(database().bookModelAtShelfWithBookID(item->itemID(), pin));
                        return;
                    }
                    Book book = database().docEbookAtShelfWithDocID(item->itemID(), pin);
                    // A PDF's cover may have to be drawn from its file to be known: it is left
                    // unloaded, and an item without its book gets no guess.
                    if (book && book->doc() && book->doc()->fileExt() != 1) {
                        item->setBook(std::move(book));
                    }
                },
                [](const Item& item) {
                    return item->book() ? item->displayNameUnstored() : QString();
                });
            // Drops the items that gave no guess. Qt treats a null and an empty string as equal,
            // so items with an empty name go as well.
            titles.removeAll(QString());
            platform::DispatchQueue::main()->async([self, titles] {
                // A guess that arrives after the load has started is dropped, because the load
                // asks for the covers of the real shelf itself.
                if (self && !self->hasSetupBooksData_ && !self->isSettingUpBooksData_) {
                    self->coversAhead_.want(titles, BookAtShelfGridCell::coverSize());
                }
            });
        });
}

// Called while a grid cell is filled. The title and size must be those the cover was asked for
// with, so the cell has to use coverSize and the same display name.
platform::Image LocalBooksVC::generatedCoverAhead(const QString& title, const QSizeF& size) {
    return coversAhead_.take(title, size);
}

void LocalBooksVC::reAssembleListModeData() {
    // Rebuilds allItemsInList_ from allItems_ for the chosen sort order. In grid mode nothing is
    // done, so callers that switch to the list must change the mode first.
    if (usingGridStyle()) {
        return;
    }
    Items books;
    // The list shows books and documents without their folders, so a book inside a folder has a
    // row here although the grid hides it.
    std::copy_if(allItems_.begin(), allItems_.end(), std::back_inserter(books),
                 [](const Item& item) {
                     return item->itemType() == BookshelfItem::TypeBook ||
                            item->itemType() == BookshelfItem::TypeDocument;
                 });
    // The order comes from the stored menu choice. If it is neither of the two sort titles,
    // allItemsInList_ keeps its former content.
    const QString menu = BookShelfDisplayMode::qv_shelf_selectedMenu();
    if (menu == text(BookShelfDisplayMode::kNameSortMode)) {
        // An item whose name was never stored takes it from its book, which the background
        // fill may not have brought yet; the sort would otherwise fix an empty name on it.
        for (const Item& item : books) {
            if (item->storedDisplayName().isNull()) {
                loadItemObj(item);
            }
        }
        allItemsInList_ = ChineseSort::sortByPinyinWithBookshelfItems(books);
    } else if (menu == text(BookShelfDisplayMode::kTimeSortMode)) {
        // Newest first; books never opened go last.
        std::stable_sort(books.begin(), books.end(), [](const Item& a, const Item& b) {
            // If b was never opened, a goes first just when a has a valid time; two unopened books
            // are equal and the stable sort keeps their shelf order. Testing validity first keeps
            // invalid times out of the comparison, which needs a consistent order.
            if (!b->accessTime().isValid()) {
                return a->accessTime().isValid();
            }
            return a->accessTime().isValid() && a->accessTime() > b->accessTime();
        });
        allItemsInList_ = std::move(books);
    }
}

void LocalBooksVC::loadItemObj(const Item& item) {
    // Reads the book or folder behind an item when it is first needed. What is already there is
    // kept, so repeated calls cost no further book reads. It searches allItems_ and changes shared
    // items, so it belongs to the main queue.
    if (!item) {
        return;
    }
    switch (item->itemType()) {
    case BookshelfItem::TypeBook:
        if (!item->book()) {
            item->setBook(database().bookModelAtShelfWithBookID(item->itemID(), userPin_));
        }
        break;
    case BookshelfItem::TypeDocument:
        if (!item->book()) {
            item->setBook(database().docEbookAtShelfWithDocID(item->itemID(), userPin_));
        }
        break;
    case BookshelfItem::TypeDirectory: {
        if (!item->dirObj()) {
            item->setDirObj(database().dirWithID(quint64(item->itemID())));
        }
        const auto& dir = item->dirObj();
        if (!dir) {
            break;
        }
        const std::size_t loaded = dir->bookItems() ? dir->bookItems()->size() : 0;
        // A folder's cover needs up to four entries. With 2 of 6 loaded the list is rebuilt from
        // allItems_ and gets four; with 4 loaded, or with all 3 of a three-book folder, it is left
        // as it is.
        if (loaded <= 3 && loaded < dir->bookItemsCount()) {
            BookshelfDirItem::Items cover;
            for (const Item& candidate : allItems_) {
                if (cover.size() >= kDirCoverItems) {
                    break;
                }
                // Entries are taken in shelf order and are the shelf's own objects. Folders and
                // the add-book tile are left out, so the recursion below goes one level deep and
                // ends.
                if (candidate->itemType() != BookshelfItem::TypeDirectory &&
                    candidate->itemType() != BookshelfItem::TypeAddBook &&
                    candidate->dirID() == dir->dbID()) {
                    cover.push_back(candidate);
                }
            }
            dir->setBookItems(std::move(cover));
        }
        if (dir->bookItems()) {
            const auto& cover = *dir->bookItems();
            // At most four entries are loaded even if the folder holds its full list, for example
            // after a select-all, because the cover shows no more.
            for (std::size_t i = 0; i < cover.size() && i < kDirCoverItems; ++i) {
                loadItemObj(cover[i]);
            }
        }
        break;
    }
    default:
        break;
    }
}

void LocalBooksVC::findLocalDocuments() {
    findLocalDocumentsOfUser(this, userPin_);
}

void LocalBooksVC::findLocalDocumentsOfUser(QPointer<LocalBooksVC> screen, const QString& userPin) {
    // Static, so that it can run on a background queue: the database is read on the calling
    // thread, and the guarded pointer is tested and used on the main queue alone. No documents
    // means no reload.
    Books books = database().findAllReadDocuments(userPin);
    if (books.empty()) {
        return;
    }
    platform::DispatchQueue::main()->async([screen, books = std::move(books)] {
        if (screen) {
            screen->addBooksToShelf(books);
        }
    });
}

// Merges books from the store or from local files into the shelf, updating the database and the
// lists together. It changes the lists in place and reloads the view, so it must run on the main
// queue. Null entries in the batch are skipped.
void LocalBooksVC::addBooksToShelf(const Books& books) {
    if (books.empty()) {
        return;
    }
    for (const Book& book : books) {
        if (!book) {
            continue;
        }
        // The book has one general borrow end time; it is copied to the field that belongs to the
        // kind of loan, before the book is stored or attached to an item.
        if (book->bookSource() == BookModel::SourceStoreBorrow) {
            book->setStoreBorrowEndTime(book->borrowEndTime());
        } else if (book->bookSource() == BookModel::SourceBuyBorrow) {
            book->setBuyBorrowEndTime(book->borrowEndTime());
        }
        // A temporary item made from the book serves as the key for the value comparison. Since
        // new items go into allItems_ at once, a second copy of a book in the same batch is found
        // there and not inserted again.
        const Item key = BookshelfItem::initWithBookModel(*book);
        const auto onShelf = std::find_if(allItems_.begin(), allItems_.end(),
                                          [&](const Item& item) { return *item == *key; });
        if (onShelf == allItems_.end()) {
            // For bought and gift books the book record is saved as well as the shelf entry; for
            // other sources just the shelf entry is added here.
            if (book->bookSource() == BookModel::SourceBought ||
                book->bookSource() == BookModel::SourceGift) {
                database().saveBook(book, false);
            }
            database().addBookshelfItem(*key, book->userPin());
            // The entry is read back because the stored one carries the sequence that decides its
            // place. If it cannot be read back, the book is left out of the lists.
            const Item stored = database().bookshelfItemWithBookModel(*book);
            if (!stored) {
                continue;
            }
            stored->setBook(book);
            // The two positions are worked out separately: allItems_ also holds what is inside
            // folders, so the same sequence can be index 8 there and index 3 in shelfItems_.
            const qint64 inAll = indexToInsertEbookToShelfInList(allItems_, stored->sequence());
            const qint64 inShelf = indexToInsertEbookToShelfInList(shelfItems_, stored->sequence());
            allItems_.insert(allItems_.begin() + inAll, stored);
            shelfItems_.insert(shelfItems_.begin() + inShelf, stored);
            if (book->doc()) {
                addDocumentItemToUpzip(stored);
            }
            continue;
        }
        const Item& item = *onShelf;
        // The source of the copy on the shelf is needed for the comparison, and its book may not
        // have been loaded yet.
        loadItemObj(item);
        const Book stored = item->book();
        // The same book from the same source needs no change. An item whose book cannot be loaded
        // is left alone too.
        if (!stored || stored->bookSource() == book->bookSource()) {
            continue;
        }
        if (stored->bookSource() == BookModel::SourceTrial) {
            // The bought copy replaces the trial's files.
            cancelDownloadAndDeleteLocalDatas(stored);
            // The old files and records go before the new book is saved, because both copies share
            // the book ID and deleting afterwards would take the new record with them.
            database().deleteEElocalWithBookId(stored->bookID());
            database().deleteLocalBook(*stored, userPin_);
            database().saveBook(book, true);
            item->setBook(book);
        } else if (book->bookSource() == BookModel::SourceBought) {
            database().updateBookSource(BookModel::SourceBought, book->bookID(), userPin_);
            stored->setBookSource(BookModel::SourceBought);
        } else if (book->bookSource() == BookModel::SourceGift) {
            database().updateBookSource(BookModel::SourceGift, book->bookID(), userPin_);
            stored->setBookSource(BookModel::SourceGift);
            BookshelfSyncManager::sharedInstance().ensureGiftMessageOfBook(book->bookID());
        }
    }
    // allItemsInList_ is a separate sorted list and does not pick up the insertions above by
    // itself, so it is rebuilt before the view reloads.
    if (isListSort(BookShelfDisplayMode::qv_shelf_selectedMenu())) {
        reAssembleListModeData();
    }
    reloadShelfView();
    // The whole batch is reported, including books that were on the shelf already.
    BookshelfSyncManager::sharedInstance().markBooksAddedToBookshelf(books);
}

void LocalBooksVC::setupRecentReadingBook() {
    // The record is deleted as soon as it is read, so a book left open is offered for reopening
    // once. This happens even if another book is already waiting in bookToOpen_, which then keeps
    // its place.
    const QVariantMap record = database().currentReadingDict();
    database().deleteCurrentReading();
    if (record.isEmpty() || bookToOpen_) {
        return;
    }
    const qint64 ebookID = record.value(text(kCurrentReadingEbookID)).toLongLong();
    // An ebook ID below 1 means the record may name a document instead. If both IDs are below 1
    // there is nothing to reopen.
    if (ebookID < 1) {
        const qint64 docID = record.value(text(kCurrentReadingDocID)).toLongLong();
        if (docID < 1) {
            return;
        }
        bookToOpen_ = BookModel::initWithDocument(database().documentWithDocID(docID, userPin_));
        return;
    }
    // The shelf's own book object is preferred. On the first appearance the lists are still empty,
    // so the book is read from the database instead.
    const qint64 found = idxOfEbookWithID(ebookID, allItems_);
    if (found != kNotFound) {
        bookToOpen_ = allItems_[std::size_t(found)]->book();
        return;
    }
    if (Book book = database().bookModelAtShelfWithBookID(ebookID, userPin_)) {
        // A book read directly gets its reading progress set separately, so that it opens where
        // the reader stopped.
        book->setProgress(database().progressInfoWithEbookID(ebookID, userPin_));
        bookToOpen_ = std::move(book);
    }
}

void LocalBooksVC::updateCellWithBookID(qint64 bookID, qint64 documentID) {
    // A book ID of 1 or more selects the ebook search; with a lower one the document ID counts.
    // Callers with a document therefore pass 0 or a negative book ID.
    const auto find = [&](const Items& items) {
        return bookID >= 1 ? idxOfEbookWithID(bookID, items)
                           : idxOfDocumentWithID(documentID, items);
    };
    if (find(allItems_) == kNotFound) {
        return;
    }
    const Items& shown = bookShelfItems();
    const qint64 row = find(shown);
    // An entry inside a folder is in allItems_ but has no row of its own in the grid, so there is
    // no cell to refresh.
    if (row == kNotFound || !collectionView_) {
        return;
    }
    const platform::IndexPath path(1, int(row));
    // A cell on screen is updated in place, which is cheaper than a reload and keeps the cell
    // during frequent progress changes. If there is no such cell, the row is reloaded instead.
    if (auto* cell = dynamic_cast<BookShelfCell*>(collectionView_->cellForItem(path))) {
        cell->updateLoadingView(shown[std::size_t(row)]);
    } else {
        collectionView_->reloadItems({path});
    }
}

void LocalBooksVC::onDidRenameDirName(const platform::Notification& notification) {
    const quint64 dirID = notification.userInfo.value(text(kRenamedDirID)).toULongLong();
    if (dirID == 0) {
        return;
    }
    // Folders appear in shelfItems_ and not in the sorted list, so the search runs there. A
    // missing or zero ID ends the method above.
    const qint64 found = idxOfDirectoryWithID(dirID, shelfItems_);
    if (found == kNotFound) {
        return;
    }
    const QString name = notification.userInfo.value(text(kRenamedDirName)).toString();
    const Item& item = shelfItems_[std::size_t(found)];
    // The name is held twice, by the item and by its folder object if loaded, and both must change
    // or the two would disagree.
    item->setDisplayName(name);
    if (item->dirObj()) {
        item->dirObj()->setDirName(name);
    }
    // The index belongs to shelfItems_, so it is a valid row in the grid alone. The sorted list
    // shows no folders and needs no refresh.
    if (collectionView_ && usingGridStyle()) {
        collectionView_->reloadItems({platform::IndexPath(1, int(found))});
    }
}

void LocalBooksVC::onShouldForceFreshLoalDocs(const platform::Notification& /*notification*/) {
    findLocalDocuments();
}

void LocalBooksVC::reloadShelfView() {
    if (collectionView_) {
        collectionView_->reloadData();
    }
}

void LocalBooksVC::reloadCollectionView() {
    // Builds the collection view, replacing an existing one. The old view is deleted later, once
    // control is back in the event loop, since a callback of that view may still be running.
    if (collectionView_) {
        collectionView_->removeFromSuperview();
        collectionView_->deleteLater();
    }
    // Dragging reorders and folds the grid; the shelf answers the layout's questions.
    auto* layout = new WQReorderableCollectionViewFlowLayout();
    // A general default; minimumInteritemSpacingForSection gives the value for each section.
    layout->setMinimumInteritemSpacing(0);
    collectionViewFlowLayout_ = layout;

    const QRectF bounds = view()->bounds();
    auto* shelf =
        new platform::CollectionView(QRectF(0, 0, bounds.width(), bounds.height()), layout);
    shelf->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    shelf->setBackgroundColor(Qt::transparent);
    shelf->registerCellClass<BookAtShelfGridCell>(BookAtShelfGridCell::cellIndentifier());
    shelf->registerCellClass<BookAtShelfListCell>(BookAtShelfListCell::cellIndentifier());
    shelf->registerCellClass<platform::CollectionViewCell>(text(kBlankCellIdentifier));
    // The strip is the header of section 0 and the empty-state view the footer of section 1. The
    // identifiers must match those in viewForSupplementaryElement.
    shelf->registerSupplementaryClass(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionHeader),
        RecentReadingSectionView::reuseIdentifier(), [] { return new RecentReadingSectionView(); });
    shelf->registerSupplementaryClass(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
        QString::fromLatin1(BookShelfEmptyStateSectionView::kReuseIdentifier),
        [] { return new BookShelfEmptyStateSectionView(); });
    // The views are registered before the collection asks for any.
    shelf->setDelegate(this);
    shelf->setDataSource(this);
    collectionView_ = shelf;
    view()->addSubview(shelf);
}

void LocalBooksVC::cancelCurrentRequest() {
    // The request is tested before the base class cancels it. While a book is being opened the
    // progress display belongs to that opening and stays up.
    if (request() && request()->isRunning() && !isOpeningBook_) {
        platform::ProgressHud::dismiss();
    }
    WithRXRequestViewController::cancelCurrentRequest();
    // This also drops a shelf load that is still waiting. As hasSetupBooksData_ is then still
    // false, the next viewDidAppear schedules it again.
    platform::DelayedCalls::cancelAll(this);
}

void LocalBooksVC::_setupNavigationItemInEditting() {
    // Inside a container the parent's navigation bar is the one in use, so the buttons and the
    // title go there; without a parent the screen's own item is taken.
    platform::ViewController* parent = parentViewController();
    platform::NavigationItem* item = parent ? parent->navigationItem() : navigationItem();
    item->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onEditDonePressed(); },
        text(kEditDone), QString()));
    // Kept between edit sessions, so the button is created on the first one and reused afterwards,
    // as are the delete and move buttons below.
    if (!selectAllItem_) {
        selectAllItem_ = new NaviBarItem(
            this,
            [this](platform::Control* sender, platform::Event*) {
                onSelectAllPressed(qobject_cast<platform::Button*>(sender));
            },
            text(kSelectAllTitle), QString());
    }
    // On the pad, deleting and moving sit in the bar next to select-all; on other devices the bar
    // has just select-all.
    if (isPad()) {
        if (!delItem_) {
            delItem_ = new NaviBarItem(
                this,
                [this](platform::Control* sender, platform::Event*) {
                    onTapDeleteBooksInEdit(qobject_cast<platform::Button*>(sender));
                },
                text(kEditDelete), QString());
        }
        if (!moveItem_) {
            moveItem_ = new NaviBarItem(
                this,
                [this](platform::Control* sender, platform::Event*) {
                    onTapMoveBooksToDirectoryBtn(qobject_cast<platform::Button*>(sender));
                },
                text(kEditMove), QString());
        }
        item->setLeftBarButtonItems({delItem_, platform::BarButtonItem::fixedSpace(kEditItemSpace),
                                     moveItem_, platform::BarButtonItem::fixedSpace(kEditItemSpace),
                                     selectAllItem_});
    } else {
        item->setLeftBarButtonItems({selectAllItem_});
    }
    item->setTitle(text(kEditTitle));
    if (parent) {
        parent->setTitle(text(kEditTitle));
    }
}

// ---- Menu commands ----

void LocalBooksVC::onCoverModePressed() {
    // The grid reads shelfItems_, which is maintained in both modes, so a reload is enough and
    // nothing has to be sorted.
    gridModeSelected_ = true;
    reloadShelfView();
}

void LocalBooksVC::onNameSortModePressed() {
    // The mode must change before the rebuild, because reAssembleListModeData returns at once in
    // grid mode. The reload comes last, when the rows are in their new order.
    gridModeSelected_ = false;
    reAssembleListModeData();
    reloadShelfView();
}

void LocalBooksVC::onTimeSortModePressed() {
    // Both commands do the same work, since the sort order is not passed here but read from the
    // stored menu choice. That choice must be saved before the command arrives.
    onNameSortModePressed();
}

void LocalBooksVC::onSearchPressed() {
    // The page searches its own copy, every entry with its book or folder loaded.
    Items items = allItems_;
    for (const Item& item : items) {
        loadItemObj(item);
    }
    auto page = std::make_unique<LocalShelfSearchVC>(std::move(items));
    page->setDelegate(this);
    if (topTabBarNaviVC_) {
        // Ownership is released to the slide just when there is a controller to show the page;
        // otherwise the page is deleted at the end of the method.
        RXRightSlide::revealSlideVC(*topTabBarNaviVC_, page.release());
    }
}

void LocalBooksVC::onWiFiUploadPressed() {
    // The upload service is reached over the local network, so without Wi-Fi the user gets a
    // message and no page is made.
    if (!NetworkUtil::IsEnableWIFI()) {
        RXExtention::dismissWithError(text(kNoWifiForUpload));
        return;
    }
    platform::ViewController* page =
        WifiUploadPageMaker::shared().initWithStartServerIsFont(false, this);
    if (!page) {
        return;
    }
    auto* navigation = new NKNavigationController(page);
    navigation->setModalPresentationStyle(
        platform::DeviceProfile::current().isPad()
            ? platform::ViewController::ModalPresentationStyle::FormSheet
            : platform::ViewController::ModalPresentationStyle::Custom);
    platform::ViewController* container = tabContainer();
    // The page is presented from the topmost screen above the tab container, or above this screen
    // if there is no container, because a screen that already presents another cannot present a
    // second one.
    if (platform::ViewController* host =
            MainTab::topPresentedFrom(container != nullptr ? container : this)) {
        host->presentViewController(navigation, true);
    } else {
        // With no host nothing has taken over the navigation controller, so it is deleted here.
        delete navigation;
    }
}

void LocalBooksVC::onPeopleReadingPressed() {
    // Tested before the page is created, so that no page is left without an owner.
    if (!topTabBarNaviVC_) {
        return;
    }
    auto* page = new UserAreReadingVC(QString::fromLatin1(UserAreReadingVC::kRecentBooksPath));
    RXRightSlide::revealSlideVC(*topTabBarNaviVC_, page);
}

void LocalBooksVC::onEditPressed() {
    setIsEditing(true);
}

void LocalBooksVC::onEditDonePressed() {
    setIsEditing(false);
}

void LocalBooksVC::onSelectAllPressed(platform::Button* /*sender*/) {
    // Acts as a switch: if everything is selected, the folder selections are cleared and the
    // section is reloaded; otherwise the loop below selects the whole shelf.
    if (isAllSelected_) {
        dirSelectedItems_.clear();
        if (collectionView_) {
            collectionView_->reloadSections({1});
        }
    } else if (collectionView_) {
        std::vector<platform::IndexPath> folders;
        for (std::size_t i = 0; i < shelfItems_.size(); ++i) {
            const Item& item = shelfItems_[i];
            const platform::IndexPath path(1, int(i));
            // A loose book is selected as a cell. A folder is instead recorded through its
            // contents in dirSelectedItems_, and its cell shows how many are chosen.
            if (item->itemType() != BookshelfItem::TypeDirectory) {
                collectionView_->selectItem(path, false,
                                            platform::CollectionView::ScrollPositionNone);
                continue;
            }
            loadItemObj(item);
            // The folder's full contents are read, not just the entries loaded for its cover. The
            // folder object and the selection then hold the same item objects.
            Items inside = database().bookshelfItemsUnderDir(quint64(item->itemID()), 0, userPin_);
            if (item->dirObj()) {
                item->dirObj()->setBookItems(inside);
            }
            dirSelectedItems_[quint64(item->itemID())] = std::move(inside);
            folders.push_back(path);
        }
        // The folder cells are reloaded in one go after the loop, when all the counts they show
        // have been recorded.
        if (!folders.empty()) {
            collectionView_->reloadItems(folders);
        }
    }
    refreshBatchDelView();
}

// ---- Collection view ----

int LocalBooksVC::numberOfSections(platform::CollectionView* /*collectionView*/) {
    // Section 0 has no items and exists for the strip in its header; section 1 holds the shelf.
    return 2;
}

int LocalBooksVC::numberOfItems(platform::CollectionView* /*collectionView*/, int section) {
    if (section != 1) {
        return 0;
    }
    // In grid mode, outside editing, one row more than there are items is reported for the
    // add-book tile: 12 items give 13 rows, and row 12 is the tile. An empty grid thus still has
    // one cell.
    const bool showsTile = gridModeSelected_ && !isEditing_;
    return int(bookShelfItems().size()) + (showsTile ? 1 : 0);
}

platform::CollectionViewCell* LocalBooksVC::cellForItem(platform::CollectionView* collectionView,
                                                        const platform::IndexPath& indexPath) {
    if (indexPath.section() != 1) {
        return collectionView->dequeueReusableCell(text(kBlankCellIdentifier), indexPath);
    }
    const QString identifier = usingGridStyle() ? BookAtShelfGridCell::cellIndentifier()
                                                : BookAtShelfListCell::cellIndentifier();
    platform::CollectionViewCell* cell = collectionView->dequeueReusableCell(identifier, indexPath);
    auto* shelfCell = dynamic_cast<BookShelfCell*>(cell);
    if (!shelfCell) {
        return cell;
    }
    const Items& items = bookShelfItems();
    // A row past the end of the list is the add-book tile that numberOfItems added. loadItemObj
    // does nothing for its type, so the calls below need no special case.
    const Item& item = std::size_t(indexPath.row()) < items.size()
                           ? items[std::size_t(indexPath.row())]
                           : addBookActionItem_;
    shelfCell->setCellDelegate(this);
    shelfCell->setIsEditing(isEditing_);
    loadItemObj(item);
    shelfCell->updateView(item);
    shelfCell->updateLoadingView(item);
    if (isEditing_) {
        // Cells are reused, so the count and the selected state are set on each pass; a cell would
        // otherwise keep those of the item it showed before. A folder with no recorded selection
        // shows 0.
        quint64 selectedInside = 0;
        if (item->itemType() == BookshelfItem::TypeDirectory) {
            const auto found = dirSelectedItems_.find(quint64(item->itemID()));
            selectedInside = found == dirSelectedItems_.end() ? 0 : found->second.size();
        }
        shelfCell->setDirSelectedItemsCount(selectedInside);
        const auto selected = collectionView->indexPathsForSelectedItems();
        cell->setSelected(std::find(selected.begin(), selected.end(), indexPath) != selected.end());
    } else {
        cell->setSelected(false);
    }
    if (!usingGridStyle()) {
        if (isPad()) {
            // The pad's list has two columns, so rows 0, 2 and 4 start a line and an odd row such
            // as 3 is the second cell of its line.
            shelfCell->adjustLayoutOnLeftSide(indexPath.row() % 2 == 1);
        }
        if (auto* swipable = qobject_cast<QPZSwipableCollectionViewCell*>(cell)) {
            swipable->setQpz_delegate(this);
        }
    }
    return cell;
}

platform::CollectionReusableView*
LocalBooksVC::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                          const QString& kind,
                                          const platform::IndexPath& indexPath) {
    if (kind == QLatin1String(platform::FlowLayout::kElementKindSectionHeader)) {
        if (indexPath.section() != 0) {
            return nullptr;
        }
        auto* header = qobject_cast<RecentReadingSectionView*>(
            collectionView->dequeueReusableSupplementaryView(
                kind, RecentReadingSectionView::reuseIdentifier(), indexPath));
        if (!header) {
            return nullptr;
        }
        if (!header->delegate()) {
            header->setDelegate(this);
        }
        // The items are loaded before the strip is filled, as it shows their books. Most of them
        // are also in allItems_, so a book loaded here is ready for its shelf cell.
        for (const Item& item : recentBooks_) {
            loadItemObj(item);
        }
        header->reloadData(recentBooks_);
        recentSectionView_ = header;
        return header;
    }
    if (kind == QLatin1String(platform::FlowLayout::kElementKindSectionFooter) &&
        indexPath.section() == 1 && showsEmptyFooter()) {
        auto* footer = qobject_cast<BookShelfEmptyStateSectionView*>(
            collectionView->dequeueReusableSupplementaryView(
                kind, QString::fromLatin1(BookShelfEmptyStateSectionView::kReuseIdentifier),
                indexPath));
        // Adding the same action again keeps one, however often the footer is reused.
        if (platform::Button* button = footer ? footer->actionBtn() : nullptr) {
            button->addTarget(this, &LocalBooksVC::onTapGoBookStore,
                              platform::Control::TouchUpInside);
        }
        return footer;
    }
    return nullptr;
}

bool LocalBooksVC::showsEmptyFooter() const {
    // The load must be complete, or the empty-state view would appear for a moment while the books
    // are still being read. The grid needs no footer, because it has the add-book tile.
    return !usingGridStyle() && !isEditing_ && hasSetupBooksData_ && allItemsInList_.empty();
}

std::optional<QSizeF> LocalBooksVC::sizeForItem(platform::CollectionView* collectionView,
                                                platform::CollectionViewLayout* /*layout*/,
                                                const platform::IndexPath& indexPath) {
    if (indexPath.section() != 1) {
        return QSizeF();
    }
    if (usingGridStyle()) {
        return BookAtShelfGridCell::itemSize();
    }
    // Two list cells share the width on the pad: a view 768 wide gives cells of 384. On other
    // devices a cell takes the full width. The height is fixed.
    const qreal columns = isPad() ? 2 : 1;
    return QSizeF(collectionView->bounds().width() / columns,
                  BookAtShelfListCell::itemSize().height());
}

std::optional<platform::EdgeInsets>
LocalBooksVC::insetForSection(platform::CollectionView* /*collectionView*/,
                              platform::CollectionViewLayout* /*layout*/, int section) {
    if (section != 1 || !usingGridStyle()) {
        return platform::EdgeInsets{};
    }
    return isPad() ? kPadGridInsets : kPhoneGridInsets;
}

std::optional<qreal>
LocalBooksVC::minimumLineSpacingForSection(platform::CollectionView* /*collectionView*/,
                                           platform::CollectionViewLayout* /*layout*/,
                                           int section) {
    return section == 1 && usingGridStyle() ? kGridLineSpacing : 0;
}

std::optional<qreal>
LocalBooksVC::minimumInteritemSpacingForSection(platform::CollectionView* /*collectionView*/,
                                                platform::CollectionViewLayout* /*layout*/,
                                                int section) {
    return section == 1 && usingGridStyle() && isPad() ? kPadGridInteritemSpacing : 0;
}

std::optional<QSizeF>
LocalBooksVC::referenceSizeForHeader(platform::CollectionView* collectionView,
                                     platform::CollectionViewLayout* /*layout*/, int section) {
    if (section != 0) {
        return QSizeF();
    }
    // The strip keeps its height even with no recent items, and firstScreenGridCount relies on it
    // when it subtracts that height.
    return QSizeF(collectionView->frame().width(), RecentReadingSectionView::itemSize().height());
}

std::optional<QSizeF>
LocalBooksVC::referenceSizeForFooter(platform::CollectionView* collectionView,
                                     platform::CollectionViewLayout* /*layout*/, int section) {
    // The same test as in viewForSupplementaryElement, so a footer gets room exactly when a view
    // is supplied for it. Its height is what the strip leaves free, so the message fills the rest
    // of the screen.
    if (section != 1 || !showsEmptyFooter()) {
        return QSizeF();
    }
    return QSizeF(collectionView->bounds().width(),
                  view()->bounds().height() - RecentReadingSectionView::itemSize().height());
}

// ---- Life cycle ----

void LocalBooksVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    // The collection view is created before the observers are added, so a handler that refreshes
    // cells finds it in place.
    reloadCollectionView();
    downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
    downloadMsgHandler_->setDelegate(this);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Binds a notification name to a member function. The closure holds a plain pointer to the
    // screen, and the last argument registers the screen as the observer, by which the destructor
    // removes them all.
    const auto observe = [&](const char* name,
                             void (LocalBooksVC::*handler)(const platform::Notification&)) {
        center.addObserver(
            QString::fromUtf8(name), nullptr,
            [this, handler](const platform::Notification& note) { (this->*handler)(note); }, this);
    };
    // The start and the failure of an unzip share one handler, while the end and the first chapter
    // have their own.
    observe(EpubUnZipperManager::kDidStartUnzipNotification,
            &LocalBooksVC::onEpubUnzippedStatusChanged);
    observe(EpubUnZipperManager::kFailedUnzipNotification,
            &LocalBooksVC::onEpubUnzippedStatusChanged);
    observe(EpubUnZipperManager::kDidUnzipNotification, &LocalBooksVC::onEndToUnzipEpub);
    observe(EpubUnZipperManager::kDidUnzipFirstChapterNotification,
            &LocalBooksVC::onFirstChapterUnzipped);
    observe(QVMsgUserLoginSuccess, &LocalBooksVC::onDidLogin);
    observe(RXDBManager::kDidRenameShelfDirectoryNameNotification,
            &LocalBooksVC::onDidRenameDirName);
    observe(kForceFreshLocalDocsNotification, &LocalBooksVC::onShouldForceFreshLoalDocs);
    observe(kDeleteWithBookModelNotification, &LocalBooksVC::deleteBookModelFromNotification);
    observe(RXDBManager::kUpdateBookSourceSuccessNotification,
            &LocalBooksVC::OnDidUpdateBookSource);
    observe(BookshelfSyncManager::kBookFilesHasUpdatesNotification,
            &LocalBooksVC::onBookFilesHasUpdates);
    observe(BookshelfSyncManager::kUserHasRecentBoughtBooksNotification,
            &LocalBooksVC::onUserHasRecentBoughtBooks);
}

void LocalBooksVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    // Must come before the load: setupBooksData looks at bookToOpen_ to decide whether to open a
    // book and whether to take down the progress display.
    setupRecentReadingBook();
    // The screen appears again after each visit to a page above it; the preparation and the load
    // are needed just until the first load is complete.
    if (!hasSetupBooksData_) {
        if (usingGridStyle()) {
            // The grid's placeholder covers are drawn on the cover thread; it gets ready for
            // them while the load waits and begins on the covers the load will likely ask for.
            GeneratedCoversAhead::prepare(BookAtShelfGridCell::coverSize());
            guessFirstScreenCoversAhead();
        }
        // The fonts of the cells and of the strip are loaded meanwhile too, once the screen
        // is up: the first frame of the loaded shelf would load them otherwise.
        std::vector<QFont> fonts =
            usingGridStyle() ? BookAtShelfGridCell::textFonts() : BookAtShelfListCell::textFonts();
        for (const QFont& font : RecentReadingBookCover::textFonts()) {
            fonts.push_back(font);
        }
        // Posted to the main queue and not called directly, so that this method returns before the
        // fonts are loaded.
        platform::DispatchQueue::main()->async(
            [fonts = std::move(fonts)] { BookShelfCellLook::loadFonts(fonts); });
        const QString key = QString::fromLatin1(kSetupBooksDataCall);
        // If the screen appears twice within the delay, the first call is replaced and a single
        // load remains, counted from the latest appearance.
        platform::DelayedCalls::cancel(this, key);
        platform::DelayedCalls::perform(this, key, kLoadDelayMs, [this] { setupBooksData(); });
    }
}

void LocalBooksVC::viewWillDisappear(bool animated) {
    WithRXRequestViewController::viewWillDisappear(animated);
    if (currentDirVC_) {
        // willDismissDirDetailView may clear currentDirVC_ or delete the folder page, so a guarded
        // copy is taken and tested again before the page is dismissed without animation.
        const QPointer<ShelfDirectoryVC> folder = currentDirVC_;
        willDismissDirDetailView(folder);
        if (folder) {
            folder->dismissAnimated(false);
        }
    }
    // The batch bar is hidden and not removed, and isEditing_ stays set, so the edit session
    // itself is not ended by leaving the screen.
    if (isEditing_ && batchDelView_) {
        batchDelView_->setHidden(true);
    }
}
