/*
 * Turns taps on the shelf, the recent books, the search results and the folder view into an open
 * book, a download or an open folder. Shelf taps reach didSelectBookItem, which starts or cancels
 * a download while the file is not ready and otherwise calls _openBookToRead. That step drops a
 * request for the book already on screen, has earlier errors checked and ends in
 * _reallyStartToOpenBook. fromType_ has to be set before _openBookToRead, because the last step
 * uses it to decide whether an open folder is closed. isOpeningBook_ keeps a second request out
 * meanwhile.
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/CollectionView.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

// The selection step waits for the tap's highlight.
constexpr qint64 kSelectionDelayMs = 120;
// The detail page waits for the reading screen to start closing.
constexpr qint64 kDetailDelayMs = 100;

constexpr char kUnzipErrorMessage[] = "图书文件解压出错，无法打开阅读。";
constexpr char kCannotOpenTitle[] = "无法打开";
// %1 is filled with the book's openErrorDescription.
constexpr char kRedownloadQuestion[] = "图书文件%1,是否重新下载？";
constexpr char kCancel[] = "取消";
constexpr char kConfirm[] = "确定";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// 0 stands for a book without a document.
qint64 documentIDOf(const BookModel& book) {
    return book.doc() ? book.doc()->documentID() : 0;
}

// The reading screen is showing.
bool isOnScreen(BaseReadBookVC* reader) {
    // isViewLoaded is asked before view(), so a reader without a loaded view simply counts as not
    // showing.
    return reader && reader->isViewLoaded() && reader->view()->window();
}

} // namespace

bool LocalBooksVC::shouldSelectItem(platform::CollectionView* collectionView,
                                    const platform::IndexPath& indexPath) {
    // A tap on a cell whose basement view is showing closes that view and selects nothing.
    auto* cell =
        qobject_cast<QPZSwipableCollectionViewCell*>(collectionView->cellForItem(indexPath));
    if (cell && cell->qpz_isShowingBasementView()) {
        cell->qpz_needCloseBasement(platform::Notification{});
        return false;
    }
    return true;
}

void LocalBooksVC::didSelectItem(platform::CollectionView* /*collectionView*/,
                                 const platform::IndexPath& indexPath) {
    // The screen may be gone when the delay ends, so the block holds a QPointer and tests it
    // before use.
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::after(kSelectionDelayMs, platform::DispatchQueue::main(),
                                   [self, indexPath] {
                                       if (!self || !self->collectionView_) {
                                           return;
                                       }
                                       self->selectItemAfterTap(indexPath);
                                       // Tested again, since the selection step has run in
                                       // between. Outside edit mode the tap leaves no lasting
                                       // selection.
                                       if (self && self->collectionView_ && !self->isEditing_) {
                                           self->collectionView_->deselectItem(indexPath, true);
                                       }
                                   });
}

void LocalBooksVC::selectItemAfterTap(const platform::IndexPath& indexPath) {
    if (indexPath.section() != 1) {
        return;
    }
    const auto row = std::size_t(indexPath.row());
    // In edit mode a tap on a book just changes the selection, so refreshing the batch delete view
    // is enough.
    if (isEditing_) {
        // Folders open as the folder view; they are never left selected.
        if (row < shelfItems_.size() &&
            shelfItems_[row]->itemType() == BookshelfItem::TypeDirectory) {
            didSelectDirItem(shelfItems_[row], indexPath);
            if (collectionView_) {
                collectionView_->deselectItem(indexPath, true);
            }
        }
        refreshBatchDelView();
        return;
    }
    const Items& items = bookShelfItems();
    // The entry after the last shown item is the add-book one: with 5 items, row 5 lands here.
    if (row >= items.size()) {
        onAddBookPressed();
        return;
    }
    // A copy of the pointer, so the item stays alive if the lists change while it is being opened.
    const Item item = items[row];
    if (item->itemType() == BookshelfItem::TypeBook ||
        item->itemType() == BookshelfItem::TypeDocument) {
        loadItemObj(item);
        didSelectBookItem(item->book(), &indexPath);
    } else if (item->itemType() == BookshelfItem::TypeDirectory) {
        didSelectDirItem(item, indexPath);
    }
}

void LocalBooksVC::didDeselectItem(platform::CollectionView* /*collectionView*/,
                                   const platform::IndexPath& /*indexPath*/) {
    if (isEditing_) {
        refreshBatchDelView();
    }
}

void LocalBooksVC::didSelectBookItem(const Book& book, const platform::IndexPath* indexPath) {
    if (!book) {
        return;
    }
    const int state = book->downloadState();
    // A document with no download state goes straight to opening, while a store book in the same
    // state starts a download. A book already unpacked opens whatever its state.
    const bool neverDownloadedDocument = book->doc() && state == DownloadAssistant::StateNone;
    if (state != DownloadAssistant::StateFinished && !book->hasUnZipped() &&
        !neverDownloadedDocument) {
        // The tap works as a switch: an idle, paused or failed download is started, a waiting or
        // running one is cancelled.
        switch (state) {
        case DownloadAssistant::StateNone:
        case DownloadAssistant::StatePaused:
        case DownloadAssistant::StateFailed:
            ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
            updateCellWithBookID(book->bookID(), documentIDOf(*book));
            break;
        case DownloadAssistant::StateWaiting:
        case DownloadAssistant::StateRunning:
            ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
            break;
        default:
            break;
        }
        return;
    }
    // Without a path, or with one in section 0, the book counts as opened from the recent books.
    fromType_ = indexPath && indexPath->section() != 0 ? FromShelf : FromRecent;
    _openBookToRead(book);
}

void LocalBooksVC::didClickShelfCellWithItem(const Item& item) {
    // The search compares pointers, so an item that the list no longer holds is ignored.
    const auto found = std::find(allItemsInList_.begin(), allItemsInList_.end(), item);
    if (!item || found == allItemsInList_.end()) {
        return;
    }
    loadItemObj(item);
    // Section 1 makes didSelectBookItem record FromShelf.
    const platform::IndexPath path(1, int(found - allItemsInList_.begin()));
    didSelectBookItem(item->book(), &path);
}

void LocalBooksVC::didClickSearchResultItem(const Item& item) {
    if (!item || std::find(allItems_.begin(), allItems_.end(), item) == allItems_.end()) {
        return;
    }
    loadItemObj(item);
    didSelectBookItem(item->book(), nullptr);
}

void LocalBooksVC::didClickUpdateBtnInShelfCellWithItem(const Item& item) {
    if (isEditing_ || !item) {
        return;
    }
    if (item->itemType() == BookshelfItem::TypeDirectory) {
        const qint64 row = idxOfDirectoryWithID(quint64(item->itemID()), shelfItems_);
        if (row != kNotFound) {
            didSelectDirItem(item, platform::IndexPath(1, int(row)));
        }
        return;
    }
    const Book& book = item->book();
    // The button fetches the file again just for a book that has an update or failed to open
    // before.
    if (book && (book->needUpdate() || book->openErrorCode() != BookModel::OpenErrorNone)) {
        deleteCurrentBookFileAndReDownload(book);
    }
}

void LocalBooksVC::willOpenRecentBookToRead(const Book& book,
                                            RecentReadingBookCover* /*bookCoverView*/) {
    if (isEditing_) {
        return;
    }
    fromType_ = FromRecent;
    didSelectBookItem(book, nullptr);
}

void LocalBooksVC::openBookToReadFromRecent(const Book& book) {
    if (!book) {
        return;
    }
    // The book object held by the shelf is preferred to the given one, so reading works on the
    // same object that the shelf shows. The given book serves when the shelf has none.
    Book toOpen = book;
    const qint64 found = book->doc() ? idxOfDocumentWithID(book->doc()->documentID(), allItems_)
                                     : idxOfEbookWithID(book->bookID(), allItems_);
    if (found != kNotFound) {
        const Item item = allItems_[std::size_t(found)];
        addRecentItem(item);
        loadItemObj(item);
        if (item->book()) {
            toOpen = item->book();
        }
    }
    fromType_ = FromRecent;
    _openBookToRead(toOpen);
}

void LocalBooksVC::openBookDetailWithBookID(qint64 bookID) {
    // Before the view is loaded the id is just kept in idToOpenBookDetailVC_, and nothing opens
    // yet.
    if (!isViewLoaded()) {
        idToOpenBookDetailVC_ = bookID;
        return;
    }
    if (bookID <= 0) {
        return;
    }
    idToOpenBookDetailVC_ = 0;
    if (isOnScreen(readVC_)) {
        readVC_->showBars();
        readVC_->backToShelf();
    }
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::after(kDetailDelayMs, platform::DispatchQueue::main(), [self, bookID] {
        if (!self || !self->topTabBarNaviVC_) {
            return;
        }
        auto page = ScreenFactory::shared().makeBookSlideVC2(bookID);
        // release gives up ownership of the page to the slide screen.
        RXRightSlide::revealSlideVC(*self->topTabBarNaviVC_, page.release());
    });
}

void LocalBooksVC::closeCurrentReadingWithCompletionBlock(Completion completion) {
    // With a reader on screen the block is kept in bookClosedblock_ while the reader closes;
    // otherwise it runs at once.
    if (isOnScreen(readVC_)) {
        bookClosedblock_ = std::move(completion);
        readVC_->showBars();
        readVC_->backToShelf();
        return;
    }
    if (completion) {
        completion();
    }
}

void LocalBooksVC::_openBookToRead(const Book& book) {
    if (!book) {
        return;
    }
    // The same book needs both the same id and the same source. A book whose source is not set
    // does not count as the open one and goes on.
    if (isOnScreen(readVC_) && currentReadingEbook_ &&
        currentReadingEbook_->ebookIDForDB() == book->ebookIDForDB() &&
        currentReadingEbook_->bookSource() == book->bookSource() &&
        book->bookSource() != BookModel::SourceNotSet) {
        return;
    }
    QPointer<LocalBooksVC> self(this);
    checkPreviousErrorsInOpenBookProcess(book, [self, book] {
        if (self) {
            self->_reallyStartToOpenBook(book);
        }
    });
}

// Decides whether opening may go on. Without an earlier error the block runs at once. A document
// stops with a message after an unpacking error and is tried again after other errors. For other
// books the user is asked about a new download, and the block is not run.
void LocalBooksVC::checkPreviousErrorsInOpenBookProcess(const Book& book,
                                                        const Completion& continueBlock) {
    if (!continueBlock || !book) {
        return;
    }
    if (book->openErrorCode() == BookModel::OpenErrorNone) {
        continueBlock();
        return;
    }
    if (book->doc()) {
        if (book->openErrorCode() == BookModel::OpenErrorUnzip) {
            RXExtention::dismissWithError(text(kUnzipErrorMessage));
            return;
        }
        continueBlock();
        return;
    }
    QPointer<LocalBooksVC> self(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        text(kCannotOpenTitle), text(kRedownloadQuestion).arg(book->openErrorDescription()),
        QVToastButtonItem{text(kCancel), {}},
        QVToastButtonItem{text(kConfirm), [self, book] {
                              if (self) {
                                  self->deleteCurrentBookFileAndReDownload(book);
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void LocalBooksVC::_reallyStartToOpenBook(const Book& book) {
    // A request while another book opens or closes is ignored altogether, rather than left
    // waiting in bookToOpen where nothing would ever open it.
    if (!book || (hasSetupBooksData_ && isOpeningBook_)) {
        return;
    }
    if (book->bookSource() == BookModel::SourceGift) {
        BookshelfSyncManager::sharedInstance().ensureGiftMessageOfBook(book->bookID());
    }
    // A presented screen is dismissed before the stack is popped, so the book opens from the root
    // screen.
    if (topTabBarNaviVC_) {
        if (topTabBarNaviVC_->presentedViewController()) {
            topTabBarNaviVC_->dismissViewControllerAnimated(false);
        }
        topTabBarNaviVC_->popToRootViewControllerAnimated(false);
    }
    // Before the shelf data is set up, the book is left waiting in bookToOpen_ and the method ends
    // here.
    bookToOpen_ = book;
    if (!hasSetupBooksData_ || isOpeningBook_) {
        return;
    }
    // From here on the first check of this method turns away further requests.
    isOpeningBook_ = true;
    if (isEditing_) {
        // The document is added to the shelf before edit mode ends.
        if (book->doc()) {
            addBooksToShelf({book});
        }
        setIsEditing(false);
    }
    cancelCurrentRequest();
    if (fromType_ != FromDirectory) {
        dismissOpenedDirectoryAnimated(false);
    }
    if (slideParentVC_ && RXRightSlide::currentRevealVC(*slideParentVC_)) {
        RXRightSlide::hideSlideVCAnimated(*slideParentVC_, false);
    }
    onWillStartToReadEbook();
}

void LocalBooksVC::deleteCurrentBookFileAndReDownload(const Book& book) {
    if (!book) {
        return;
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    if (book->doc() && book->doc()->serverID() <= 0) {
        // No server copy to fetch again: the file on the device is unpacked again, by
        // opening it; a file that still fails shows why.
        database.deleteEElocalWithBookId(book->ebookIDForDB());
        // The flag and the error are reset before opening. With OpenErrorUnzip still set,
        // checkPreviousErrorsInOpenBookProcess would stop the new attempt.
        book->setHasUnZipped(false);
        book->syncOpenErrorCode(BookModel::OpenErrorNone);
        updateCellWithBookID(book->bookID(), documentIDOf(*book));
        _openBookToRead(book);
        return;
    }
    database.deleteEElocalWithBookId(book->ebookIDForDB());
    if (!book->doc()) {
        // The end of the loan is written to the field that matches the book's source before the
        // download records are cleared.
        if (book->bookSource() == BookModel::SourceStoreBorrow) {
            book->setStoreBorrowEndTime(book->borrowEndTime());
        } else if (book->bookSource() == BookModel::SourceBuyBorrow) {
            book->setBuyBorrowEndTime(book->borrowEndTime());
        }
        // A trial book keeps its URL and download records; for other store books both are cleared.
        if (book->bookSource() != BookModel::SourceTrial) {
            database.clearPreviousBookDownloadInfos(book->bookID());
            book->setBookURL(QString());
        }
    }
    // Error, step, state, progress and local file are all cleared before the new task is added, so
    // the download does not start from old values.
    book->syncOpenErrorCode(BookModel::OpenErrorNone);
    DownloadAssistant::clearDownloadSetpWithBookModel(*book);
    DownloadAssistant::clearDownloadStateWithBookModel(*book);
    DownloadAssistant::clearDownloadProgressWithBookModel(*book);
    database.deleteLocalBook(*book, QString());
    if (!book->coverURL().isEmpty()) {
        BookShelfCoverImgView::removeBookCoverCache(QUrl(book->coverURL()));
    }
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    updateCellWithBookID(book->bookID(), documentIDOf(*book));
}
