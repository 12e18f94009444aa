// Note synchronisation: a reader fetches the notes of one author in one book page by page
// ("/notes/user_book_notes.json") and pushes their own changes in one batch
// ("/notes/sync.json"). Both name the reader by "qv_user_name", which must be the user of the
// session cookie (the dispatcher checks it).
//
// A fetch answers the author's notes ordered by the server's change time and id. With
// "since_updated_at" alone it starts at that second (inclusive); with "since_id" too it starts
// after that (time, id), so a run of notes that share one second is paged through without
// repeats or gaps. The author's own fetch sees every note, deleted ones as tombstones; another
// reader sees only public notes, and a note that was public once and is now deleted or
// private as a tombstone, so that an imported copy goes away.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/NotesBook.h"
#include "tools/store-server/NotesClock.h"
#include "tools/store-server/NotesPushAction.h"
#include "tools/store-server/NotesPushBody.h"
#include "tools/store-server/NotesPushScripts.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();
constexpr qint64 kDefaultPage = 25;
constexpr qint64 kMaxPage = 100;
// A push of every note of a large book (ten thousand updates) in one body.
constexpr qsizetype kMaxPushContent = 32 * 1024 * 1024;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// GET /notes/user_book_notes.json with "book_id" or "document_sign", optional "user_id" (the
// author; the caller when absent), "since_updated_at" (seconds since 1970), "since_id" (only
// with a time) and "count" (1–100, default 25): {"total": notes in this page, "notes": […]}.
ApiReply fetchNotes(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const std::optional<NotesBook> book = NotesBook::read(fields);
    const auto authorId = fields.integer(key("user_id"), 1, kMaxId, false);
    const auto since = fields.integer(key("since_updated_at"), 0, kMaxId, false);
    const auto sinceId = fields.integer(key("since_id"), 0, kMaxId, false);
    const auto count = fields.integer(key("count"), 1, kMaxPage, false);
    if (!fields.ok() || !book || (sinceId && !since)) {
        return ApiReply::parameterError();
    }
    const qint64 author = authorId.value_or(request.user->id);
    const bool own = author == request.user->id;
    auto [sql, args] = NotesTable::ofAuthor(author, own, book->condition, book->value);
    if (since && sinceId) {
        sql += QStringLiteral(" AND (community_notes.updated_at > ? OR"
                              " (community_notes.updated_at = ? AND community_notes.id > ?))");
        args << *since << *since << *sinceId;
    } else if (since) {
        sql += QStringLiteral(" AND community_notes.updated_at >= ?");
        args << *since;
    }
    sql += QStringLiteral(" ORDER BY community_notes.updated_at, community_notes.id LIMIT ?");
    args << count.value_or(kDefaultPage);
    const auto rows = context.store.query(sql, args);
    if (!rows) {
        return ApiReply::failure(key("-1"));
    }
    QVariantList notes;
    for (const QVariantMap& row : *rows) {
        const bool gone = row.value(key("deleted")).toLongLong() != 0 ||
                          (!own && row.value(key("is_private")).toLongLong() != 0);
        notes.append(NotesTable::noteObject(row, gone));
    }
    return ApiReply::ok({{key("total"), notes.size()}, {key("notes"), notes}});
}

// POST /notes/sync.json, form field "notes": the JSON text {"notes": [actions]}. Answers a
// JSON array with one result per action, in order (NotesPushAction says which).
ApiReply pushNotes(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const QVariant text = request.fields.value(key("notes"));
    const auto actions = text.typeId() == QMetaType::QString
                             ? NotesPushBody::actions(text.toString())
                             : std::nullopt;
    if (!actions) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 now = NotesClock::nowSeconds(store);
    QVariantList results;
    store.exec(QStringLiteral("BEGIN"));
    for (const QVariant& action : *actions) {
        results.append(NotesPushAction::apply(store, request.user->id, action.toMap(), now));
    }
    if (!store.exec(QStringLiteral("COMMIT"))) {
        store.exec(QStringLiteral("ROLLBACK"));
        return ApiReply::failure(key("-1"));
    }
    const auto script = context.test ? NotesPushScripts::take(store) : std::nullopt;
    return NotesPushScripts::reply(results, script.value_or(QVariantMap()));
}

} // namespace

void registerNotesSyncApi(ApiRegistry& registry) {
    NotesTable::registerTables(registry);
    NotesClock::registerTables(registry);
    NotesPushScripts::registerTables(registry);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/notes/user_book_notes.json"),
                      fetchNotes);
    RouteOptions push;
    push.maxContent = kMaxPushContent;
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/notes/sync.json"), pushNotes, push);
}

} // namespace storeserver
