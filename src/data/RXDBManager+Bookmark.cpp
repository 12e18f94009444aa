// The user's bookmarks (table bookmark) and the server's version of each book's bookmark list
// at the last synchronisation (table bookmarksync). A bookmark never uploaded has server id
// 0; deleting an uploaded one only marks it until the next synchronisation told the server.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadBookmark.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Clock.h"

#include <QtCore/QStringList>

namespace {

// Every statement comes in a store-book form (book_id) and a document form (docid).
struct EntityStatement {
    const char* book;
    const char* document;
    // The sign of the entity id picks the form and magnitude() supplies the value to bind: -42
    // takes the docid statement with 42 bound, 42 takes the book_id statement with 42 bound. Zero
    // stands for no entity and would fall into the book form, so the methods return before they
    // get here with it.
    QString of(qint64 entityID) const {
        return QString::fromLatin1(entityID < 0 ? document : book);
    }
};

// Both forms of a pair take their arguments in the same order, so one argument list serves either.
// The order does differ between pairs: here the entity comes before the user, in kTitles and
// kToPush the user comes first. Check the callers when changing a statement.
constexpr EntityStatement kCount = {
    "SELECT COUNT(*) FROM bookmark WHERE book_id=? AND deleted=0 AND user_pin=?",
    "SELECT COUNT(*) FROM bookmark WHERE docid=? AND deleted=0 AND user_pin=?"};
// The join with chapterinfo is there for playorder, which puts the titles in the order of the
// book; GROUP BY folds several bookmarks of one chapter into one title. A bookmark with an empty
// chapter_itemref pairs with any chapter of the entity, so its title is listed too. An entity
// without chapterinfo rows yields no titles.
constexpr EntityStatement kTitles = {
    "SELECT bookmark.chapter_title FROM bookmark, chapterinfo WHERE user_pin=? AND "
    "bookmark.book_id = ? AND chapterinfo.book_id = bookmark.book_id  AND "
    "(bookmark.chapter_itemref = chapterinfo.itemref OR bookmark.chapter_itemref='') AND "
    "deleted=0 GROUP BY chapter_title ORDER BY chapterinfo.playorder",
    "SELECT bookmark.chapter_title FROM bookmark, chapterinfo WHERE user_pin=? AND "
    "bookmark.docid = ? AND chapterinfo.document_id = bookmark.docid  AND "
    "(bookmark.chapter_itemref = chapterinfo.itemref OR bookmark.chapter_itemref='') AND "
    "deleted=0 GROUP BY chapter_title ORDER BY chapterinfo.playorder"};
constexpr EntityStatement kOfChapter = {
    "SELECT * FROM bookmark WHERE book_id=? AND user_pin=? AND chapter_itemref=? AND deleted=0",
    "SELECT * FROM bookmark WHERE docid=? AND user_pin=? AND chapter_itemref=? AND deleted=0"};
// Paragraph first, then offset within it, gives reading order inside the chapter.
constexpr EntityStatement kWithTitle = {
    "SELECT * FROM bookmark WHERE book_id=? AND user_pin=? AND chapter_title=? AND deleted=0 "
    "ORDER BY para_index,offset_in_para ASC",
    "SELECT * FROM bookmark WHERE docid=? AND user_pin=? AND chapter_title=? AND deleted=0 "
    "ORDER BY para_index,offset_in_para ASC"};
constexpr EntityStatement kPdfMarks = {
    "SELECT * FROM bookmark WHERE book_id = ? AND user_pin=? AND deleted=0 ORDER BY pdf_page",
    "SELECT * FROM bookmark WHERE docid=? AND user_pin=? AND deleted=0 ORDER BY pdf_page"};
constexpr EntityStatement kPdfMarkOfPage = {
    "SELECT * FROM bookmark WHERE book_id = ? AND user_pin=? AND deleted=0 AND pdf_page=?",
    "SELECT * FROM bookmark WHERE docid=? AND user_pin=? AND deleted=0 AND pdf_page=?"};
// Two kinds of row are waiting for the server: live ones it has not seen, and uploaded ones marked
// deleted. A row with server_id 7 and deleted 0 is left out as already known there.
// kEntitiesToPush repeats this condition and has to change with it, or books would be listed with
// nothing to push, or missed.
constexpr EntityStatement kToPush = {
    "SELECT * FROM bookmark WHERE ((server_id=0 AND deleted=0) OR (server_id>0 AND deleted>0)) "
    "AND user_pin=? AND book_id=? ",
    "SELECT * FROM bookmark WHERE ((server_id=0 AND deleted=0) OR (server_id>0 AND deleted>0)) "
    "AND user_pin=? AND docid=?"};
constexpr EntityStatement kSyncVersion = {
    "SELECT sync_version FROM bookmarksync WHERE user_pin=? AND book_id = ?",
    "SELECT sync_version FROM bookmarksync WHERE user_pin=? AND docid = ?"};
constexpr EntityStatement kCountSyncRows = {
    "SELECT COUNT(*) FROM bookmarksync WHERE user_pin=? AND book_id=?",
    "SELECT COUNT(*) FROM bookmarksync WHERE user_pin=? AND docid=?"};
constexpr EntityStatement kInsertSyncRow = {
    "INSERT INTO bookmarksync (user_pin,book_id,sync_version) VALUES (?,?,?)",
    "INSERT INTO bookmarksync (user_pin,docid,sync_version) VALUES (?,?,?)"};
// The version comes first here but last in kInsertSyncRow, so the two argument lists are not
// interchangeable.
constexpr EntityStatement kUpdateSyncRow = {
    "UPDATE bookmarksync SET sync_version=? WHERE user_pin=? AND book_id=?",
    "UPDATE bookmarksync SET sync_version=? WHERE user_pin=? AND docid=?"};

// The row at a bookmark's place, deleted or not.
constexpr char kPdfPlaceOfDocument[] = "SELECT * FROM bookmark WHERE user_pin=? AND docid=? AND "
                                       "pdf_page=?";
// An EPUB place is chapter, paragraph and offset together; a PDF place is the page alone. No
// condition on deleted, so that a save can find and revive a marked row.
constexpr char kEpubPlaceOfDocument[] =
    "SELECT * FROM bookmark WHERE user_pin=? AND docid=? AND chapter_itemref=? AND "
    "para_index=? AND offset_in_para=?";
constexpr char kPdfPlaceOfBook[] =
    "SELECT * FROM bookmark WHERE user_pin=? AND book_id=? AND pdf_page=?";
constexpr char kEpubPlaceOfBook[] =
    "SELECT * FROM bookmark WHERE user_pin=? AND book_id=? AND chapter_itemref=? AND "
    "para_index=? AND offset_in_para=?";

// Setting deleted=0 brings back a row that was marked for deletion when the same place is
// bookmarked again. The chapter, paragraph and offset are not written because the row was found by
// them.
const QString kUpdateEpubMark = QStringLiteral(
    "UPDATE bookmark SET deleted=0, chapter_title=?,digest=?,server_id=? WHERE id=?");
const QString kUpdatePdfMark = QStringLiteral(
    "UPDATE bookmark SET deleted=0,chapter_title=?, pdf_page=?,server_id=? WHERE id=?");
const QString kInsertPdfMark = QStringLiteral(
    "INSERT INTO bookmark (book_id,docid,user_pin,pdf_page,server_id,updated_at,"
    "chapter_itemref,offset_in_para,para_index,chapter_title) values (?,?,?,?,?,?,?,?,?,?)");
const QString kInsertEpubMark = QStringLiteral(
    "INSERT INTO bookmark (book_id,docid,user_pin,chapter_itemref,para_index,offset_in_para,"
    "chapter_title,digest,server_id,playorder,updated_at) values (?,?,?,?,?,?,?,?,?,?,?)");
const QString kDeleteByServerID = QStringLiteral("DELETE FROM bookmark WHERE server_id=?");
const QString kToChapterForm = QStringLiteral(
    "UPDATE bookmark SET chapter_itemref = ? , para_index = ? , chapter_title = ? WHERE "
    "server_id = ?");
const QString kServerIDOfRow = QStringLiteral("SELECT server_id FROM bookmark WHERE id=?");
const QString kDeleteRow = QStringLiteral("DELETE FROM bookmark WHERE id=?");
const QString kMarkRowDeleted =
    QStringLiteral("UPDATE bookmark SET deleted=1,updated_at=? WHERE id=?");
// This and kBatchMarkUploaded divide one id list by server_id, and their conditions exclude each
// other, so no row is hit by both. With ids 3 and 5, where only 5 has a server id, 3 is removed
// and 5 is marked.
const QString kBatchDeleteLocal =
    QStringLiteral("DELETE FROM bookmark where id IN (%1) AND server_id <= 0");
const QString kBatchMarkUploaded =
    QStringLiteral("UPDATE bookmark SET deleted=1,updated_at=? WHERE id IN (%1) AND server_id > 0");
// No condition on server_id: an uploaded row disappears without leaving a mark, so a later push
// has nothing to tell the server about it.
const QString kForceDelete = QStringLiteral("DELETE FROM bookmark where id IN (%1)");
const QString kSaveServerID = QStringLiteral("UPDATE bookmark SET server_id=? WHERE id=?");
const QString kEntitiesToPush =
    QStringLiteral("SELECT DISTINCT book_id,docid FROM bookmark WHERE user_pin=? AND "
                   "((server_id=0 AND deleted=0) OR (server_id>0 AND deleted>0))");

qint64 magnitude(qint64 entityID) {
    return entityID < 0 ? -entityID : entityID;
}

} // namespace

quint64 RXDBManager::bookmarkCountWithEbook(qint64 entityID, const QString& userPin) {
    qint64 count = 0;
    if (entityID == 0) {
        return 0;
    }
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(kCount.of(entityID), {magnitude(entityID), userPin});
    });
    return quint64(count);
}

QStringList RXDBManager::naviTitlesInBookmarksByEbookID(qint64 entityID, const QString& userPin) {
    QStringList titles;
    if (entityID == 0) {
        return titles;
    }
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kTitles.of(entityID), {userPin, magnitude(entityID)});
        while (rows.next()) {
            const QString title = rows.stringForColumnIndex(0);
            titles.append(title.isNull() ? QStringLiteral("") : title);
        }
    });
    return titles;
}

// The rows come in no promised order, as the statement has no ORDER BY.
RXDBManager::ReadBookmarks RXDBManager::bookmarksWithEbookIDAndUserPinAndChatperItemRef(
    qint64 entityID, const QString& userPin, const QString& itemRef) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(kOfChapter.of(entityID), {magnitude(entityID), userPin, itemRef},
                      [&](KQResultSet& rows) { return parseBookMarks(rows, userPin, entityID); });
}

RXDBManager::ReadBookmarks
RXDBManager::bookmarksWithEbookIDAndUserPinAndChatperTitle(qint64 entityID, const QString& userPin,
                                                           const QString& title) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(kWithTitle.of(entityID), {magnitude(entityID), userPin, title},
                      [&](KQResultSet& rows) { return parseBookMarks(rows, userPin, entityID); });
}

RXDBManager::ReadBookmarks RXDBManager::pdfBookmarksWithEbookID(qint64 entityID,
                                                                const QString& userPin) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(kPdfMarks.of(entityID), {magnitude(entityID), userPin},
                      [&](KQResultSet& rows) { return parseBookMarks(rows, userPin, entityID); });
}

// Null means that the entity id is zero or that the page has no live bookmark. Should several rows
// match, the first one read is returned.
std::shared_ptr<ReadBookmark>
RXDBManager::pdfBookmarkWithEbookID(qint64 entityID, const QString& userPin, qint64 page) {
    if (entityID == 0) {
        return nullptr;
    }
    const ReadBookmarks found =
        parsedRows(kPdfMarkOfPage.of(entityID), {magnitude(entityID), userPin, page},
                   [&](KQResultSet& rows) { return parseBookMarks(rows, userPin, entityID); });
    return found.empty() ? nullptr : found.front();
}

// Stamps every bookmark with the user and entity of the query, turning the signed id back into the
// matching field: -42 becomes document id 42, 42 becomes book id 42. Closes the rows once they are
// read.
RXDBManager::ReadBookmarks RXDBManager::parseBookMarks(KQResultSet& rows, const QString& userPin,
                                                       qint64 entityID) {
    ReadBookmarks bookmarks;
    while (rows.next()) {
        auto bookmark = ReadBookmark::initWithKQRSResult(rows);
        if (entityID < 0) {
            bookmark->setDocID(quint64(-entityID));
        } else {
            bookmark->setBookID(entityID);
        }
        bookmark->setUserPin(userPin);
        bookmarks.push_back(std::move(bookmark));
    }
    rows.close();
    return bookmarks;
}

// Unlike parseBookMarks, sets no user or entity, so the bookmarks stay as initWithKQRSResult built
// them from the row.
RXDBManager::ReadBookmarks RXDBManager::parseReadBookmarks(KQResultSet& rows) {
    ReadBookmarks bookmarks;
    while (rows.next()) {
        bookmarks.push_back(ReadBookmark::initWithKQRSResult(rows));
    }
    rows.close();
    return bookmarks;
}

// Looks for a row at the bookmark's place, then updates it, replaces it or inserts a new one, so
// that saving the same place again does not add a second row. Returns the row's id, or 0 if the
// write or the commit failed. The bookmark may come back with a changed server id.
quint64 RXDBManager::saveBookmarkToDB(ReadBookmark& bookmark) {
    // The chapter idref of a PDF bookmark, or of one that lacks it, is stored as "".
    const QString itemRef =
        bookmark.chapterItemRef().isNull() ? QStringLiteral("") : bookmark.chapterItemRef();
    // The bookmark holds its two ids in separate fields, so no sign is involved here; a document
    // id other than 0 takes precedence over the book id.
    const bool ofDocument = bookmark.docID() != 0;
    const QVariant entity = ofDocument ? QVariant(bookmark.docID()) : QVariant(bookmark.bookID());
    const QString place = QString::fromLatin1(
        bookmark.isPdfMark() ? (ofDocument ? kPdfPlaceOfDocument : kPdfPlaceOfBook)
                             : (ofDocument ? kEpubPlaceOfDocument : kEpubPlaceOfBook));
    // Chosen by the same test as the statement above and in the order of its placeholders; change
    // both together.
    const QVariantList placeArguments =
        bookmark.isPdfMark() ? QVariantList{bookmark.userPin(), entity, bookmark.pdfPage()}
                             : QVariantList{bookmark.userPin(), entity, itemRef, bookmark.paraIdx(),
                                            bookmark.offsetInPara()};

    bool found = false;
    qint64 rowID = 0;
    qint64 rowServerID = 0;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(place, placeArguments);
        if (rows.next()) {
            found = true;
            rowID = rows.longLongIntForColumn("id");
            rowServerID = rows.longLongIntForColumn("server_id");
        }
        rows.close();
    });

    bool update = false;
    bool dropOtherServerCopy = false;
    if (found) {
        // Same server id, or a row not uploaded so far: the row is reused and takes the bookmark's
        // server id. A row with 0 saved with 9 ends up with 9.
        if (rowServerID == bookmark.serverID() || rowServerID == 0) {
            update = true;
        } else if (bookmark.serverID() == 0) {
            // The update writes the bookmark's server id into the row. Without taking over the
            // stored one, a row with 7 would fall back to 0, count as not uploaded and be pushed
            // again.
            bookmark.setServerID(rowServerID);
            update = true;
        } else {
            // Both ids are set and differ, say 7 in the row and 9 in the bookmark: the row with 7
            // goes and the bookmark is inserted afresh with 9.
            dropOtherServerCopy = true;
        }
    }

    quint64 savedID = 0;
    inDatabase([&](KQDatabase& db) {
        if (dropOtherServerCopy) {
            // rowServerID cannot be 0 here, since that case took the update branch. This matters
            // because all bookmarks not yet uploaded share the value 0.
            db.executeUpdate(kDeleteByServerID, {rowServerID});
        }
        db.beginTransaction();
        bool ok = false;
        if (update) {
            ok =
                bookmark.isPdfMark()
                    ? db.executeUpdate(kUpdatePdfMark, {bookmark.chapterTitle(), bookmark.pdfPage(),
                                                        bookmark.serverID(), rowID})
                    : db.executeUpdate(kUpdateEpubMark, {bookmark.chapterTitle(), bookmark.digest(),
                                                         bookmark.serverID(), rowID});
        } else if (bookmark.isPdfMark()) {
            // A PDF bookmark has no position in a chapter, so the chapter idref is stored empty
            // and offset and paragraph as 0.
            ok = db.executeUpdate(kInsertPdfMark,
                                  {bookmark.bookID(), bookmark.docID(), bookmark.userPin(),
                                   bookmark.pdfPage(), bookmark.serverID(), bookmark.updatedAt(),
                                   QStringLiteral(""), 0, 0, bookmark.chapterTitle()});
        } else {
            ok = db.executeUpdate(kInsertEpubMark,
                                  {bookmark.bookID(), bookmark.docID(), bookmark.userPin(), itemRef,
                                   bookmark.paraIdx(), bookmark.offsetInPara(),
                                   bookmark.chapterTitle(), bookmark.digest(), bookmark.serverID(),
                                   bookmark.playOrder(), bookmark.updatedAt()});
        }
        // Read before the commit: the id belongs to this insert only while it is ours.
        const qint64 insertedID = db.lastInsertRowId();
        // commit() stands first so that it runs even after a failed statement; the other way
        // round, && would skip it and leave the transaction open.
        ok = db.commit() && ok;
        if (ok) {
            // An update inserts nothing, so the last insert id would belong to some earlier row;
            // the id found at the place is used instead.
            savedID = quint64(update ? rowID : insertedID);
        }
    });
    return savedID;
}

// Finds the row by server id and rewrites its chapter, paragraph and title; offset, digest and
// page keep their values.
bool RXDBManager::updateQVMarkToRxMark(const ReadBookmark& bookmark) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(kToChapterForm, {bookmark.chapterItemRef(), bookmark.paraIdx(),
                                               bookmark.chapterTitle(), bookmark.serverID()});
    });
    return ok;
}

// Removes the row outright instead of marking it, so it is not pushed afterwards. Expects a real
// server id, as 0 is shared by the bookmarks not yet uploaded.
bool RXDBManager::deleteBookmarkWithServerID(qint64 serverID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(kDeleteByServerID, {serverID});
        db.commit();
    });
    return ok;
}

bool RXDBManager::deleteBookmarkWithID(quint64 bookmarkID) {
    bool ok = false;
    const QDateTime now = platform::Clock::current().now();
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // The server id decides: a row with 0 is simply removed, one with 55 stays with deleted=1
        // until the server has been told. The check and the write share one transaction.
        if (db.longForQuery(kServerIDOfRow, {bookmarkID}) < 1) {
            ok = db.executeUpdate(kDeleteRow, {bookmarkID});
        } else {
            ok = db.executeUpdate(kMarkRowDeleted, {now, bookmarkID});
        }
        db.commit();
    });
    return ok;
}

bool RXDBManager::forceDeleteBookmarksWithIDs(const std::vector<qint64>& bookmarkIDs) {
    // Nothing to delete counts as success, and no statement is run.
    if (bookmarkIDs.empty()) {
        return true;
    }
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        // One placeholder binds one value, so the list of integers is put into the statement text
        // itself.
        ok = db.executeUpdate(kForceDelete.arg(sqlIntegerList(bookmarkIDs)));
    });
    return ok;
}

bool RXDBManager::batchDeleteBookmarksWithID(const std::vector<qint64>& bookmarkIDs) {
    if (bookmarkIDs.empty()) {
        return true;
    }
    const QString ids = sqlIntegerList(bookmarkIDs);
    const QDateTime now = platform::Clock::current().now();
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        const bool removed = db.executeUpdate(kBatchDeleteLocal.arg(ids));
        const bool marked = db.executeUpdate(kBatchMarkUploaded.arg(ids), {now});
        // Both statements have run by now; joining them with && earlier would skip the marking
        // when the removal failed.
        ok = removed && marked;
    });
    return ok;
}

// Second 0 serves as "not synchronised so far": it is returned for entity id 0, for a missing row
// and for a NULL version.
QDateTime RXDBManager::lastEbookBookmarkUpdateDt(const QString& userPin, qint64 entityID) {
    if (entityID == 0) {
        return KQDatabase::dateFromSeconds(0);
    }
    QDateTime version = KQDatabase::dateFromSeconds(0);
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows =
            db.executeQuery(kSyncVersion.of(entityID), {userPin, magnitude(entityID)});
        if (rows.next() && !rows.columnIndexIsNull(0)) {
            version = rows.dateForColumnIndex(0);
        }
    });
    return version;
}

bool RXDBManager::saveEbookBookmarkSyncUpdateDt(const QString& userPin, qint64 entityID,
                                                const QDateTime& date) {
    if (entityID == 0) {
        return false;
    }
    bool ok = false;
    const qint64 key = magnitude(entityID);
    inDatabase([&](KQDatabase& db) {
        // The first synchronisation of a user's book inserts its row, later ones update it, which
        // keeps one version per user and entity.
        const bool exists = db.longForQuery(kCountSyncRows.of(entityID), {userPin, key}) > 0;
        db.beginTransaction();
        ok = exists ? db.executeUpdate(kUpdateSyncRow.of(entityID), {date, userPin, key})
                    : db.executeUpdate(kInsertSyncRow.of(entityID), {userPin, key, date});
        db.commit();
    });
    return ok;
}

// Once a live row has its server id, it no longer meets the condition of kToPush and is not
// uploaded a second time.
bool RXDBManager::saveBookmarkServerIDToDB(quint64 bookmarkID, quint64 serverID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(kSaveServerID, {serverID, bookmarkID});
        db.commit();
    });
    return ok;
}

// The result mixes bookmarks to upload with bookmarks whose deletion the server has to learn of.
RXDBManager::ReadBookmarks RXDBManager::allBookmarksNeedToPush(const QString& userPin,
                                                               qint64 entityID) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(kToPush.of(entityID), {userPin, magnitude(entityID)},
                      [](KQResultSet& rows) { return parseReadBookmarks(rows); });
}

// Lists the current user's documents first, then the store books. An id for which no model is
// found is skipped, so its bookmarks stay waiting in the table.
RXDBManager::BookModels RXDBManager::allBooksNeedToSyncBookmark() {
    const QString pin = UserPinProvider::current();
    std::vector<qint64> documentIDs;
    std::vector<qint64> bookIDs;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kEntitiesToPush, {pin});
        while (rows.next()) {
            const qint64 documentID = rows.longLongIntForColumn("docid");
            // A positive docid marks a document row; any other row is taken as a store book and
            // its book_id is read.
            if (documentID > 0) {
                documentIDs.push_back(documentID);
            } else {
                bookIDs.push_back(rows.longLongIntForColumn("book_id"));
            }
        }
    });
    BookModels books;
    // The ids are collected first and the models looked up only after the database block has
    // ended, so the lookups do not run inside it.
    for (const qint64 documentID : documentIDs) {
        if (auto document = documentWithDocID(documentID, pin)) {
            books.push_back(BookModel::initWithDocument(std::move(document)));
        }
    }
    for (const qint64 bookID : bookIDs) {
        if (auto book = bookModelWithBookID(bookID, pin)) {
            books.push_back(std::move(book));
        }
    }
    return books;
}
