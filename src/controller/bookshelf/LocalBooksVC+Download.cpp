/*
 * Keeps the local bookshelf in step with downloads and unpacking, and moves a book that is being
 * opened forward as its files become ready. Download events are reduced to a store book id or a
 * local document id, which leads to a new shelf item, a cell refresh or, on completion, a
 * hand-over to the unpacker. Unpacking notifications come back later, named by the same kinds of
 * id; they update the book's state and its cell. They also drive the opening sequence through
 * bookToOpen_, isOpeningBook_ and animationStep_. Items are looked up in allItems_, while cell
 * positions come from bookShelfItems().
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/controller/bookshelf/BookShelfCellLook.h"

#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/EpubUnZipperManager.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/CollectionView.h"

#include <QtCore/QFile>

#include <optional>

namespace {

// Cells are addressed in this section of the collection view, with the index in bookShelfItems()
// as the item number.
constexpr int kShelfSection = 1;

// What a download event names: a store book (book id 1 or more) or a local document.
struct DownloadTarget {
    qint64 bookID = 0;
    // The local database id, already translated from the server id that the event carries.
    qint64 documentID = 0;
    bool isBook() const { return bookID >= 1; }
};

// `noServerDocument`: the document id when the event carries no server id.
DownloadTarget downloadTarget(const QVariantMap& userInfo, qint64 noServerDocument = 0) {
    // A missing key reads as 0 because toLongLong() on an invalid QVariant gives 0. An event with
    // only server id 42 therefore gets bookID 0, so isBook() is false, and a documentID looked up
    // from 42. With neither id, documentID falls back to noServerDocument.
    DownloadTarget target;
    target.bookID = userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey)).toLongLong();
    const qint64 serverID =
        userInfo.value(QString::fromLatin1(DownloadEvents::kServerIDKey)).toLongLong();
    target.documentID =
        serverID > 0 ? RXDBManager::sharedInstance().documentIDInDocBindWithServerID(serverID)
                     : noServerDocument;
    return target;
}

// What an unpacking notification names: a store book or a local document, by id.
struct UnzipTarget {
    qint64 id = 0;
    bool isDocument = false;
};

// The key that is present decides the kind of target, and the store book key wins if both are
// there. A notification with neither key yields nullopt, which callers treat as nothing to do.
std::optional<UnzipTarget> unzipTarget(const QVariantMap& userInfo) {
    const QString bookKey = QString::fromUtf8(EpubUnZipperManager::kEbookEntityIDKey);
    if (userInfo.contains(bookKey)) {
        return UnzipTarget{userInfo.value(bookKey).toLongLong(), false};
    }
    const QString documentKey = QString::fromUtf8(EpubUnZipperManager::kDocumentIDKey);
    if (userInfo.contains(documentKey)) {
        return UnzipTarget{userInfo.value(documentKey).toLongLong(), true};
    }
    return std::nullopt;
}

// Whether `book` is what the unpacking notification names.
bool isUnzipTarget(const BookModel* book, const UnzipTarget& target) {
    // Callers pass bookToOpen_.get(), which may be null.
    if (book == nullptr) {
        return false;
    }
    // Store books and documents are numbered separately, so the kind has to match as well as the
    // id. A store book with id 5 does not match a document target with id 5, because its doc() is
    // null.
    if (target.isDocument) {
        return book->doc() != nullptr && book->doc()->documentID() == target.id;
    }
    return book->doc() == nullptr && book->bookID() == target.id;
}

// A PDF needs no unpacking: it is marked unpacked at once, and its content digest is filled
// in when missing.
void markPDFUnzipped(BookModel& book, Document& document, bool digestInBackground) {
    // The flag is set on the object in memory and in the database, so cells drawn from this object
    // and later database reads agree.
    book.setHasUnZipped(true);
    RXDBManager::sharedInstance().markBookModelUnzipped(book.ebookIDForDB());
    document.checkPDF_MD5InBackground(digestInBackground);
}

} // namespace

// ---- Download events ----

void LocalBooksVC::downloadMessageHandlerDownloadStarted(DownloadMessageHandler* /*handler*/,
                                                         const QVariantMap& userInfo) {
    // Passing -1 makes an event without a server id look for document -1 here, where the other
    // handlers would use 0.
    const DownloadTarget target = downloadTarget(userInfo, -1);
    RXDBManager& db = RXDBManager::sharedInstance();
    if (target.isBook()) {
        // A start event may name a book that is already on the shelf, for instance when a download
        // is started again; adding it a second time would duplicate the item.
        if (idxOfEbookWithID(target.bookID, allItems_) != kNotFound) {
            return;
        }
        // The database must hold the book on this user's shelf; otherwise nothing is added.
        if (Book book = db.bookModelAtShelfWithBookID(target.bookID, userPin_)) {
            addBooksToShelf({book});
        }
        // A store book event ends here even if no book was found, so it never falls through to the
        // document lookup.
        return;
    }
    if (idxOfDocumentWithID(target.documentID, allItems_) != kNotFound) {
        return;
    }
    // A document has no shelf entry of its own to load here, so the shelf book is built around it.
    if (std::shared_ptr<Document> document = db.documentWithDocID(target.documentID, userPin_)) {
        addBooksToShelf({BookModel::initWithDocument(std::move(document))});
    }
}

void LocalBooksVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& userInfo) {
    const DownloadTarget target = downloadTarget(userInfo);
    updateCellWithBookID(target.bookID, target.documentID);
}

void LocalBooksVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler* /*handler*/,
                                                          const QVariantMap& userInfo) {
    // The cell reads the persisted progress itself.
    const DownloadTarget target = downloadTarget(userInfo);
    updateCellWithBookID(target.bookID, target.documentID);
}

void LocalBooksVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& userInfo) {
    const DownloadTarget target = downloadTarget(userInfo);
    updateCellWithBookID(target.bookID, target.documentID);
}

void LocalBooksVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler* /*handler*/,
                                                          const QVariantMap& userInfo) {
    const DownloadTarget target = downloadTarget(userInfo);
    if (target.isBook()) {
        // Recorded before the shelf lookup, so the update is stored even when the book has no item
        // in allItems_.
        RXDBManager::sharedInstance().setBookFileUpdated(target.bookID);
    }
    const qint64 index = target.bookID > 0 ? idxOfEbookWithID(target.bookID, allItems_)
                                           : idxOfDocumentWithID(target.documentID, allItems_);
    if (index == kNotFound) {
        return;
    }
    const Item item = allItems_[size_t(index)];
    // The item's book is read only after this call, and the null check below covers an item that
    // still has none.
    loadItemObj(item);
    const Book book = item->book();
    if (book == nullptr) {
        return;
    }
    if (item->itemType() == BookshelfItem::TypeBook) {
        // Only a store book whose own state says the download is finished goes to the unpacker;
        // documents are checked by file existence in addDocumentItemToUpzip instead.
        if (book->downloadState() == DownloadAssistant::StateFinished) {
            addEbookItemToUnzip(item);
        }
    } else {
        addDocumentItemToUpzip(item);
    }
    // The open folder view refreshes its own cell here once it exists.
    updateCellWithBookID(target.bookID, target.documentID);
    // Formats that need no unpacking were marked unpacked just above, so their update mark can be
    // cleared now. An EPUB still waiting for the unpacker has it cleared in
    // onEpubUnzippedStatusChanged.
    if (book->hasUnZipped()) {
        book->setNeedUpdate(false);
    }
    // A fresh file clears an earlier unpacking error.
    book->syncOpenErrorCode(BookModel::OpenErrorNone);
    if (book->bookSource() == BookModel::SourceGift) {
        BookshelfSyncManager::sharedInstance().ensureGiftMessageOfBook(target.bookID);
    }
}

void LocalBooksVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& userInfo) {
    const DownloadTarget target = downloadTarget(userInfo);
    updateCellWithBookID(target.bookID, target.documentID);
}

// ---- Handing files to the unpacker ----

void LocalBooksVC::unzipEpubsInBackground() {
    // Goes through the documents on the shelf and picks up those whose file is on disk but not yet
    // unpacked. Store books are skipped, as are items whose book is not loaded, since loadItemObj
    // is not called here.
    RXDBManager& db = RXDBManager::sharedInstance();
    for (const Item& item : allItems_) {
        const Book& book = item->book();
        if (book == nullptr || item->itemType() != BookshelfItem::TypeDocument) {
            continue;
        }
        const std::shared_ptr<Document>& document = book->doc();
        if (document == nullptr || !QFile::exists(document->fileFullPath()) ||
            db.isDocumentUnzipped(document->documentID())) {
            continue;
        }
        // An extension code of 1 is handled as PDF; other documents go to the unpacker.
        if (document->fileExt() == 1) {
            markPDFUnzipped(*book, *document, false);
        } else {
            EpubUnZipperManager::sharedInstance().unzipAndSaveFileNamed(
                book->fileFullPath(), document->documentID(), false);
        }
    }
}

void LocalBooksVC::addEbookItemToUnzip(const Item& item) {
    const Book book = item != nullptr ? item->book() : nullptr;
    if (book == nullptr) {
        return;
    }
    // An EPUB only starts its journey here: its result arrives through the unpacking
    // notifications. Any other format is usable as downloaded, so it is marked unpacked and given
    // its unpacking time at once.
    if (book->bookFormat() == BookModel::FormatEPUB) {
        EpubUnZipperManager::sharedInstance().unzipBookModel(book, false);
        return;
    }
    book->setHasUnZipped(true);
    RXDBManager::sharedInstance().markBookModelUnzipped(book->ebookIDForDB());
    book->setUnzippedTime(BookShelfCellLook::absoluteTimeNow());
}

void LocalBooksVC::addDocumentItemToUpzip(const Item& item) {
    const Book book = item != nullptr ? item->book() : nullptr;
    if (book == nullptr || book->doc() == nullptr) {
        return;
    }
    const std::shared_ptr<Document> document = book->doc();
    // The file must be on disk before the document is marked or queued, because both paths below
    // work on its contents.
    if (!QFile::exists(document->fileFullPath())) {
        return;
    }
    if (document->fileExt() == 1) {
        markPDFUnzipped(*book, *document, true);
        return;
    }
    // The database check keeps an already unpacked document from being queued again.
    if (!RXDBManager::sharedInstance().isDocumentUnzipped(document->documentID())) {
        EpubUnZipperManager::sharedInstance().unzipAndSaveFileNamed(book->fileFullPath(),
                                                                    document->documentID(), false);
    }
}

// ---- Unpacking events ----

void LocalBooksVC::onEpubUnzippedStatusChanged(const platform::Notification& notification) {
    // Serves several notifications: failure and completion are told apart by name further down,
    // and any other name only refreshes the cell.
    const std::optional<UnzipTarget> target = unzipTarget(notification.userInfo);
    if (!target) {
        return;
    }
    if (isUnzipTarget(bookToOpen_.get(), *target) && animationStep_ <= StepPreparing) {
        // The opening of the book takes the HUD over from here (a book opened with its first
        // chapter has taken it already).
        platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    }
    // Two positions are needed because the lists differ. An item inside a folder can have index 7
    // in allItems_ and kNotFound here: its book is still updated, but no cell is touched.
    const qint64 shownIndex = target->isDocument ? idxOfDocumentWithID(target->id, bookShelfItems())
                                                 : idxOfEbookWithID(target->id, bookShelfItems());
    const qint64 index = target->isDocument ? idxOfDocumentWithID(target->id, allItems_)
                                            : idxOfEbookWithID(target->id, allItems_);
    if (index == kNotFound) {
        return;
    }
    const Item item = allItems_[size_t(index)];
    loadItemObj(item);
    Book book = item->book();
    if (book == nullptr) {
        return;
    }
    const bool failed =
        notification.name == QString::fromUtf8(EpubUnZipperManager::kFailedUnzipNotification);
    const bool done =
        notification.name == QString::fromUtf8(EpubUnZipperManager::kDidUnzipNotification);
    if (failed) {
        book->syncOpenErrorCode(BookModel::OpenErrorUnzip);
    } else if (done) {
        book->setUnzippedTime(BookShelfCellLook::absoluteTimeNow());
        book->syncOpenErrorCode(BookModel::OpenErrorNone);
    }
    bool replaced = false;
    // The reloaded book must replace the old one before the cell is refreshed below, or the cell
    // would go on showing the old details.
    if (done && item->itemType() == BookshelfItem::TypeDocument) {
        // Unpacking filled in the title, author and cover from the package.
        if (Book fresh =
                RXDBManager::sharedInstance().docEbookAtShelfWithDocID(item->itemID(), userPin_)) {
            item->setBook(fresh);
            book = std::move(fresh);
            replaced = true;
        }
    }
    // An item inside a folder has no cell here; the open folder view refreshes it once it
    // exists.
    if (shownIndex != kNotFound) {
        // The name is taken from the book again.
        item->setDisplayName(QString());
        const bool unpacked = book->hasUnZipped();
        if (unpacked) {
            book->setNeedUpdate(false);
        }
        auto* cell = collectionView_ != nullptr
                         ? dynamic_cast<BookShelfCell*>(collectionView_->cellForItem(
                               platform::IndexPath::forItem(int(shownIndex), kShelfSection)))
                         : nullptr;
        // There may be no cell for the item, for example when it is scrolled out of sight. The
        // full redraw is kept for a replaced book, whose title or cover may differ; otherwise
        // refreshing the loading state is enough.
        if (cell != nullptr) {
            if (unpacked && replaced) {
                cell->updateView(item);
            }
            cell->updateLoadingView(item);
        }
    }
    // Comes last, so the error code is already on the item's book when the opening is called off.
    if (failed && isUnzipTarget(bookToOpen_.get(), *target)) {
        onFailedToOpenBookToRead();
    }
}

void LocalBooksVC::onEndToUnzipEpub(const platform::Notification& notification) {
    // Runs first so that the book's state and cell are up to date before reading starts.
    onEpubUnzippedStatusChanged(notification);
    const std::optional<UnzipTarget> target = unzipTarget(notification.userInfo);
    if (!target || isEditing_ || !isOpeningBook_) {
        return;
    }
    // A book opened with its first chapter is on its way already.
    if (isUnzipTarget(bookToOpen_.get(), *target) && animationStep_ <= StepPreparing) {
        onWillStartToReadEbook();
    }
}

void LocalBooksVC::onFirstChapterUnzipped(const platform::Notification& notification) {
    const std::optional<UnzipTarget> target = unzipTarget(notification.userInfo);
    // Requires exactly StepPreparing, so the opening animation is not started from an earlier step
    // or a second time once the step has moved on.
    if (!target || isEditing_ || !isOpeningBook_ || animationStep_ != StepPreparing) {
        return;
    }
    // The book being opened shows its first page while the rest of it unpacks.
    if (isUnzipTarget(bookToOpen_.get(), *target)) {
        animationWithOpenBook();
    }
}
