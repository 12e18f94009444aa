/*
 * Stores community notes in SQL and turns the stored rows into the objects readers receive. Writes
 * carry a NotesRow through insert or update; reads start from kSelect, either in byId or in the
 * text and arguments that ofAuthor builds for its caller to run, and the resulting map feeds
 * fields or noteObject. Nothing is kept in memory between calls, so the table must be registered
 * first. Visibility rests on two columns written together: is_private is the present state,
 * was_public remembers any public past.
 */
#include "tools/store-server/NotesTable.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace storeserver {

namespace {

// The server writes its times in China Standard Time, with the offset spelt out.
constexpr int kServerZoneSeconds = 8 * 3600;
// Must name the same offset as kServerZoneSeconds: that one shifts the clock, this one is only
// appended as text, so changing one alone would make the written times denote another instant.
constexpr char kServerZone[] = "+08:00";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A missing column, a NULL or text that is no number reads as 0, so a misspelt name goes
// unnoticed.
qint64 whole(const QVariantMap& row, const char* name) {
    return row.value(key(name)).toLongLong();
}

} // namespace

void NotesTable::registerTables(ApiRegistry& registry) {
    // The table goes ahead of its indexes, which need it to exist. IF NOT EXISTS leaves an
    // existing table as it is, so a column added here does not reach a database that already has
    // the table. AUTOINCREMENT keeps ids from being reused, which guid relies on.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS community_notes ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " book_id INTEGER NOT NULL DEFAULT 0,"
                                     " document_id INTEGER NOT NULL DEFAULT 0,"
                                     " document_sign TEXT NOT NULL DEFAULT '',"
                                     " chapter_id INTEGER NOT NULL DEFAULT 0,"
                                     " chapter_itemref TEXT NOT NULL DEFAULT '',"
                                     " chapter_name TEXT NOT NULL DEFAULT '',"
                                     " from_para_index INTEGER NOT NULL DEFAULT 0,"
                                     " from_offset_in_para INTEGER NOT NULL DEFAULT 0,"
                                     " to_para_index INTEGER NOT NULL DEFAULT 0,"
                                     " to_offset_in_para INTEGER NOT NULL DEFAULT 0,"
                                     " pdf_page INTEGER NOT NULL DEFAULT 0,"
                                     " pdf_offset_x REAL NOT NULL DEFAULT 0,"
                                     " pdf_offset_y REAL NOT NULL DEFAULT 0,"
                                     " content TEXT NOT NULL DEFAULT '',"
                                     " quote_text TEXT NOT NULL DEFAULT '',"
                                     " is_private INTEGER NOT NULL DEFAULT 0,"
                                     " was_public INTEGER NOT NULL DEFAULT 0,"
                                     " written_at INTEGER NOT NULL DEFAULT 0,"
                                     " updated_at INTEGER NOT NULL,"
                                     " deleted INTEGER NOT NULL DEFAULT 0)"));
    // With author and book fixed, entries lie in order of updated_at and then id, so changes since
    // a given time can be read in order without a sort.
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS community_notes_by_book ON"
                                     " community_notes (user_id, book_id, updated_at, id)"));
    // Document notes all have book_id 0, so the index above cannot tell an author's documents
    // apart; the content sign can.
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS community_notes_by_sign ON"
                                     " community_notes (user_id, document_sign, updated_at, id)"));
    // Leaves out user_id, so it suits lookups of one chapter across authors.
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS community_notes_by_chapter ON"
                                     " community_notes (book_id, document_sign, chapter_itemref)"));
}

std::optional<qint64> NotesTable::insert(Store& store, const NotesRow& row) {
    // Values bind by position: the column list, the 21 placeholders and the arguments must change
    // together. was_public starts as the opposite of is_private.
    return store.run(
        QStringLiteral("INSERT INTO community_notes (user_id, book_id, document_id, document_sign,"
                       " chapter_id, chapter_itemref, chapter_name, from_para_index,"
                       " from_offset_in_para, to_para_index, to_offset_in_para, pdf_page,"
                       " pdf_offset_x, pdf_offset_y, content, quote_text, is_private, was_public,"
                       " written_at, updated_at, deleted)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.userId,
         row.bookId,
         row.documentId,
         row.documentSign,
         row.chapterId,
         row.chapterItemRef,
         row.chapterName,
         row.fromParaIndex,
         row.fromOffsetInPara,
         row.toParaIndex,
         row.toOffsetInPara,
         row.pdfPage,
         row.pdfOffsetX,
         row.pdfOffsetY,
         row.content,
         row.quoteText,
         row.isPrivate ? 1 : 0,
         row.isPrivate ? 0 : 1,
         row.writtenAt,
         row.updatedAt,
         row.deleted ? 1 : 0});
}

bool NotesTable::update(Store& store, qint64 id, const NotesRow& row) {
    // The two-argument MAX makes was_public one-way: a public note turned private gives MAX(1, 0)
    // = 1. The author, book and document values in the row are ignored, and the id binds last
    // because WHERE closes the statement.
    return store
        .run(QStringLiteral("UPDATE community_notes SET chapter_id = ?, chapter_itemref = ?,"
                            " chapter_name = ?, from_para_index = ?, from_offset_in_para = ?,"
                            " to_para_index = ?, to_offset_in_para = ?, pdf_page = ?,"
                            " pdf_offset_x = ?, pdf_offset_y = ?, content = ?, quote_text = ?,"
                            " is_private = ?, was_public = MAX(was_public, ?), written_at = ?,"
                            " updated_at = ?, deleted = ? WHERE id = ?"),
             {row.chapterId, row.chapterItemRef, row.chapterName, row.fromParaIndex,
              row.fromOffsetInPara, row.toParaIndex, row.toOffsetInPara, row.pdfPage,
              row.pdfOffsetX, row.pdfOffsetY, row.content, row.quoteText, row.isPrivate ? 1 : 0,
              row.isPrivate ? 0 : 1, row.writtenAt, row.updatedAt, row.deleted ? 1 : 0, id})
        .has_value();
}

std::optional<QVariantMap> NotesTable::byId(Store& store, qint64 id) {
    // The id is qualified because the joined users table has one too.
    const auto rows =
        store.query(key(kSelect) + QStringLiteral(" WHERE community_notes.id = ?"), {id});
    // A failed query and an unknown id give the same empty result, so callers cannot tell them
    // apart.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// The note's id and was_public have no place in NotesRow: the caller must keep the id for update,
// whose MAX preserves the stored mark.
NotesRow NotesTable::fields(const QVariantMap& row) {
    NotesRow note;
    note.userId = whole(row, "user_id");
    note.bookId = whole(row, "book_id");
    note.documentId = whole(row, "document_id");
    note.documentSign = row.value(key("document_sign")).toString();
    note.chapterId = whole(row, "chapter_id");
    note.chapterItemRef = row.value(key("chapter_itemref")).toString();
    note.chapterName = row.value(key("chapter_name")).toString();
    note.fromParaIndex = whole(row, "from_para_index");
    note.fromOffsetInPara = whole(row, "from_offset_in_para");
    note.toParaIndex = whole(row, "to_para_index");
    note.toOffsetInPara = whole(row, "to_offset_in_para");
    note.pdfPage = whole(row, "pdf_page");
    note.pdfOffsetX = row.value(key("pdf_offset_x")).toDouble();
    note.pdfOffsetY = row.value(key("pdf_offset_y")).toDouble();
    note.content = row.value(key("content")).toString();
    note.quoteText = row.value(key("quote_text")).toString();
    note.isPrivate = whole(row, "is_private") != 0;
    note.writtenAt = whole(row, "written_at");
    note.updatedAt = whole(row, "updated_at");
    note.deleted = whole(row, "deleted") != 0;
    return note;
}

NotesTable::Query NotesTable::ofAuthor(qint64 author, bool own, const QString& bookCondition,
                                       const QVariant& bookValue) {
    // The condition is pasted in verbatim without parentheses, so it must be fixed text with no
    // bare OR; only the value is bound. Arguments follow placeholder order, author first.
    Query query{key(kSelect) + QStringLiteral(" WHERE community_notes.user_id = ? AND ") +
                    bookCondition,
                {author, bookValue}};
    if (!own) {
        // Tests was_public rather than is_private so that a note since made private still comes
        // back and its withdrawal can be reported; one private from the start has 0 and stays out.
        query.sql += QStringLiteral(" AND community_notes.was_public = 1");
    }
    return query;
}

// The caller decides asDeleted, whatever the row's own flag says, so a note turned private can be
// shown to others as deleted.
QVariantMap NotesTable::noteObject(const QVariantMap& row, bool asDeleted) {
    QVariantMap note{{key("id"), whole(row, "id")},
                     {key("deleted"), asDeleted},
                     {key("updated_at"), serverTime(whole(row, "updated_at"))}};
    // Returning here keeps the text and place of a withdrawn note out of the answer.
    if (asDeleted) {
        return note;
    }
    // Each name is both the column read and the key written, so renaming a column also changes the
    // answer.
    for (const char* name :
         {"book_id", "document_id", "user_id", "chapter_id", "from_para_index",
          "from_offset_in_para", "to_para_index", "to_offset_in_para", "pdf_page"}) {
        note.insert(key(name), whole(row, name));
    }
    // qv_user_name exists only through kSelect's join; a row read without it would give an empty
    // name.
    for (const char* name :
         {"qv_user_name", "content", "chapter_itemref", "chapter_name", "quote_text"}) {
        note.insert(key(name), row.value(key(name)).toString());
    }
    note.insert(key("pdf_offset_x"), row.value(key("pdf_offset_x")).toDouble());
    note.insert(key("pdf_offset_y"), row.value(key("pdf_offset_y")).toDouble());
    note.insert(key("is_private"), whole(row, "is_private") != 0);
    note.insert(key("written_at"), serverTime(whole(row, "written_at")));
    note.insert(key("guid"), guid(whole(row, "id")));
    return note;
}

QString NotesTable::serverTime(qint64 seconds) {
    // The fixed offset makes the result independent of the machine's own zone: 0 gives
    // "1970-01-01T08:00:00+08:00".
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone(kServerZoneSeconds))
               .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           key(kServerZone);
}

QString NotesTable::guid(qint64 noteId) {
    // Derived from the row id alone and never stored: note 42 is "note-42" each time.
    return QStringLiteral("note-%1").arg(noteId);
}

} // namespace storeserver
