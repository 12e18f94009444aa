// One community user's notes of one book on the user's reading journey
// ("/notes/user_book_notes", in chapter order, page by page), and the author's own changes from
// there: deleting a note ("DELETE /notes/<id>") and making it public or private
// ("/notes/update_public"). Another reader sees only the author's live public notes (the
// sync's query, NotesTable::ofAuthor); nobody changes another author's notes. A deleted note
// stays as the tombstone the sync reports.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityBooks.h"
#include "tools/store-server/NotesClock.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace authornotes {

constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();
constexpr int kMaxOrder = 16;
constexpr char kChapterOrder[] = "chapter";
constexpr char kNoSuchNote[] = "20";
constexpr char kNoSuchNoteMessage[] = "笔记不存在或已删除";
constexpr char kNotOwnNote[] = "21";
constexpr char kNotOwnNoteMessage[] = "不能修改别人的笔记";
constexpr char kNotesPrefix[] = "/notes/";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// GET /notes/user_book_notes with the author ("user_id" or "name", else the caller), "book_id"
// or "document_id" (one of them), "page" (from 1), "count" (1–100, default 21) and "order"
// ("chapter", the only order): {"notes": [note objects]} by chapter, then place in it.
ApiReply userBookNotes(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId, false);
    const auto documentId = fields.integer(key("document_id"), 1, kMaxId, false);
    const std::optional<CommunityBooks::Page> page = CommunityBooks::readPage(fields);
    const auto order = fields.text(key("order"), kMaxOrder, false);
    if (!fields.ok() || !page || bookId.has_value() == documentId.has_value() ||
        (order && *order != QLatin1String(kChapterOrder))) {
        return ApiReply::parameterError();
    }
    const auto owner = CommunityBooks::listOwner(request, context.store, fields);
    if (const auto* refusal = std::get_if<ApiReply>(&owner)) {
        return *refusal;
    }
    const auto& author = std::get<CommunityBooks::ListOwner>(owner);
    auto [sql, args] =
        NotesTable::ofAuthor(author.id, author.own,
                             bookId ? QStringLiteral("community_notes.book_id = ?")
                                    : QStringLiteral("community_notes.document_id = ?"),
                             bookId ? *bookId : *documentId);
    sql += QStringLiteral(" AND community_notes.deleted = 0");
    if (!author.own) {
        sql += QStringLiteral(" AND community_notes.is_private = 0");
    }
    sql += QStringLiteral(" ORDER BY community_notes.chapter_id, community_notes.from_para_index,"
                          " community_notes.from_offset_in_para, community_notes.id"
                          " LIMIT ? OFFSET ?");
    args << page->limit << page->offset;
    const auto rows = context.store.query(sql, args);
    if (!rows) {
        return serverError();
    }
    QVariantList notes;
    for (const QVariantMap& row : *rows) {
        notes.append(NotesTable::noteObject(row, false));
    }
    return ApiReply::ok({{key("notes"), notes}});
}

// The caller's own live note `id`; otherwise the refusal.
std::variant<qint64, ApiReply> ownNote(const ApiRequest& request, ServerContext& context,
                                       qint64 id) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const std::optional<QVariantMap> note = NotesTable::byId(context.store, id);
    if (!note || note->value(key("deleted")).toLongLong() != 0) {
        return ApiReply::failure(key(kNoSuchNote), QString::fromUtf8(kNoSuchNoteMessage));
    }
    if (note->value(key("user_id")).toLongLong() != request.user->id) {
        return ApiReply::failure(key(kNotOwnNote), QString::fromUtf8(kNotOwnNoteMessage));
    }
    return id;
}

// DELETE /notes/<id>: the caller's note becomes a tombstone. {"success": true, "id"}.
ApiReply deleteNote(const ApiRequest& request, ServerContext& context) {
    bool numeric = false;
    const qint64 id = request.path.mid(qsizetype(sizeof(kNotesPrefix) - 1)).toLongLong(&numeric);
    if (!numeric || id < 1) {
        return ApiReply::parameterError();
    }
    const auto note = ownNote(request, context, id);
    if (const auto* refusal = std::get_if<ApiReply>(&note)) {
        return *refusal;
    }
    const bool stored =
        context.store
            .run(QStringLiteral("UPDATE community_notes SET deleted = 1, updated_at = ?"
                                " WHERE id = ?"),
                 {NotesClock::nowSeconds(context.store), id})
            .has_value();
    return stored ? ApiReply::ok({{key("success"), true}, {key("id"), id}}) : serverError();
}

// POST /notes/update_public with "id" and "note_action" ("on": public, "off": private):
// {"success": true, "is_private"}.
ApiReply updatePublic(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto id = fields.integer(key("id"), 1, kMaxId);
    const auto action = fields.text(key("note_action"), kMaxOrder);
    if (!fields.ok() || (*action != u"on" && *action != u"off")) {
        return ApiReply::parameterError();
    }
    const auto note = ownNote(request, context, *id);
    if (const auto* refusal = std::get_if<ApiReply>(&note)) {
        return *refusal;
    }
    const bool makePublic = *action == u"on";
    const bool stored =
        context.store
            .run(QStringLiteral("UPDATE community_notes SET is_private = ?,"
                                " was_public = MAX(was_public, ?), updated_at = ? WHERE id = ?"),
                 {makePublic ? 0 : 1, makePublic ? 1 : 0, NotesClock::nowSeconds(context.store),
                  *id})
            .has_value();
    return stored ? ApiReply::ok({{key("success"), true}, {key("is_private"), !makePublic}})
                  : serverError();
}

} // namespace authornotes

void registerCommunityNotesApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/notes/user_book_notes"),
                      authornotes::userBookNotes);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/notes/update_public"),
                      authornotes::updatePublic);
    registry.addRouteBelow(QStringLiteral("DELETE"), authornotes::key(authornotes::kNotesPrefix),
                           authornotes::deleteNote);
}

} // namespace storeserver
