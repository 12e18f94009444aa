#pragma once
// The community's notes and highlights: one row per note with its author, its book (a store
// book id, or an imported document's server id and content sign), its place, texts, public
// flag and times. A deleted note stays as a tombstone so that fetches can report the deletion,
// and a note that was ever public keeps a mark of it so that readers who imported it learn
// when it is deleted or made private. Also the note object the community answers with.

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

struct NotesRow {
    qint64 userId = 0;
    qint64 bookId = 0;     // 0 for a note of a document
    qint64 documentId = 0; // the document's server id; 0 for a note of a store book
    QString documentSign;  // the document's content sign; "" for a store book
    qint64 chapterId = 0;  // spine index
    QString chapterItemRef;
    QString chapterName;
    qint64 fromParaIndex = 0;
    qint64 fromOffsetInPara = 0;
    qint64 toParaIndex = 0;
    qint64 toOffsetInPara = 0;
    qint64 pdfPage = 0;
    double pdfOffsetX = 0;
    double pdfOffsetY = 0;
    QString content;
    QString quoteText;
    bool isPrivate = false;
    qint64 writtenAt = 0; // seconds since 1970, the author's change time
    qint64 updatedAt = 0; // seconds since 1970, the server's change time
    bool deleted = false;
};

class NotesTable {
public:
    // Every column of a note row, and its author's pin as "qv_user_name".
    static constexpr char kSelect[] =
        "SELECT community_notes.*, users.pin AS qv_user_name FROM community_notes"
        " JOIN users ON users.id = community_notes.user_id";

    static void registerTables(ApiRegistry& registry);

    // A select of kSelect's columns with its arguments.
    struct Query {
        QString sql;
        QVariantList args;
    };
    // One author's notes of one book (`bookCondition` on community_notes, with one "?" for
    // `bookValue`) as a reader sees them: the author every note, deleted ones too; anyone else
    // only notes that were ever public (a later condition tells the live public ones apart).
    static Query ofAuthor(qint64 author, bool own, const QString& bookCondition,
                          const QVariant& bookValue);

    // The new note's id, or nothing when the store fails.
    static std::optional<qint64> insert(Store& store, const NotesRow& row);
    // Writes every field of `row` over the note `id` (its author and book stay); a note made
    // public keeps the mark that it was. False when the store fails.
    static bool update(Store& store, qint64 id, const NotesRow& row);
    // The row of a note (deleted ones too), or nothing.
    static std::optional<QVariantMap> byId(Store& store, qint64 id);
    // The fields of a row read with kSelect.
    static NotesRow fields(const QVariantMap& row);

    // The note object of a row read with kSelect: every field of a live note, or only "id",
    // "deleted" and "updated_at" when `asDeleted`.
    static QVariantMap noteObject(const QVariantMap& row, bool asDeleted);
    // The server's way of writing a time: "2015-03-01T08:30:00+08:00".
    static QString serverTime(qint64 seconds);
    // The community entity id of a note (what likes name).
    static QString guid(qint64 noteId);
};

} // namespace storeserver
