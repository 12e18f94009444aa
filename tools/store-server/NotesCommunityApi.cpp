// Everyone's public notes of a book: who wrote them ("/notes/users_list", page by page, with
// each author's number of notes and of characters written), the notes of one chapter
// ("/notes/notes_by_chapter"), and whether the reader liked a note ("/notes/recommended",
// which also names the note's community entity id; liking it goes through
// "/recommends/like" and "/recommends/unlike" with that id). Deleted and private notes are
// nobody's but their author's.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/NotesBook.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();
constexpr qint64 kAuthorsPerPage = 20;
constexpr qint64 kMaxPage = 100000;
constexpr int kMaxItemRef = 255;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

const QString kPublic =
    QStringLiteral(" AND community_notes.is_private = 0 AND community_notes.deleted = 0");

// GET /notes/users_list with "book_id" or "document_sign" and "page" (from 0, default 0): a
// JSON array of {"user", "note_count", "content_size"}, the authors with the most public
// notes in the book first, 20 a page.
ApiReply usersList(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const std::optional<NotesBook> book = NotesBook::read(fields);
    const auto page = fields.integer(key("page"), 0, kMaxPage, false);
    if (!fields.ok() || !book) {
        return ApiReply::parameterError();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT user_id, COUNT(*) AS note_count,"
                       " SUM(LENGTH(content)) AS content_size FROM community_notes WHERE ") +
            book->condition + kPublic +
            QStringLiteral(" GROUP BY user_id ORDER BY note_count DESC, user_id LIMIT ? OFFSET ?"),
        {book->value, kAuthorsPerPage, page.value_or(0) * kAuthorsPerPage});
    if (!rows) {
        return ApiReply::failure(key("-1"));
    }
    QVariantList authors;
    for (const QVariantMap& row : *rows) {
        const auto profile =
            AccountProfiles::byUserId(context.store, row.value(key("user_id")).toLongLong());
        if (!profile) {
            continue;
        }
        authors.append(QVariantMap{
            {key("user"), AccountProfiles::userObject(context.store, *profile, request.origin())},
            {key("note_count"), row.value(key("note_count")).toLongLong()},
            {key("content_size"), row.value(key("content_size")).toLongLong()}});
    }
    return ApiReply::jsonArray(authors);
}

// GET /notes/notes_by_chapter with "book_id" or "document_sign" and "chapter_itemref":
// {"notes": […]}, every public note of that chapter by place.
ApiReply notesByChapter(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const std::optional<NotesBook> book = NotesBook::read(fields);
    const auto itemRef = fields.text(key("chapter_itemref"), kMaxItemRef);
    if (!fields.ok() || !book) {
        return ApiReply::parameterError();
    }
    const auto rows = context.store.query(
        key(NotesTable::kSelect) + QStringLiteral(" WHERE ") + book->condition + kPublic +
            QStringLiteral(" AND community_notes.chapter_itemref = ? ORDER BY"
                           " community_notes.from_para_index,"
                           " community_notes.from_offset_in_para, community_notes.id"),
        {book->value, *itemRef});
    if (!rows) {
        return ApiReply::failure(key("-1"));
    }
    QVariantList notes;
    for (const QVariantMap& row : *rows) {
        notes.append(NotesTable::noteObject(row, false));
    }
    return ApiReply::ok({{key("notes"), notes}});
}

// POST /notes/recommended with "id" (a note's id; needs a user): "recommended" (whether the
// user liked it), "guid" (its entity id) and "recommend_num" (its likes). -1 for a note that
// is deleted, or private and not the user's.
ApiReply recommended(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto id = fields.integer(key("id"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto row = NotesTable::byId(context.store, *id);
    const NotesRow note = row ? NotesTable::fields(*row) : NotesRow();
    if (!row || note.deleted || (note.isPrivate && note.userId != request.user->id)) {
        return ApiReply::failure(key("-1"), QStringLiteral("no such note"));
    }
    const QString guid = NotesTable::guid(*id);
    const qint64 mine = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM recommends WHERE user_id = ? AND entity_guid = ?"),
        {request.user->id, guid});
    const qint64 likes = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?"), {guid});
    return ApiReply::ok(
        {{key("recommended"), mine > 0}, {key("guid"), guid}, {key("recommend_num"), likes}});
}

} // namespace

void registerNotesCommunityApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/notes/users_list"), usersList);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/notes/notes_by_chapter"),
                      notesByChapter);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/notes/recommended"), recommended);
}

} // namespace storeserver
