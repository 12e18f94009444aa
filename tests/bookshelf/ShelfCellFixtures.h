/*
 * Builds shelf items in memory and puts their file state where it is looked up, so a cell test can
 * describe its case in a line or two. The builders return complete items with a book or folder
 * attached; applyFileSetup then changes such a book, and also writes to the shared RXDBManager.
 * RecordingCellDelegate stands at the other end and keeps the items that cells report.
 */
#pragma once
// Shelf items for the cell tests, built in a few lines: store books of a source with a reading
// position, documents, folders, and the file facts the cells read (download state and
// progress, the unpacked mark, the time unpacking ended).

#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <memory>
#include <vector>

namespace shelftest {

// Shared by store books and documents, so both kinds belong to the same user.
inline const QString kPin = QStringLiteral("shelf-user");

// A position read at `readAt` (invalid: no position at all) to `percent`.
inline std::shared_ptr<EBookReadProgress> progressAt(const QDateTime& readAt, float percent) {
    if (!readAt.isValid()) {
        return nullptr;
    }
    auto progress = std::make_shared<EBookReadProgress>();
    progress->setUpdateTime(readAt);
    progress->setPercentInBook(percent);
    return progress;
}

// Fixed to UTC, so the result does not depend on the time zone of the machine running the tests.
inline QDateTime secondsAfter1970(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// ID and title are set on both the book and the item around it, so the two agree whichever one is
// read.
inline std::shared_ptr<BookshelfItem> storeBook(qint64 bookID, qint32 source,
                                                const QString& title = QStringLiteral("书名")) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    book->setUserPin(kPin);
    book->setBookSource(source);
    book->setTitle(title);
    book->setAuthor(QStringLiteral("作者"));
    book->setNoteCount(0);
    auto item = std::make_shared<BookshelfItem>();
    item->setItemType(BookshelfItem::TypeBook);
    item->setItemID(bookID);
    item->setDisplayName(title);
    item->setBook(book);
    return item;
}

inline std::shared_ptr<BookshelfItem> document(qint64 documentID, const QString& fileName,
                                               const QString& author) {
    auto doc = std::make_shared<Document>(documentID);
    doc->setFilePath(fileName);
    doc->setAuthorName(author);
    doc->setUserPin(kPin);
    // The document is filled in first, because the book is made from it. Unlike storeBook, no
    // display name is set on the item.
    auto book = BookModel::initWithDocument(doc);
    book->setNoteCount(0);
    auto item = std::make_shared<BookshelfItem>();
    item->setItemType(BookshelfItem::TypeDocument);
    item->setItemID(documentID);
    item->setBook(book);
    return item;
}

// Book IDs count up from firstBookID: folder(3) holds 500, 501 and 502, and folder(0) is empty.
// The folder's own ID is fixed at 7, so two folders from here share it; pass another firstBookID
// to keep at least their books apart.
inline std::shared_ptr<BookshelfItem> folder(int books, qint64 firstBookID = 500) {
    BookshelfDirItem::Items items;
    for (int i = 0; i < books; ++i) {
        items.push_back(storeBook(firstBookID + i, BookModel::SourceBought));
    }
    auto dir = std::make_shared<BookshelfDirItem>();
    dir->setDbID(7);
    dir->setDirName(QStringLiteral("文件夹"));
    // Set separately from the list and cast to unsigned, so books must not be negative.
    dir->setBookItemsCount(quint64(books));
    dir->setBookItems(std::move(items));
    auto item = std::make_shared<BookshelfItem>();
    item->setItemType(BookshelfItem::TypeDirectory);
    item->setItemID(7);
    item->setDisplayName(QStringLiteral("文件夹"));
    item->setDirObj(dir);
    return item;
}

// Where a book's file stands for a case.
struct FileSetup {
    int downloadState = DownloadAssistant::StateNone;
    float progress = 0;
    // The unpacked mark and the time unpacking ended are independent: setting one leaves the other
    // as it is.
    bool unzipped = false;
    // Seconds before now that unpacking ended (negative: never).
    double unzippedAgo = -1;
    qint8 openError = 0;
    bool needUpdate = false;
};

inline void applyFileSetup(BookModel& book, const FileSetup& setup) {
    book.setDownloadState(setup.downloadState);
    DownloadAssistant::setDownloadProgress(setup.progress, book);
    if (setup.unzipped) {
        // The mark goes to the shared manager under the book's ID and not onto the book, so a
        // later setup with unzipped false does not take it back.
        RXDBManager::sharedInstance().markBookModelUnzipped(book.ebookIDForDB());
    }
    // Zero counts as "just now"; a value of 2.5 puts the end 2.5 seconds before the present, on
    // the clock of BookShelfCellLook.
    if (setup.unzippedAgo >= 0) {
        book.setUnzippedTime(BookShelfCellLook::absoluteTimeNow() - setup.unzippedAgo);
    }
    book.setOpenErrorCode(setup.openError);
    book.setNeedUpdate(setup.needUpdate);
}

// Records what the cells report.
class RecordingCellDelegate : public BookShelfCellDelegate {
public:
    // Items are kept in the order reported and repeats are not merged, so the size of the list is
    // the number of taps.
    void didClickShelfCellWithItem(const std::shared_ptr<BookshelfItem>& item) override {
        taps.push_back(item);
    }
    void didClickUpdateBtnInShelfCellWithItem(const std::shared_ptr<BookshelfItem>& item) override {
        updates.push_back(item);
    }
    std::vector<std::shared_ptr<BookshelfItem>> taps;
    std::vector<std::shared_ptr<BookshelfItem>> updates;
};

} // namespace shelftest
