// Notes and highlights of every author (table ebooknote) and, per account and book entity,
// the fetch times of each author's notes and the imported authors (table notesync). Own notes
// are found by their author's pin, an imported author's by his numeric id.

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

// "%bk_id" names the entity's column and "%au_id" the author's.
const QString kCountNotes =
    QStringLiteral("SELECT count(*) FROM ebooknote WHERE %bk_id=? AND %au_id=? AND deleted=0");
const QString kAllNotes =
    QStringLiteral("SELECT * FROM ebooknote WHERE %bk_id=? AND %au_id=? AND deleted=0");
// The join drops notes whose chapter has no chapterinfo row, and the grouping yields a title once
// however many notes share it. Titles follow the play order of the chapters. The author is bound
// before the entity here, the reverse of the other note queries.
const QString kNaviTitles = QStringLiteral(
    "SELECT navi_title FROM ebooknote,chapterinfo WHERE %au_id=? AND ebooknote.%bk_id=? AND "
    "chapterinfo.%bk_id = ebooknote.%bk_id AND ebooknote.chapter_itemref = chapterinfo.itemref "
    "AND deleted=0 GROUP BY navi_title ORDER BY chapterinfo.playorder");
// Sorted by the database, so notesWithNavititle returns the rows as they come and skips
// sortedByPlace.
const QString kNotesWithTitle = QStringLiteral(
    "SELECT * FROM ebooknote WHERE %bk_id=? AND %au_id=? AND deleted=0 AND navi_title=? ORDER "
    "BY start_para_idx,start_offset_in_para");
// Comparing null with = is not true in SQL, so notes stored with a null title need their own
// condition beside the one for the empty title.
const QString kNotesWithoutTitle = QStringLiteral(
    "SELECT * FROM ebooknote WHERE %bk_id=? AND %au_id=? AND deleted=0 AND (navi_title=? OR "
    "navi_title is null) ORDER BY start_para_idx,start_offset_in_para");

const QString kChapterNotesOfDocument =
    QStringLiteral("SELECT * FROM ebooknote WHERE document_id=? AND author_pin=? AND deleted=0 AND "
                   "chapter_itemref=?");
const QString kChapterNotesOfBook =
    QStringLiteral("SELECT * FROM ebooknote WHERE book_id=? AND author_pin=? AND deleted=0 AND "
                   "chapter_itemref=?");
// Server id -1 stands for a note not yet uploaded and modified=1 for one edited since. Deleted
// rows are left out; the kDeletedOf queries list those.
const QString kNotUploadedOfDocument = QStringLiteral(
    "SELECT * FROM ebooknote WHERE document_id=? AND author_pin=? AND (server_id = -1 OR "
    "modified = 1) AND deleted=0");
const QString kNotUploadedOfBook = QStringLiteral(
    "SELECT * FROM ebooknote WHERE book_id=? AND author_pin=? AND (server_id = -1 OR modified "
    "= 1) AND deleted=0");
// A deleted note with a positive server id still exists on the server, so its row is kept until
// that deletion has been passed on.
const QString kDeletedOfDocument =
    QStringLiteral("SELECT * FROM ebooknote WHERE document_id=? AND author_pin=? AND deleted=1 AND "
                   "server_id>0");
const QString kDeletedOfBook = QStringLiteral(
    "select * FROM ebooknote WHERE book_id=? AND author_pin=? AND deleted=1 AND server_id>0");
const QString kWithServerID = QStringLiteral("select * FROM ebooknote WHERE server_id=?");
// create_dt is written from the note's update time, so this compares with the last change and not
// with the first creation. A note changed exactly at the given time is not found.
const QString kLiveWithServerIDAfter =
    QStringLiteral("SELECT * FROM ebooknote WHERE server_id=? AND deleted=0 AND create_dt>?");
const QString kLiveWithServerID =
    QStringLiteral("SELECT * FROM ebooknote WHERE server_id=? AND deleted=0");
const QString kServerIDOfNote = QStringLiteral("select server_id from ebooknote where id=?");
// Gives one row for each document with at least one new, edited or deleted note. A note that
// carries both a document id and a book id makes both be listed, here and in the query for books.
const QString kDocumentsToPush = QStringLiteral(
    "SELECT document_id,COUNT(*) as notecount FROM ebooknote WHERE (modified=1 or deleted=1 or "
    "server_id<=0) AND document_id>0 AND author_pin=? GROUP BY document_id");
const QString kBooksToPush = QStringLiteral(
    "SELECT book_id,count(*) as notecount FROM ebooknote WHERE (modified=1 or deleted=1 or "
    "server_id<=0) AND book_id>0 AND author_pin=? GROUP BY book_id");

// Rows marked deleted count as well. A server note the user deleted on the device is therefore not
// inserted a second time while its deletion waits.
const QString kCountServerCopyOfDocument =
    QStringLiteral("SELECT count(*) FROM ebooknote WHERE server_id=? and document_id=?");
const QString kCountServerCopyOfBook =
    QStringLiteral("SELECT count(*) FROM ebooknote WHERE server_id=? and book_id=?");
// The nineteen columns must stay in the order of the list in saveNote. The date comes before the
// sharing flag here and after it in the two updates, so noteValues cannot serve the insert.
const QString kInsertNote = QStringLiteral(
    "INSERT INTO ebooknote (server_id,book_id,document_id,author_pin,author_id,chapter_id,"
    "chapter_itemref,navi_title,start_para_idx,start_offset_in_para,end_para_idx,"
    "end_offset_in_para,digest,pdf_page,pdf_xoffset,pdf_yoffset,content,create_dt,isshared) "
    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
// Clears modified because the values came from the server and need no upload. The deleted flag is
// left as it is, so a note deleted on the device stays deleted when a server version arrives.
const QString kUpdateByServerID = QStringLiteral(
    "UPDATE ebooknote SET start_para_idx=?, start_offset_in_para=?, end_para_idx=?, "
    "end_offset_in_para=?, digest=?,pdf_page=?,pdf_xoffset=?,pdf_yoffset=?, content=?, "
    "isshared=?,create_dt=?, modified=0 WHERE server_id=?");
// Sets modified so that the edit is uploaded, and clears deleted so that saving a note marked
// deleted brings it back.
const QString kUpdateByID = QStringLiteral(
    "UPDATE ebooknote SET start_para_idx=?, start_offset_in_para=?, end_para_idx=?, "
    "end_offset_in_para=?, digest=?, pdf_page=?,pdf_xoffset=?,pdf_yoffset=?, content=?, "
    "isshared=?,create_dt=?, modified=1, deleted=0 WHERE id=?");
// After a document's note was saved, the copies of its server note filed under the store book
// go; the document's own rows, the one just written among them, stay.
const QString kDeleteBookCopiesOfServerNote =
    QStringLiteral("DELETE FROM ebooknote WHERE server_id=? and book_id=? AND document_id<>?");

const QString kSaveServerID =
    QStringLiteral("UPDATE ebooknote SET server_id=?, modified=0 WHERE id=?");
const QString kDeletedFlag = QStringLiteral("SELECT deleted FROM ebooknote WHERE id=?");
const QString kDeleteNote = QStringLiteral("DELETE FROM ebooknote WHERE id=?");
const QString kClearModified = QStringLiteral("UPDATE ebooknote SET modified=0 WHERE id=?");
// The condition deleted=0 keeps the time of the first deletion when the same note is deleted
// again. That time goes into create_dt.
const QString kMarkUploadedDeleted = QStringLiteral(
    "UPDATE ebooknote SET deleted=1, modified=0, create_dt=? WHERE id=? AND server_id>0 AND "
    "server_id is not NULL AND deleted=0");
// Covers -1 and 0. A null server id fails this comparison, which is why the statement for null
// follows separately.
const QString kDeleteNeverUploaded =
    QStringLiteral("DELETE FROM ebooknote WHERE server_id<1 AND id=?");
const QString kDeleteNullServerID =
    QStringLiteral("DELETE FROM ebooknote WHERE server_id is NULL AND id=?");
// Not limited to one note, book or account: any row deleted before it reached the server goes.
const QString kCleanNeverUploaded =
    QStringLiteral("DELETE FROM ebooknote WHERE server_id<1 AND deleted=1");
const QString kCleanNullServerID =
    QStringLiteral("DELETE FROM ebooknote WHERE server_id is NULL AND deleted=1");
// Marks the listed notes whether or not they were uploaded; kBatchClean then removes those without
// a server id. %1 takes the text made by sqlIntegerList.
const QString kBatchMarkDeleted = QStringLiteral(
    "UPDATE ebooknote SET deleted=1, modified=0, create_dt=? WHERE id IN (%1) AND deleted=0");
const QString kBatchClean = QStringLiteral(
    "DELETE FROM ebooknote WHERE (server_id <= 0 OR server_id is NULL) AND deleted=1");
const QString kCountNote = QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE id=?");
const QString kDeleteByServerID = QStringLiteral("DELETE FROM ebooknote WHERE server_id=?");

// notesync: "%bk_id" is doc_id or book_id here.
const QString kOwnUpdateDt = QStringLiteral(
    "SELECT last_update_dt FROM notesync WHERE user_pin=? AND target_user=? AND %bk_id=?");
const QString kAuthorUpdateDt = QStringLiteral(
    "SELECT last_update_dt FROM notesync WHERE user_pin=? AND target_user_id=? AND %bk_id=?");
// The inner select finds the id of the account's own row for this entity, and REPLACE then
// overwrites that row. With no such row the id is null and a new one is inserted. Pin and entity
// are bound twice, first for the select and then for the values.
const QString kUpsertOwnUpdateDt = QStringLiteral(
    "INSERT OR REPLACE INTO notesync (id,user_pin,%bk_id,target_user,last_update_dt) "
    "values((                      select id from notesync where user_pin=? AND target_user = "
    "user_pin AND %bk_id=?                      ),?,?,?,?)");
// Changes an existing row and creates none: an imported author's row comes from
// saveImportNoteWithUserPin.
const QString kUpdateAuthorUpdateDt = QStringLiteral(
    "UPDATE notesync SET last_update_dt=? WHERE user_pin=? AND target_user_id=? AND %bk_id=?");
// The last condition takes out the account's own row, which shares the table and holds the fetch
// time of its own notes.
const QString kImportedAuthors =
    QStringLiteral("SELECT * from notesync WHERE user_pin=? AND %bk_id=? AND target_user<>?;");
const QString kHasImport = QStringLiteral(
    "SELECT COUNT(*) from notesync WHERE user_pin=? AND %bk_id=? AND target_user_id=?");
const QString kInsertImport = QStringLiteral(
    "INSERT INTO notesync (user_pin,target_user,target_user_id,%bk_id,last_update_dt,"
    "target_user_nickname,target_user_avatar) VALUES (?,?,?,?,?,?,?)");
const QString kDeleteImport =
    QStringLiteral("DELETE FROM notesync WHERE user_pin=? AND target_user_id=? AND %bk_id=?");
// Leaves out user_pin on purpose of its use: it counts the imports of all accounts on the device,
// since they share the author's note rows.
const QString kCountImports =
    QStringLiteral("SELECT COUNT(*) FROM notesync WHERE target_user_id=? AND %bk_id=?");
const QString kDeleteAuthorNotes =
    QStringLiteral("DELETE FROM ebooknote WHERE %bk_id=? AND author_id=?");
const QString kUserWithImports =
    QStringLiteral("SELECT * FROM notesync WHERE target_user_id=? LIMIT 1");

const QString kViewOnlineOfBook =
    QStringLiteral("SELECT open_online_notes FROM ebookprogress WHERE book_id=? AND user_pin=?");
const QString kViewOnlineOfDocument = QStringLiteral(
    "SELECT open_online_notes FROM ebookprogress WHERE document_id=? AND user_pin=?");
// An update alone, so the choice is kept just where the user already has a progress row for the
// entity.
const QString kSaveViewOnlineOfBook =
    QStringLiteral("UPDATE ebookprogress SET open_online_notes=? WHERE book_id=? AND user_pin=?");
const QString kSaveViewOnlineOfDocument = QStringLiteral(
    "UPDATE ebookprogress SET open_online_notes=? WHERE document_id=? AND user_pin=?");

// An entity id carries its kind in its sign: positive is a store book, negative a document, 0
// nothing. The tables hold positive ids, so -15 is looked up as document 15 and 900 as book 900.
qint64 magnitude(qint64 entityID) {
    return entityID < 0 ? -entityID : entityID;
}

// A null author is never the current user: it is looked up by author id.
bool isCurrentUser(const QString& author) {
    return !author.isNull() && author == UserPinProvider::current();
}

// Fills in the column names, which cannot be bound as values. For entity -15 and own notes,
// kAllNotes becomes "WHERE document_id=? AND author_pin=? AND deleted=0". All occurrences are
// replaced, as kNaviTitles needs. Entity 0 would select document_id, so the callers turn it away
// first.
QString withColumns(QString statement, qint64 entityID, bool ownNotes) {
    statement.replace(QStringLiteral("%au_id"),
                      ownNotes ? QStringLiteral("author_pin") : QStringLiteral("author_id"));
    statement.replace(QStringLiteral("%bk_id"),
                      entityID <= 0 ? QStringLiteral("document_id") : QStringLiteral("book_id"));
    return statement;
}

// The notesync form: doc_id for documents.
QString withSyncColumn(QString statement, qint64 entityID) {
    return statement.replace(QStringLiteral("%bk_id"),
                             entityID <= 0 ? QStringLiteral("doc_id") : QStringLiteral("book_id"));
}

// The sort is stable, so notes that compare as equal keep the order the query gave them.
RXDBManager::BookNoteItems sortedByPlace(RXDBManager::BookNoteItems notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    return notes;
}

// One server note can have several rows, such as copies under a document and under a store book;
// the last one read wins.
std::shared_ptr<BookNoteItem> lastOf(const RXDBManager::BookNoteItems& notes) {
    return notes.empty() ? nullptr : notes.back();
}

// Eleven values in the order of the placeholders shared by kUpdateByServerID and kUpdateByID; the
// caller appends the twelfth, the id for the WHERE clause. Paragraph positions are unsigned in the
// note and are cast because the database stores signed integers.
QVariantList noteValues(const BookNoteItem& note) {
    return {qint64(note.startParaIdx()),
            qint64(note.startOffsetInPara()),
            qint64(note.endParaIdx()),
            qint64(note.endOffsetInPara()),
            note.digest(),
            note.pdfPage(),
            note.xOffset(),
            note.yOffset(),
            note.noteContent(),
            note.allowedToShare(),
            note.updateDt()};
}

// Saves one note inside the caller's block and transaction: insert, or update by server id
// (a server version) or by local id (an edit on the device); then the store book's copies of
// a document's server note go. The success of the insert or update.
bool saveNote(KQDatabase& db, BookNoteItem& note) {
    qint64 serverCopies = 0;
    // Copies are counted within the note's own document or book. The same server note filed
    // elsewhere does not stop the insert. Without a positive server id the count stays 0.
    if (note.noteServerID() > 0) {
        serverCopies =
            note.documentID() > 0
                ? db.longForQuery(kCountServerCopyOfDocument,
                                  {note.noteServerID(), note.documentID()})
                : db.longForQuery(kCountServerCopyOfBook, {note.noteServerID(), note.ebookID()});
    }

    // With local id -1 and server id -1 the note is inserted. With local id -1 and server id 700
    // it is inserted if the entity has no row for 700, and otherwise updated by server id. With
    // local id 42 it is updated by that id, whatever its server id.
    const bool insert = note.noteID() <= 0 && (note.noteServerID() == -1 || serverCopies == 0);
    bool ok = false;
    qint64 insertedID = 0;
    if (insert) {
        ok = db.executeUpdate(kInsertNote,
                              {note.noteServerID(), note.ebookID(), note.documentID(),
                               note.authorPIN(), note.authorID(), note.chapterID(),
                               note.chapterItemRef(), note.naviTitle(), qint64(note.startParaIdx()),
                               qint64(note.startOffsetInPara()), qint64(note.endParaIdx()),
                               qint64(note.endOffsetInPara()), note.digest(), note.pdfPage(),
                               note.xOffset(), note.yOffset(), note.noteContent(), note.updateDt(),
                               note.allowedToShare()});
        // Read straight after the insert, before another insert on this connection could replace
        // the value.
        insertedID = ok ? db.lastInsertRowId() : 0;
    } else if (note.noteID() == -1) {
        ok = db.executeUpdate(kUpdateByServerID,
                              noteValues(note) + QVariantList{note.noteServerID()});
    } else {
        ok = db.executeUpdate(kUpdateByID, noteValues(note) + QVariantList{note.noteID()});
    }

    // For server note 700 in document 15 bound to book 900, this removes rows of note 700 under
    // book 900 that belong to another document id, such as 0. Notes not yet on the server have no
    // such copies to look for.
    if (ok && note.documentID() > 0 && note.ebookID() != 0 && note.noteServerID() > 0) {
        db.executeUpdate(kDeleteBookCopiesOfServerNote,
                         {note.noteServerID(), note.ebookID(), note.documentID()});
    }
    // Gives the caller's note its new row id, so that saving the same object again updates the row
    // instead of inserting a second one.
    if (ok && insert && note.noteID() == -1) {
        note.setNoteID(qint32(insertedID));
    }
    return ok;
}

// Deletes one note inside the caller's block and transaction: an uploaded note is marked
// deleted with the time (the sync deletes it on the server), any other removed, and deleted
// notes that never reached the server are cleaned away. True when every step ran.
bool deleteNote(KQDatabase& db, qint32 noteID, const QDateTime& now) {
    // The statements sort out the note by its server id: 700 is marked, -1 or 0 is removed by the
    // second and null by the third. "&& ok" stands after each call so that a failed step does not
    // keep the later ones from running.
    bool ok = db.executeUpdate(kMarkUploadedDeleted, {now, noteID});
    ok = db.executeUpdate(kDeleteNeverUploaded, {noteID}) && ok;
    ok = db.executeUpdate(kDeleteNullServerID, {noteID}) && ok;
    ok = db.executeUpdate(kCleanNeverUploaded) && ok;
    return db.executeUpdate(kCleanNullServerID) && ok;
}

// The entity id is sent with its sign, so an observer can tell a document from a store book. Both
// callers post after their database block has ended, not from inside it.
void postImportChange(const char* name, const std::shared_ptr<RXUser>& author, qint64 entityID) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(name), {},
        {{QString::fromLatin1(RXDBManager::kAuthorKey), platform::Codable::wrap(author)},
         {QString::fromLatin1(RXDBManager::kEbookIDKey), entityID}});
}

} // namespace

qint64 RXDBManager::allLocalNotesCountWithEbookID(qint64 entityID, const QString& authorUID) {
    qint64 count = 0;
    // Entity 0 names nothing; counting by document_id 0 would count every store book's notes.
    if (entityID == 0) {
        return count;
    }
    const QString currentPin = UserPinProvider::current();
    // A null author means the current user here, unlike in allNotesWithEbookID, where a null
    // author is looked up by author id. The pin is read once so that the bound value and the
    // chosen column agree.
    const QString author = authorUID.isNull() ? currentPin : authorUID;
    const QString statement = withColumns(kCountNotes, entityID, author == currentPin);
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(statement, {magnitude(entityID), author});
    });
    return count;
}

RXDBManager::BookNoteItems RXDBManager::allNotesWithEbookID(qint64 entityID,
                                                            const QString& authorUID) {
    if (entityID == 0) {
        return {};
    }
    // The query has no ORDER BY; the order by place comes from the notes' own comparison. The
    // author is matched as a pin if he is the current user, otherwise as a numeric id.
    return sortedByPlace(parsedRows(withColumns(kAllNotes, entityID, isCurrentUser(authorUID)),
                                    {magnitude(entityID), authorUID}, parseEbookNoteEntities));
}

// The user is compared with author_pin in both statements, whether or not he is the current user,
// so an imported author's numeric id finds nothing by way of author_id here.
RXDBManager::BookNoteItems RXDBManager::notesWithEbookID(qint64 entityID,
                                                         const QString& chapterItemRef,
                                                         const QString& userPin) {
    if (entityID == 0) {
        return {};
    }
    return sortedByPlace(parsedRows(entityID < 0 ? kChapterNotesOfDocument : kChapterNotesOfBook,
                                    {magnitude(entityID), userPin, chapterItemRef},
                                    parseEbookNoteEntities));
}

QStringList RXDBManager::noteBookNaviTitles(qint64 entityID, const QString& authorUID) {
    QStringList titles;
    if (entityID == 0) {
        return titles;
    }
    const QString statement = withColumns(kNaviTitles, entityID, isCurrentUser(authorUID));
    inDatabase([&](KQDatabase& db) {
        // Author first, then entity, to match the placeholders of kNaviTitles.
        KQResultSet rows = db.executeQuery(statement, {authorUID, magnitude(entityID)});
        while (rows.next()) {
            const QString title = rows.stringForColumnIndex(0);
            // A null title becomes an empty one. Handed back to notesWithNavititle, it selects the
            // notes without a title.
            titles.append(title.isNull() ? QStringLiteral("") : title);
        }
    });
    return titles;
}

RXDBManager::BookNoteItems RXDBManager::notesWithNavititle(const QString& title, qint64 entityID,
                                                           const QString& authorUID) {
    if (entityID == 0) {
        return {};
    }
    const QString statement = withColumns(title.isEmpty() ? kNotesWithoutTitle : kNotesWithTitle,
                                          entityID, isCurrentUser(authorUID));
    // A null title is bound as an empty string so that navi_title=? can match rows that store an
    // empty title; the null rows are found by the other half of the condition.
    const QString bound = title.isNull() ? QStringLiteral("") : title;
    return parsedRows(statement, {magnitude(entityID), authorUID, bound}, parseEbookNoteEntities);
}

// Returns new notes and edited ones together; a server id of -1 tells a new one apart. Deleted
// notes have to be fetched through allLocalDeletedNotesWithEbookID.
RXDBManager::BookNoteItems RXDBManager::allNotUploadedNotesWithEbookID(qint64 entityID,
                                                                       const QString& userPin) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(entityID <= 0 ? kNotUploadedOfDocument : kNotUploadedOfBook,
                      {magnitude(entityID), userPin}, parseEbookNoteEntities);
}

// Deleted notes whose server copy still has to go. After the server has removed one,
// markNoteSyncWithRemote drops its row.
RXDBManager::BookNoteItems RXDBManager::allLocalDeletedNotesWithEbookID(qint64 entityID,
                                                                        const QString& userPin) {
    if (entityID == 0) {
        return {};
    }
    return parsedRows(entityID <= 0 ? kDeletedOfDocument : kDeletedOfBook,
                      {magnitude(entityID), userPin}, parseEbookNoteEntities);
}

// Finds rows marked deleted too, so a caller can recognise a server note that the user has removed
// on this device.
std::shared_ptr<BookNoteItem> RXDBManager::noteWithServerID(qint64 serverID) {
    return lastOf(parsedRows(kWithServerID, {serverID}, parseEbookNoteEntities));
}

// An invalid date drops the time condition instead of matching nothing.
std::shared_ptr<BookNoteItem> RXDBManager::noteWithServerIDNotDeleted(qint64 serverID,
                                                                      const QDateTime& afterDt) {
    return lastOf(
        afterDt.isValid()
            ? parsedRows(kLiveWithServerIDAfter, {serverID, afterDt}, parseEbookNoteEntities)
            : parsedRows(kLiveWithServerID, {serverID}, parseEbookNoteEntities));
}

qint64 RXDBManager::noteServerIDWithLocalID(qint32 noteID) {
    qint64 serverID = 0;
    inDatabase([&](KQDatabase& db) { serverID = db.longForQuery(kServerIDOfNote, {noteID}); });
    return serverID;
}

// Documents come first, then store books. An entity with several waiting notes appears once in its
// group, because the queries group by id.
RXDBManager::BookModels RXDBManager::allNeedSyncNotesEbooks(const QString& userPin) {
    std::vector<qint64> documentIDs;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kDocumentsToPush, {userPin});
        while (rows.next()) {
            documentIDs.push_back(rows.longLongIntForColumn("document_id"));
        }
    });
    BookModels books;
    // documentWithDocID opens a database block of its own, so the ids are collected first and the
    // lookup waits until the block above has ended. It answers null for a document that is no
    // longer live; the book is listed all the same, with that null document.
    for (const qint64 documentID : documentIDs) {
        auto book = std::make_shared<BookModel>();
        book->setDoc(documentWithDocID(documentID, userPin));
        books.push_back(std::move(book));
    }
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kBooksToPush, {userPin});
        while (rows.next()) {
            auto book = std::make_shared<BookModel>();
            // Just the id is filled in; title, author and the rest are not loaded for store books.
            book->setBookID(rows.longLongIntForColumn("book_id"));
            books.push_back(std::move(book));
        }
    });
    return books;
}

// Needs rows with all the columns of ebooknote, hence the SELECT * in the queries that use it. The
// rows are closed on return.
RXDBManager::BookNoteItems RXDBManager::parseEbookNoteEntities(KQResultSet& rows) {
    BookNoteItems notes;
    while (rows.next()) {
        const qint64 documentID = rows.longLongIntForColumn("document_id");
        const QString pin = rows.stringForColumn("author_pin");
        // A positive document id decides the kind of note, even if the row names a store book as
        // well; book_id is read just for the other rows.
        auto note = documentID >= 1
                        ? BookNoteItem::initWithDocumentID(documentID, pin)
                        : BookNoteItem::initWithEbookID(rows.longLongIntForColumn("book_id"), pin);
        note->setAuthorID(rows.longLongIntForColumn("author_id"));
        note->setNoteID(rows.intForColumn("id"));
        note->setNoteServerID(rows.longLongIntForColumn("server_id"));
        note->setChapterID(rows.longLongIntForColumn("chapter_id"));
        note->setChapterItemRef(rows.stringForColumn("chapter_itemref"));
        note->setStartOffsetInPara(quint64(rows.longLongIntForColumn("start_offset_in_para")));
        note->setStartParaIdx(quint64(rows.longLongIntForColumn("start_para_idx")));
        note->setEndParaIdx(quint64(rows.longLongIntForColumn("end_para_idx")));
        note->setEndOffsetInPara(quint64(rows.longLongIntForColumn("end_offset_in_para")));
        note->setNaviTitle(rows.stringForColumn("navi_title"));
        note->setDigest(rows.stringForColumn("digest"));
        note->setPdfPage(rows.longLongIntForColumn("pdf_page"));
        note->setXOffset(rows.doubleForColumn("pdf_xoffset"));
        note->setYOffset(rows.doubleForColumn("pdf_yoffset"));
        note->setNoteContent(rows.stringForColumn("content"));
        // Despite its name the column holds the time of the last change: saving writes the update
        // time to it and deleting writes the time of deletion.
        note->setUpdateDt(rows.dateForColumn("create_dt"));
        note->setAllowedToShare(rows.boolForColumn("isshared"));
        note->setIsDeletedAtLocal(rows.boolForColumn("deleted"));
        notes.push_back(std::move(note));
    }
    rows.close();
    return notes;
}

// The transaction holds the insert or update together with the removal of the store book's copies.
// A newly inserted note with local id -1 carries its row id afterwards.
bool RXDBManager::saveNoteToDatabase(BookNoteItem& note) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = saveNote(db, note);
        db.commit();
    });
    return ok;
}

bool RXDBManager::saveNotesToDatabase(const BookNoteItems& notes) {
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (const auto& note : notes) {
            if (note) {
                // saveNote stands before "&& ok" so that one failure does not stop the remaining
                // notes. Those that succeed are committed; the result merely reports that
                // something failed. Null entries are skipped.
                ok = saveNote(db, *note) && ok;
            }
        }
        ok = db.commit() && ok;
    });
    // ok starts as true, so without a database queue it would still read as success; the second
    // test turns that into false. An empty list succeeds.
    return ok && dbQueue_;
}

// All or nothing, unlike saveNotesToDatabase: the notes merged into this one disappear exactly
// when it is stored. If a deletion, the save or the commit fails, the rollback brings them back.
bool RXDBManager::saveMergedNote(BookNoteItem& mergedNote, const BookNoteItems& notesToDel) {
    const qint32 formerID = mergedNote.noteID();
    const QDateTime now = platform::Clock::current().now();
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.beginTransaction();
        for (const auto& note : notesToDel) {
            // After the first failure the remaining deletions are skipped, since the rollback will
            // undo the earlier ones anyway.
            if (ok && note) {
                ok = deleteNote(db, note->noteID(), now);
            }
        }
        ok = ok && saveNote(db, mergedNote) && db.commit();
        // If beginning the transaction failed there is none to roll back, hence the check.
        if (!ok && db.inTransaction()) {
            db.rollback();
        }
    });
    if (!ok) {
        // saveNote may already have set the id of a row that the rollback removed. Left in place,
        // it would make the next save update a row that does not exist instead of inserting the
        // note.
        mergedNote.setNoteID(formerID);
    }
    return ok;
}

// Called with the id the server gave the note. Clearing modified along with it takes the note off
// the list of those to upload.
bool RXDBManager::saveNoteServerIDToDatabase(qint32 noteID, qint64 serverID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) { ok = db.executeUpdate(kSaveServerID, {serverID, noteID}); });
    return ok;
}

// The last step after the server has accepted a change. A row marked deleted was kept for that
// purpose and is now removed; a live one just loses its modified mark.
bool RXDBManager::markNoteSyncWithRemote(qint32 noteID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.longForQuery(kDeletedFlag, {noteID}) > 0
                 ? db.executeUpdate(kDeleteNote, {noteID})
                 : db.executeUpdate(kClearModified, {noteID});
    });
    return ok;
}

// A note known to the server stays as a marked row until markNoteSyncWithRemote removes it; one
// that was never uploaded is gone at once.
bool RXDBManager::deleteNoteFromDatabase(qint32 noteID) {
    bool ok = false;
    const QDateTime now = platform::Clock::current().now();
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = deleteNote(db, noteID, now);
        db.commit();
    });
    return ok;
}

bool RXDBManager::batchDeleteNoteFromDB(const std::vector<qint64>& noteIDs) {
    if (noteIDs.empty()) {
        return true;
    }
    bool ok = false;
    const QDateTime now = platform::Clock::current().now();
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // The ids go into the text because their number varies; 3 and 8 give "id IN (3,8)". The
        // time remains a bound value. Marking has to come first, as the cleaning statement finds
        // rows by their deleted mark.
        db.executeUpdate(kBatchMarkDeleted.arg(sqlIntegerList(noteIDs)), {now});
        ok = db.executeUpdate(kBatchClean);
        db.commit();
    });
    return ok;
}

// Removes the row outright, uploaded or not, and leaves no mark from which a sync could learn of
// it. The count makes the result false when there is no such note, because a DELETE that matches
// no row is not an error in SQL.
bool RXDBManager::deleteNoteCompelete(qint32 noteID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountNote, {noteID}) > 0) {
            ok = db.executeUpdate(kDeleteNote, {noteID});
        }
    });
    return ok;
}

// Removes all local copies of the server note, under documents and store books alike. Unlike
// deleteNoteCompelete it does not check first that a row exists.
bool RXDBManager::deleteNoteCompeleteWithServerID(qint64 serverID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) { ok = db.executeUpdate(kDeleteByServerID, {serverID}); });
    return ok;
}

// The epoch stands for "not fetched yet": it is returned for entity 0, for a missing row and for a
// null date, and it is also what a new import is stored with.
QDateTime RXDBManager::lastEbookNoteUpdateDt(const QString& userPin, const QString& authorUID,
                                             qint64 entityID) {
    if (entityID == 0) {
        return KQDatabase::dateFromSeconds(0);
    }
    // Own means that the author equals the pin passed in, not the pin of the current user as in
    // the note queries. A null author is treated as an imported one.
    const bool own = !authorUID.isNull() && authorUID == userPin;
    const QString statement = withSyncColumn(own ? kOwnUpdateDt : kAuthorUpdateDt, entityID);
    QDateTime date = KQDatabase::dateFromSeconds(0);
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(statement, {userPin, authorUID, magnitude(entityID)});
        if (rows.next() && !rows.columnIndexIsNull(0)) {
            date = rows.dateForColumnIndex(0);
        }
    });
    return date;
}

bool RXDBManager::saveEbookNoteSyncUpdateDt(const QString& userPin, const QString& authorUID,
                                            qint64 entityID, const QDateTime& date) {
    if (entityID == 0) {
        return false;
    }
    const bool own = !authorUID.isNull() && authorUID == userPin;
    const qint64 key = magnitude(entityID);
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        // The account's own row is created when missing, as nothing else here inserts it. An
        // imported author's time is written just to a row that an import has made.
        ok = own ? db.executeUpdate(withSyncColumn(kUpsertOwnUpdateDt, entityID),
                                    {userPin, key, userPin, key, authorUID, date})
                 : db.executeUpdate(withSyncColumn(kUpdateAuthorUpdateDt, entityID),
                                    {date, userPin, authorUID, key});
    });
    return ok;
}

// The users carry id, nickname and avatar but no pin; userWithImportNotes sets the pin as well.
RXDBManager::RXUsers RXDBManager::importedNoteAuthors(const QString& userPin, qint64 entityID) {
    if (entityID == 0) {
        return {};
    }
    RXUsers authors;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(withSyncColumn(kImportedAuthors, entityID),
                                           {userPin, magnitude(entityID), userPin});
        while (rows.next()) {
            auto user = RXUser::initWithUserID(rows.longLongIntForColumn("target_user_id"));
            user->setNickName(rows.stringForColumn("target_user_nickname"));
            user->setAvatarURL(QUrl(rows.stringForColumn("target_user_avatar")));
            authors.push_back(std::move(user));
        }
    });
    return authors;
}

bool RXDBManager::hasImportedNoteWithUserPin(const QString& userPin, qint64 targetID,
                                             qint64 entityID) {
    if (entityID == 0) {
        return false;
    }
    qint64 count = 0;
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(withSyncColumn(kHasImport, entityID),
                                {userPin, magnitude(entityID), targetID});
    });
    return count > 0;
}

// Records the link between account, author and entity; the notes themselves are not written here.
// Importing the same author again succeeds without a second row or a second notification.
bool RXDBManager::saveImportNoteWithUserPin(const QString& userPin,
                                            const std::shared_ptr<RXUser>& author,
                                            qint64 entityID) {
    if (entityID == 0) {
        return false;
    }
    if (!author) {
        return false;
    }
    // This check uses a database block of its own, so it is made before the one below is opened.
    if (hasImportedNoteWithUserPin(userPin, author->userID(), entityID)) {
        return true;
    }
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(withSyncColumn(kInsertImport, entityID),
                              {userPin, author->userPin(), author->userID(), magnitude(entityID),
                               KQDatabase::dateFromSeconds(0), author->nickName(),
                               author->avatarURL().toString()});
    });
    if (ok) {
        postImportChange(kReadImportBooknoteDidAddUserNotification, author, entityID);
    }
    return ok;
}

// Works in two steps, because accounts on the device share an author's notes. If two accounts
// import author 31 for book 900, the first removal leaves a count of 1 and the notes stay; the
// second brings it to 0 and they are deleted.
bool RXDBManager::deleteImportNoteWithUserPin(const QString& userPin,
                                              const std::shared_ptr<RXUser>& author,
                                              qint64 entityID) {
    if (entityID == 0) {
        return false;
    }
    if (!author) {
        return false;
    }
    const qint64 key = magnitude(entityID);
    bool removed = false;
    inDatabase([&](KQDatabase& db) {
        removed = db.executeUpdate(withSyncColumn(kDeleteImport, entityID),
                                   {userPin, author->userID(), key});
    });
    if (!removed) {
        return false;
    }
    // Posted once the link is gone but before the notes are deleted, so an observer that queries
    // ebooknote directly can still find them. The notification goes out even if the deletion below
    // then fails.
    postImportChange(kReadImportBooknoteDidRemoveUserNotification, author, entityID);
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(withSyncColumn(kCountImports, entityID), {author->userID(), key}) ==
            0) {
            // Passing false selects author_id, the column that belongs to the numeric id bound
            // here.
            ok = db.executeUpdate(withColumns(kDeleteAuthorNotes, entityID, false),
                                  {key, author->userID()});
        }
    });
    return ok;
}

// Looks across all accounts and entities and takes one row, so nickname and avatar are those
// stored with whichever import the database returns. Null when nobody has imported this author.
std::shared_ptr<RXUser> RXDBManager::userWithImportNotes(qint64 authorID) {
    std::shared_ptr<RXUser> user;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kUserWithImports, {authorID});
        if (rows.next()) {
            user = RXUser::initWithUserID(rows.longLongIntForColumn("target_user_id"));
            user->setUserPin(rows.stringForColumn("target_user"));
            user->setAvatarURL(QUrl(rows.stringForColumn("target_user_avatar")));
            user->setNickName(rows.stringForColumn("target_user_nickname"));
        }
    });
    return user;
}

// Stays false for entity 0, which names neither a book nor a document.
bool RXDBManager::viewAllOnlineNotes(const QString& userPin, qint64 entityID) {
    bool open = false;
    if (entityID == 0) {
        return open;
    }
    inDatabase([&](KQDatabase& db) {
        open = db.boolForQuery(entityID > 0 ? kViewOnlineOfBook : kViewOnlineOfDocument,
                               {magnitude(entityID), userPin});
    });
    return open;
}

bool RXDBManager::saveViewAllOnlineNotes(const QString& userPin, qint64 entityID, bool openOnline) {
    bool ok = false;
    if (entityID == 0) {
        return ok;
    }
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(entityID > 0 ? kSaveViewOnlineOfBook : kSaveViewOnlineOfDocument,
                              {openOnline, magnitude(entityID), userPin});
    });
    return ok;
}

// Builds the list for an IN clause from numbers alone, so the text holds digits, minus signs and
// commas. An empty vector gives an empty string; batchDeleteNoteFromDB returns before that can
// happen.
QString RXDBManager::sqlIntegerList(const std::vector<qint64>& ids) {
    QStringList texts;
    texts.reserve(qsizetype(ids.size()));
    for (const qint64 id : ids) {
        texts.append(QString::number(id));
    }
    return texts.join(u',');
}
