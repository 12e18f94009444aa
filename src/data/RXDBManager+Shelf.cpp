// Each user's shelf: its entries (store books, imported documents and folders, one folder
// level deep), their order keys and access times, the folders, the repair that brings the
// shelf in line with the books and documents on the device, and the loading of what the
// entries stand for.

#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/DownloadStateProvider.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QVariant>

namespace {

// How many entries a folder's cover collects, and how many of their books it loads.
constexpr std::size_t kDirCoverItems = 5;
// Smaller than the number collected: with five or more entries in a folder, the cover holds five,
// and the first four of them get their books loaded by the cover step.
constexpr std::size_t kDirCoverBooks = 4;

// These keys name the values of the rename notification, so its receivers depend on their
// spelling.
const QString kDirIDKey = QStringLiteral("dirID");
const QString kDirNameKey = QStringLiteral("dirName");

// An id is unique only within its type, since books, documents and folders are numbered in
// different tables. Type and account therefore belong to the key of an entry.
const QString kCountItem =
    QStringLiteral("SELECT count(*) FROM bookshelf WHERE item_id=? AND item_type=? AND user_pin=?");
const QString kInsertItem =
    QStringLiteral("INSERT INTO bookshelf (seq,item_type,item_id,user_pin,dirid,access_time,"
                   "display_name) values (?,?,?,?,?,?,?)");
const QString kSelectItemOfBook =
    QStringLiteral("SELECT * FROM bookshelf WHERE user_pin=? AND item_type=? AND item_id=?");
const QString kSelectItems =
    QStringLiteral("SELECT * FROM bookshelf WHERE user_pin=? AND item_id>0 ORDER BY seq DESC");
// Folders have type 3 and are left out. An entry without an access time drops out as well, because
// NULL > 0 is not true in SQL.
const QString kSelectRecentItems =
    QStringLiteral("SELECT * FROM bookshelf WHERE user_pin=? AND item_id>0 AND item_type<>3 AND "
                   "access_time>0 ORDER BY access_time DESC limit ?");
const QString kSelectAccessTime = QStringLiteral(
    "SELECT access_time FROM bookshelf WHERE item_type=? AND item_id=? AND user_pin=?");
// Setting NULL takes the entry out of kSelectRecentItems but leaves it on the shelf.
const QString kResetAccessTime = QStringLiteral(
    "UPDATE bookshelf SET access_time=null WHERE item_type=? AND item_id=? AND user_pin=?");
const QString kCountRow = QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE id=?");
const QString kUpdateDisplayName = QStringLiteral("UPDATE bookshelf SET display_name=? WHERE id=?");
const QString kUpdateSeq =
    QStringLiteral("UPDATE bookshelf SET seq=? WHERE item_id=? AND item_type=? AND user_pin=?");

// The repair, step by step.
const QString kRepairBindings =
    QStringLiteral("INSERT INTO docbind (doc_id,user_pin) SELECT id,? FROM document WHERE id NOT "
                   "in (SELECT doc_id FROM docbind WHERE user_pin=?) ");
// The caller binds the epoch as the update time, so a progress row made by the repair counts as
// older than a real reading position.
const QString kRepairDocumentProgress = QStringLiteral(
    "INSERT INTO ebookprogress (document_id,user_pin,update_time) SELECT document.id,?,? FROM "
    "document WHERE document.id NOT in (SELECT document_id FROM ebookprogress WHERE "
    "ebookprogress.user_pin=?);");
const QString kRepairBookProgress = QStringLiteral(
    "INSERT INTO ebookprogress (book_id,user_pin,update_time) SELECT ebook.book_id,?,? FROM ebook "
    "WHERE ebook.book_id NOT in (SELECT book_id FROM ebookprogress WHERE "
    "ebookprogress.user_pin=?) AND ebook.book_id>0;");
// An entry of type 0 needs an ebook row of the same account. A copy held by another account does
// not keep it.
const QString kRepairDropBookItems = QStringLiteral(
    "DELETE FROM bookshelf WHERE item_id NOT IN (SELECT book_id FROM ebook WHERE ebook.user_pin "
    "= ? AND ebook.book_id > 0) AND user_pin = ? AND item_type = 0");
// Has no pin, unlike the statement for books: documents belong to the device, so the entries of a
// missing document go from the shelves of all accounts.
const QString kRepairDropDocumentItems = QStringLiteral(
    "DELETE FROM bookshelf WHERE item_id NOT IN (SELECT id FROM document) AND item_type=1");
// Repaired entries count their order key from 2013-02-08 11:15:54 UTC, so that they sort
// after every entry added the normal way.
const QString kRepairAddBookItems = QStringLiteral(
    "INSERT INTO bookshelf (item_type,user_pin,item_id,seq)  SELECT 0, ? "
    ",ebook.book_id,strftime('%s',eelocal.update_dt)-1360322154 FROM ebook,eelocal WHERE "
    "ebook.book_id NOT in (SELECT item_id FROM bookshelf WHERE item_type=0 AND "
    "bookshelf.user_pin = ? ) AND ebook.user_pin = ?  AND eelocal.book_id = ebook.book_id");
// Uses the same order key as the books. When strftime gives 1360322214, the key is 60, far below
// the Unix seconds that addBookshelfItem writes.
const QString kRepairAddDocumentItems = QStringLiteral(
    "INSERT INTO bookshelf (item_id,item_type,user_pin,seq)  SELECT document.id,1, ? "
    ",strftime('%s',eelocal.update_dt)-1360322154 FROM document,eelocal WHERE document.id NOT "
    "in (SELECT item_id FROM bookshelf WHERE item_type=1 AND bookshelf.user_pin = ? ) AND "
    "document.id = eelocal.document_id");
// The NOT NULL test is needed: with a NULL in the list, NOT IN is not true for any row and no
// empty folder would be deleted. Folder entries are left out so that a folder does not count as
// its own content.
const QString kRepairDropEmptyDirs = QStringLiteral(
    "DELETE FROM shelfdir WHERE shelfdir.id NOT IN (SELECT DISTINCT bookshelf.dirid FROM "
    "bookshelf WHERE bookshelf.item_type<>3 AND bookshelf.dirid is NOT NULL)");
// Runs after the empty folders are gone and removes the shelf entries that stood for them.
const QString kRepairDropDirItems = QStringLiteral(
    "DELETE FROM bookshelf WHERE item_type=3 AND item_id NOT IN (SELECT shelfdir.id FROM "
    "shelfdir)");
// Finds folders that hold entries of the user but have no entry on that user's shelf, where their
// content could not be reached. References to folders that no longer exist are passed over.
const QString kRepairDirsWithoutItem = QStringLiteral(
    "SELECT DISTINCT dirid FROM bookshelf WHERE item_type<>3 AND user_pin=? AND dirid is NOT "
    "NULL AND dirid IN (SELECT id FROM shelfdir) AND dirid NOT IN (SELECT item_id FROM bookshelf "
    "where item_type=3 AND user_pin=?)");
const QString kInsertDirItem =
    QStringLiteral("INSERT INTO bookshelf (item_type,seq,user_pin,item_id) VALUES (3,?,?,?)");

const QString kSelectDir = QStringLiteral("SELECT * FROM shelfdir WHERE id=?");
// Counts by folder id alone. The shelf entry of a folder has type 3 and is not part of its
// content.
const QString kCountDirItems =
    QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE dirid=? AND item_type!=3");
const QString kSelectDirItemsLimited = QStringLiteral(
    "SELECT * FROM bookshelf WHERE dirid=? AND item_type!=3 ORDER BY seq DESC LIMIT ?");
const QString kSelectDirItems =
    QStringLiteral("SELECT * FROM bookshelf WHERE dirid=? AND item_type!=3 ORDER BY seq DESC");
const QString kCountUserDirItems =
    QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE user_pin=? AND dirid=?");
const QString kSelectUserDirs = QStringLiteral("SELECT * FROM shelfdir WHERE user_pin=?");
const QString kSelectDirSeq =
    QStringLiteral("SELECT seq FROM bookshelf WHERE item_id=? AND item_type=? AND user_pin=?");
const QString kInsertDir =
    QStringLiteral("INSERT INTO shelfdir (dirname,create_dt,user_pin) VALUES(?,?,?)");
// SQLite keeps this value per connection, so it has to be read right after the insert, before
// another insert replaces it.
const QString kLastRowID = QStringLiteral("select last_insert_rowid()");
const QString kMoveIntoDir =
    QStringLiteral("UPDATE bookshelf SET dirid=? WHERE item_id=? AND item_type=? AND user_pin=?");
// Writes NULL for the top level, while addBookshelfItem stores 0 there. Code that reads dirid has
// to accept both as being in no folder.
const QString kMoveToTop = QStringLiteral(
    "UPDATE bookshelf SET dirid = NULL WHERE item_id=? AND item_type=? AND user_pin=?");
const QString kReleaseDirItems =
    QStringLiteral("UPDATE bookshelf SET dirid = null WHERE dirid=? AND item_type<>3");
const QString kDeleteDirItem =
    QStringLiteral("DELETE FROM bookshelf WHERE item_id=? AND item_type = 3");
const QString kDeleteDir = QStringLiteral("DELETE FROM shelfdir WHERE id=?");
const QString kRenameDir = QStringLiteral("UPDATE shelfdir SET dirname=? WHERE id=?");
const QString kRenameDirItem =
    QStringLiteral("UPDATE bookshelf SET display_name=? WHERE item_id=? AND item_type = 3");

// Seconds since 1970, used as the order key of new entries. As the shelf sorts by descending key,
// a later addition stands before an earlier one.
double nowSeconds() {
    return platform::Clock::current().timeIntervalSince1970();
}

// Type, id, pin is the order that kSelectAccessTime and kResetAccessTime bind. The count and order
// key statements take the id first, so this list does not fit them.
QVariantList itemKey(const BookshelfItem& item, const QString& userPin) {
    return {item.itemType(), item.itemID(), userPin};
}

// ---- What a guest read, taken over at the first login on the device ----

// A guest position replaces the account's position of the same book or document only when
// the guest read it later.
const QString kGuestNewerPosition =
    QStringLiteral("FROM ebookprogress AS guest WHERE COALESCE(guest.user_pin,'')='' AND "
                   "guest.book_id=ebookprogress.book_id "
                   "AND guest.document_id=ebookprogress.document_id AND guest.update_time > "
                   "COALESCE(ebookprogress.update_time,0)");
// The shared condition appears twice for a reason. The inner select takes the latest guest row,
// and EXISTS keeps rows without a newer guest position from being overwritten with NULL. With an
// account time of 100 and guest times of 150 and 200, the position of 200 is taken; a guest time
// of 80 changes nothing.
const QString kAdoptNewerPositions =
    QStringLiteral("UPDATE ebookprogress SET (total_percent,chapter_idx,chapter_itemref,para_idx,"
                   "offset_in_para,pdf_page,pdf_zoom,pdf_x_percent,pdf_y_percent,update_time) = "
                   "(SELECT guest.total_percent,guest.chapter_idx,guest.chapter_itemref,"
                   "guest.para_idx,guest.offset_in_para,guest.pdf_page,guest.pdf_zoom,"
                   "guest.pdf_x_percent,guest.pdf_y_percent,guest.update_time ") +
    kGuestNewerPosition +
    QStringLiteral(" ORDER BY guest.update_time DESC LIMIT 1) WHERE user_pin=? AND EXISTS "
                   "(SELECT 1 ") +
    kGuestNewerPosition + QStringLiteral(")");
// Covers what the update cannot: books and documents for which the account has no progress row.
// Guest rows without a time above 0 are not copied. The pin is bound twice, for the new rows and
// for the test.
const QString kAdoptMissingPositions = QStringLiteral(
    "INSERT INTO ebookprogress (book_id,document_id,user_pin,total_percent,chapter_idx,"
    "chapter_itemref,para_idx,offset_in_para,pdf_page,pdf_zoom,pdf_x_percent,pdf_y_percent,"
    "update_time) SELECT book_id,document_id,?,total_percent,chapter_idx,chapter_itemref,para_idx,"
    "offset_in_para,pdf_page,pdf_zoom,pdf_x_percent,pdf_y_percent,update_time FROM ebookprogress "
    "AS guest WHERE COALESCE(guest.user_pin,'')='' AND guest.update_time > 0 AND NOT EXISTS "
    "(SELECT 1 FROM "
    "ebookprogress AS own WHERE own.user_pin=? AND own.book_id=guest.book_id AND "
    "own.document_id=guest.document_id)");

// The account's entry of a book or document the guest opened later takes that access time.
const QString kGuestLaterAccess = QStringLiteral(
    "FROM bookshelf AS guest WHERE COALESCE(guest.user_pin,'')='' AND "
    "guest.item_type=bookshelf.item_type AND "
    "guest.item_id=bookshelf.item_id AND guest.access_time > COALESCE(bookshelf.access_time,0)");
// A missing access time counts as 0, so any guest access after it wins. EXISTS again protects
// entries without a later guest access from being set to NULL, and folders are excluded by type.
const QString kAdoptLaterAccess =
    QStringLiteral("UPDATE bookshelf SET access_time=(SELECT MAX(guest.access_time) ") +
    kGuestLaterAccess +
    QStringLiteral(") WHERE user_pin=? AND item_type IN (0,1) AND EXISTS (SELECT 1 ") +
    kGuestLaterAccess + QStringLiteral(")");
// Documents belong to the device: the account gets the guest's entry of a document it does
// not have yet, at the top level. Store books stay with the copy that holds them.
const QString kAdoptDocumentEntries = QStringLiteral(
    "INSERT INTO bookshelf (seq,item_type,item_id,user_pin,dirid,access_time,display_name) SELECT "
    "guest.seq,1,guest.item_id,?,0,guest.access_time,guest.display_name FROM bookshelf AS guest "
    "WHERE COALESCE(guest.user_pin,'')='' AND guest.item_type=1 AND guest.item_id IN (SELECT id "
    "FROM document) "
    "AND NOT EXISTS (SELECT 1 FROM bookshelf AS own WHERE own.user_pin=? AND own.item_type=1 AND "
    "own.item_id=guest.item_id)");
// NULL and the empty pin both mean the guest, so a document can be listed under each of them.
// DISTINCT keeps that from giving two bindings.
const QString kAdoptDocumentBindings = QStringLiteral(
    "INSERT INTO docbind (doc_id,user_pin) SELECT DISTINCT guest.item_id,? FROM bookshelf AS guest "
    "WHERE COALESCE(guest.user_pin,'')='' AND guest.item_type=1 AND guest.item_id IN (SELECT id "
    "FROM document) "
    "AND guest.item_id NOT IN (SELECT doc_id FROM docbind WHERE user_pin=?)");

} // namespace

void RXDBManager::addBookshelfItem(const BookshelfItem& item, const QString& userPin) {
    const double now = nowSeconds();
    // An entry without an access time gets the present one, so a newly added item also appears
    // among the recent ones.
    const QDateTime accessTime =
        item.accessTime().isValid() ? item.accessTime() : platform::Clock::current().now();
    inDatabase([&](KQDatabase& db) {
        // Test and insert share one database block. If the entry exists, it is left entirely as it
        // is, including its place, folder and access time; the return leaves just the lambda.
        if (db.longForQuery(kCountItem, {item.itemID(), item.itemType(), userPin}) != 0) {
            return;
        }
        // The present time as order key puts the entry at the front, and folder 0 means the top
        // level.
        db.executeUpdate(kInsertItem, {now, item.itemType(), item.itemID(), userPin, 0, accessTime,
                                       item.storedDisplayName()});
    });
}

std::shared_ptr<BookshelfItem> RXDBManager::bookshelfItemWithBookModel(const BookModel& book) {
    // A book that wraps an imported document is stored under the document's id and type, so the
    // store book id must not be used for it. The pin is that of the book, not of the current user.
    const QVariantList key =
        book.doc() ? QVariantList{book.userPin(), qint64(BookshelfItem::TypeDocument),
                                  book.doc()->documentID()}
                   : QVariantList{book.userPin(), qint64(BookshelfItem::TypeBook), book.bookID()};
    const BookshelfItems items = parsedRows(kSelectItemOfBook, key, parseBookshelfItem);
    return items.empty() ? nullptr : items.front();
}

RXDBManager::BookshelfItems RXDBManager::bookshelfItemsWithUserPin(const QString& userPin) {
    return parsedRows(kSelectItems, {userPin}, parseBookshelfItem);
}

RXDBManager::BookshelfItems RXDBManager::recentBookshelfItemsWithUserPin(const QString& userPin,
                                                                         qint64 count) {
    // The count goes straight into LIMIT. In SQLite 0 gives no rows and a negative number removes
    // the limit.
    return parsedRows(kSelectRecentItems, {userPin, count}, parseBookshelfItem);
}

QDateTime RXDBManager::accessTimeWithBookshelfItem(const BookshelfItem& item,
                                                   const QString& userPin) {
    QDateTime accessTime;
    inDatabase([&](KQDatabase& db) {
        accessTime = db.dateForQuery(kSelectAccessTime, itemKey(item, userPin));
    });
    return accessTime;
}

void RXDBManager::resetAccessTimeNullWithBookshelfItem(const BookshelfItem& item,
                                                       const QString& userPin) {
    inDatabase([&](KQDatabase& db) { db.executeUpdate(kResetAccessTime, itemKey(item, userPin)); });
}

void RXDBManager::updateDisplayName(const QString& name, qint64 dbID) {
    inDatabase([&](KQDatabase& db) {
        // The id is that of the shelf row, not the item id of the book or document. A row that is
        // gone is left alone.
        if (db.boolForQuery(kCountRow, {dbID})) {
            db.executeUpdate(kUpdateDisplayName, {name, dbID});
        }
    });
}

RXDBManager::BookshelfItems RXDBManager::parseBookshelfItem(KQResultSet& rows) {
    BookshelfItems items;
    while (rows.next()) {
        auto item = std::make_shared<BookshelfItem>();
        item->setDbID(rows.longLongIntForColumn("id"));
        item->setSequence(rows.doubleForColumn("seq"));
        item->setItemType(rows.longLongIntForColumn("item_type"));
        item->setItemID(rows.longLongIntForColumn("item_id"));
        item->setDirID(quint64(rows.longLongIntForColumn("dirid")));
        item->setAccessTime(rows.dateForColumn("access_time"));
        item->setDisplayName(rows.stringForColumn("display_name"));
        items.push_back(std::move(item));
    }
    rows.close();
    return items;
}

// The order key is a floating point number, so an entry can be placed between two others without
// renumbering them: 150 puts it between the keys 100 and 200.
bool RXDBManager::moveItem(const BookshelfItem& item, double seq, const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(kUpdateSeq, {seq, item.itemID(), item.itemType(), userPin});
        db.commit();
    });
    return ok;
}

bool RXDBManager::moveItems(const BookshelfItems& items, const std::vector<double>& seqs,
                            const QString& userPin) {
    // Item and key belong together by position, so lists of different length are refused before
    // anything is written.
    if (items.size() != seqs.size()) {
        return false;
    }
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // Stops at the first failure, and the rollback then restores the keys already changed. The
        // shelf thus gets the whole new order or keeps the old one.
        for (std::size_t i = 0; ok && i < items.size(); ++i) {
            ok = db.executeUpdate(kUpdateSeq,
                                  {seqs[i], items[i]->itemID(), items[i]->itemType(), userPin});
        }
        if (ok) {
            ok = db.commit();
        } else {
            db.rollback();
        }
    });
    return ok;
}

void RXDBManager::initBookshelfTableData(const QString& userPin) {
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    inDatabase([&](KQDatabase& db) {
        // A step that fails leaves the later ones to run; the transaction commits regardless.
        db.beginTransaction();
        // The order of the steps matters. Entries without content are dropped and missing ones
        // added before the folders are looked at, because dropping entries can leave a folder
        // empty. The repeated pins follow the placeholders of each statement.
        db.executeUpdate(kRepairBindings, {userPin, userPin});
        db.executeUpdate(kRepairDocumentProgress, {userPin, epoch, userPin});
        db.executeUpdate(kRepairBookProgress, {userPin, epoch, userPin});
        db.executeUpdate(kRepairDropBookItems, {userPin, userPin});
        db.executeUpdate(kRepairDropDocumentItems);
        db.executeUpdate(kRepairAddBookItems, {userPin, userPin, userPin});
        db.executeUpdate(kRepairAddDocumentItems, {userPin, userPin});
        // Folders go before their shelf entries: kRepairDropDirItems recognises an entry to delete
        // by its missing folder row.
        db.executeUpdate(kRepairDropEmptyDirs);
        db.executeUpdate(kRepairDropDirItems);

        std::vector<qint64> dirsWithoutItem;
        // The ids are collected and the result set closed before the inserts, because these write
        // to the same table the query reads.
        KQResultSet rows = db.executeQuery(kRepairDirsWithoutItem, {userPin, userPin});
        while (rows.next()) {
            dirsWithoutItem.push_back(rows.longLongIntForColumn("dirid"));
        }
        rows.close();
        for (const qint64 dirID : dirsWithoutItem) {
            // The restored folder gets the present time as its key and so appears at the front of
            // the shelf.
            db.executeUpdate(kInsertDirItem, {nowSeconds(), userPin, dirID});
        }
        db.commit();
    });
}

void RXDBManager::loadShelfContent(BookshelfItem& item, const QString& userPin) {
    // A book that is already set is kept, so calling this again for the same entry costs no
    // further database reads.
    if (item.book()) {
        return;
    }
    // Entries of other types, such as folders, pass through unchanged. A book that cannot be found
    // leaves the entry without one, and a later call tries again.
    if (item.itemType() == BookshelfItem::TypeBook) {
        item.setBook(bookModelAtShelfWithBookID(item.itemID(), userPin));
    } else if (item.itemType() == BookshelfItem::TypeDocument) {
        std::shared_ptr<BookModel> book = docEbookAtShelfWithDocID(item.itemID(), userPin);
        // Read before the entry shows the book to other threads.
        if (book && book->doc()) {
            book->doc()->readPDFTitleWhenUnknown();
        }
        item.setBook(std::move(book));
    }
}

// The list is both the work to do and the source of the folder covers. A cover can show only
// entries that are in the list, so passing part of the shelf gives covers made from that part.
void RXDBManager::fetchBookshelfDetialItems(const BookshelfItems& items, const QString& userPin) {
    for (const auto& item : items) {
        if (!item || item->dirObj()) {
            continue;
        }
        if (item->itemType() != BookshelfItem::TypeDirectory) {
            loadShelfContent(*item, userPin);
            continue;
        }
        // Without a folder row the entry stays without a folder object, and the next call looks
        // for it again.
        item->setDirObj(dirWithID(quint64(item->itemID())));
        const auto& dir = item->dirObj();
        // An empty folder needs no search through the list. The count comes from the database and
        // not from the entries passed in.
        if (!dir || dir->bookItemsCount() == 0) {
            continue;
        }
        // The cover shows the folder's first entries in the shelf's order.
        BookshelfDirItem::Items cover;
        for (const auto& candidate : items) {
            // Ends the search once the cover is full; the rest of the list could add nothing.
            if (cover.size() >= kDirCoverItems) {
                break;
            }
            if (!candidate || candidate->itemType() == BookshelfItem::TypeDirectory ||
                candidate->itemType() == BookshelfItem::TypeAddBook) {
                continue;
            }
            if (candidate->dirID() == dir->dbID()) {
                cover.push_back(candidate);
            }
        }
        // The cover shares its entries with the list, so a book loaded here is found already set
        // when the outer loop reaches that entry.
        for (std::size_t i = 0; i < cover.size() && i < kDirCoverBooks; ++i) {
            loadShelfContent(*cover[i], userPin);
        }
        dir->setBookItems(std::move(cover));
    }
}

std::shared_ptr<BookshelfDirItem> RXDBManager::dirWithID(quint64 dirID) {
    std::shared_ptr<BookshelfDirItem> dir;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kSelectDir, {dirID});
        while (rows.next()) {
            dir = std::make_shared<BookshelfDirItem>();
            dir->setDirName(rows.stringForColumn("dirname"));
            dir->setDbID(dirID);
        }
        rows.close();
        // The count is taken after the folder's result set is closed and just for a folder that
        // exists; otherwise the null pointer is returned.
        if (dir) {
            dir->setBookItemsCount(quint64(db.longForQuery(kCountDirItems, {dirID})));
        }
    });
    return dir;
}

RXDBManager::BookshelfItems RXDBManager::bookshelfItemsUnderDir(quint64 dirID, qint64 maxCount,
                                                                const QString&) {
    // Fills fewer fields than parseBookshelfItem: access time and display name are not set. The
    // folder id comes from the argument, as the query has already matched it.
    const auto parse = [dirID](KQResultSet& rows) {
        BookshelfItems items;
        while (rows.next()) {
            auto item = std::make_shared<BookshelfItem>();
            item->setSequence(rows.doubleForColumn("seq"));
            item->setItemType(rows.longLongIntForColumn("item_type"));
            item->setItemID(rows.longLongIntForColumn("item_id"));
            item->setDbID(rows.longLongIntForColumn("id"));
            item->setDirID(dirID);
            items.push_back(std::move(item));
        }
        rows.close();
        return items;
    };
    // A maximum of 0 means no limit and therefore needs the statement without LIMIT, since LIMIT 0
    // would return nothing.
    return maxCount != 0 ? parsedRows(kSelectDirItemsLimited, {dirID, maxCount}, parse)
                         : parsedRows(kSelectDirItems, {dirID}, parse);
}

qint64 RXDBManager::bookshelfItemsUnderDir(quint64 dirID, const QString& userPin) {
    qint64 count = 0;
    inDatabase([&](KQDatabase& db) {
        // Counts the entries of one user and has no type filter, unlike kCountDirItems, which
        // counts by folder alone and leaves out type 3.
        count = db.longForQuery(kCountUserDirItems, {userPin, dirID});
    });
    return count;
}

RXDBManager::BookshelfDirItems RXDBManager::allDirectorysWithUserPin(const QString& userPin) {
    // Sets just name and id. The number of entries is not filled in here; dirWithID is the method
    // that counts them.
    return parsedRows(kSelectUserDirs, {userPin}, [](KQResultSet& rows) {
        BookshelfDirItems dirs;
        while (rows.next()) {
            auto dir = std::make_shared<BookshelfDirItem>();
            dir->setDirName(rows.stringForColumn("dirname"));
            dir->setDbID(quint64(rows.longLongIntForColumn("id")));
            dirs.push_back(std::move(dir));
        }
        rows.close();
        return dirs;
    });
}

// Returns the order key of the folder's shelf entry: the stored one if the folder is already
// there, the present time for a new folder, or -1 if the folder row could not be inserted.
double RXDBManager::saveDirectoryToDB(BookshelfDirItem& dir, const QString& userPin) {
    const double now = nowSeconds();
    double result = -1;
    inDatabase([&](KQDatabase& db) {
        // A positive key shows that the folder already has its entry. It is then returned with
        // nothing written, so a second save creates no duplicate.
        const double existing = db.doubleForQuery(
            kSelectDirSeq, {dir.dbID(), qint64(BookshelfItem::TypeDirectory), userPin});
        if (existing > 0) {
            result = existing;
            return;
        }
        db.beginTransaction();
        const bool inserted = db.executeUpdate(
            kInsertDir, {dir.dirName(), platform::Clock::current().now(), userPin});
        // Read directly after the insert in the same block, while the value still belongs to the
        // new folder. It is used only if the insert succeeded.
        const qint64 dirID = db.longForQuery(kLastRowID);
        db.commit();
        if (!inserted) {
            return;
        }
        // The caller's object learns its id here, which lets a later save of the same object find
        // the stored entry.
        dir.setDbID(quint64(dirID));
        db.beginTransaction();
        // The folder row alone does not show on the shelf; this entry of type 3 gives it a place
        // there.
        db.executeUpdate(kInsertDirItem, {now, userPin, dirID});
        db.commit();
        result = now;
    });
    return result;
}

bool RXDBManager::moveItemsToDir(quint64 dirID, const BookshelfItems& items,
                                 const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        for (const auto& item : items) {
            db.beginTransaction();
            // Folder 0 stands for the top level and is written as NULL through its own statement.
            // The type is part of the match, so a document with the same id as a book is not moved
            // along with it.
            ok = dirID != 0
                     ? db.executeUpdate(kMoveIntoDir,
                                        {dirID, item->itemID(), item->itemType(), userPin})
                     : db.executeUpdate(kMoveToTop, {item->itemID(), item->itemType(), userPin});
            // The transaction covers a single item, so items moved earlier in the list stay moved
            // if a later one fails.
            db.commit();
        }
    });
    return ok;
}

bool RXDBManager::deleteDirectoryFromDBWithDirID(quint64 dirID) {
    inDatabase([&](KQDatabase& db) {
        // The content is released to the top level first, so deleting a folder does not delete the
        // books and documents in it. Its shelf entry and its row follow.
        db.executeUpdate(kReleaseDirItems, {dirID});
        db.executeUpdate(kDeleteDirItem, {dirID});
        db.executeUpdate(kDeleteDir, {dirID});
    });
    return true;
}

bool RXDBManager::renameBookShelfDirName(quint64 dirID, const QString& name) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        // The name is stored twice, in the folder row and as display name of its shelf entry, so
        // both are changed in one transaction.
        db.beginTransaction();
        db.executeUpdate(kRenameDir, {name, dirID});
        ok = db.executeUpdate(kRenameDirItem, {name, dirID});
        db.commit();
    });
    // Posted after the database block has ended, so a receiver that reads the shelf again works on
    // the finished change. The folder id and the new name travel with the notification.
    if (ok) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromUtf8(kDidRenameShelfDirectoryNameNotification), {},
            {{kDirIDKey, QVariant::fromValue(dirID)}, {kDirNameKey, name}});
    }
    return ok;
}

// Looks at the copies other accounts hold of the same book. Where one is a trial and the other is
// not, the download state of that copy is cleared and it leaves that account's recent entries.
void RXDBManager::checkOthersDownloadWithBook(const BookModel& book) {
    if (book.bookID() <= 0) {
        return;
    }
    const QString currentPin = UserPinProvider::current();
    const bool isTrial = book.bookSource() == BookModel::SourceTrial;
    const std::shared_ptr<DownloadStateProvider> services = DownloadStateProvider::current();
    for (const auto& copy : bookModelsWithBookID(book.bookID())) {
        if (copy->userPin() == currentPin) {
            continue;
        }
        // Compares trial with trial: copies of the same kind are skipped. If the given book is a
        // trial, only full copies of other accounts go on, and the other way round.
        if ((copy->bookSource() == BookModel::SourceTrial) == isTrial) {
            continue;
        }
        const QString pin = copy->userPin();
        // These calls use the pin of the copy, not of the current user, because the state to be
        // cleared belongs to the other account.
        services->clearDownloadStateWithBookModel(*copy, pin);
        services->resetDownloadStateWithBookModel(*copy, pin);
        services->clearDownloadSetpWithBookModel(*copy, pin);
        services->clearDownloadProgressWithBookModel(*copy, pin);
        // The shelf entry itself stays; without an access time it is no longer among the recent
        // items.
        resetAccessTimeNullWithBookshelfItem(*BookshelfItem::initWithBookModel(*copy), pin);
    }
}

// What a guest read (rows under the empty pin) carried over to the account of the first login
// on the device. Nothing of the guest's is deleted, so a copy that fails leaves all as it was.
void RXDBManager::takeOverGuestReadingWithUserPin(const QString& userPin) {
    // The empty pin is the guest itself, so there is no account to carry anything over to.
    if (userPin.isEmpty()) {
        return;
    }
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // The && chain stops at the first statement that fails. Existing positions are updated
        // before missing ones are inserted, so the update does not have to look at rows just
        // copied. Entries copied from the guest already carry its access time before the last
        // statement compares the times.
        const bool copied = db.executeUpdate(kAdoptNewerPositions, {userPin}) &&
                            db.executeUpdate(kAdoptMissingPositions, {userPin, userPin}) &&
                            db.executeUpdate(kAdoptDocumentBindings, {userPin, userPin}) &&
                            db.executeUpdate(kAdoptDocumentEntries, {userPin, userPin}) &&
                            db.executeUpdate(kAdoptLaterAccess, {userPin});
        // The five statements count as one step: either the account gets everything, or the
        // rollback takes back what the earlier ones had written.
        if (copied) {
            db.commit();
        } else {
            db.rollback();
        }
    });
}
