// Test hooks of the notes area (only with --test-hooks): notes stored as if written on other
// devices (many at once, for paging and for the sync benchmark, or one with every field),
// changes made elsewhere (an edit, a deletion at a given time), the stored notes read back,
// scripted push replies and the area's clock.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/NotesClock.h"
#include "tools/store-server/NotesPushScripts.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <limits>

namespace storeserver {

namespace {

constexpr qint64 kMaxBookId = std::numeric_limits<qint32>::max();
constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max();
constexpr qint64 kMaxSeeded = 100000;
constexpr qint64 kMaxRepeats = 100;
constexpr int kMaxName = 255;
constexpr int kMaxText = 100000;
constexpr int kMaxScriptText = 64 * 1024;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key("-1"));
}

// The author ("user_name", made when new) and the book ("book_id", or "document_sign" with an
// optional "document_id") of a hook's notes; nothing when they are missing or wrong.
std::optional<NotesRow> readOwner(BodyFields& fields, ServerContext& context) {
    const auto name = fields.text(key("user_name"), kMaxName);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxBookId, false);
    const auto sign = fields.text(key("document_sign"), kMaxName, false);
    const auto documentId = fields.integer(key("document_id"), 1, kMaxWhole, false);
    if (!fields.ok() || bookId.has_value() == sign.has_value()) {
        return std::nullopt;
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return std::nullopt;
    }
    NotesRow row;
    row.userId = user->id;
    row.bookId = bookId.value_or(0);
    row.documentSign = sign.value_or(QString());
    row.documentId = documentId.value_or(0);
    return row;
}

// Lays the optional values of a hook's fields over `row`.
void readNoteFields(const ApiRequest& request, BodyFields& fields, NotesRow& row) {
    const auto whole = [&fields](const char* name, qint64& into) {
        into = fields.integer(key(name), 0, kMaxWhole, false).value_or(into);
    };
    whole("chapter_id", row.chapterId);
    whole("from_para_index", row.fromParaIndex);
    whole("from_offset_in_para", row.fromOffsetInPara);
    whole("to_para_index", row.toParaIndex);
    whole("to_offset_in_para", row.toOffsetInPara);
    whole("pdf_page", row.pdfPage);
    whole("written_at", row.writtenAt);
    whole("updated_at", row.updatedAt);
    row.isPrivate = fields.integer(key("is_private"), 0, 1, false).value_or(row.isPrivate) != 0;
    row.deleted = fields.integer(key("deleted"), 0, 1, false).value_or(row.deleted) != 0;
    const auto text = [&request](const char* name, QString& into) {
        const QString value = request.fields.value(key(name), into).toString();
        into = value.left(kMaxText);
    };
    text("chapter_itemref", row.chapterItemRef);
    text("chapter_name", row.chapterName);
    text("content", row.content);
    text("quote_text", row.quoteText);
    row.pdfOffsetX = request.fields.value(key("pdf_offset_x"), row.pdfOffsetX).toDouble();
    row.pdfOffsetY = request.fields.value(key("pdf_offset_y"), row.pdfOffsetY).toDouble();
}

// POST /__test/notes/seed with the owner fields, "count" (1–100000), "first_updated_at"
// (seconds; default now), "per_second" (notes that share each second; default 1),
// "is_private" (0 or 1), "chapter_itemref" (default "c1"), "chapter_id" (default 0): that
// many notes in one chapter, one paragraph each. Answers "user_id", "first_id", "last_id",
// "last_updated_at".
ApiReply seedNotes(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    std::optional<NotesRow> owner = readOwner(fields, context);
    const auto count = fields.integer(key("count"), 1, kMaxSeeded);
    const auto first = fields.integer(key("first_updated_at"), 1, kMaxWhole, false);
    const auto perSecond = fields.integer(key("per_second"), 1, kMaxSeeded, false);
    const auto isPrivate = fields.integer(key("is_private"), 0, 1, false);
    const auto chapterId = fields.integer(key("chapter_id"), 0, kMaxWhole, false);
    const auto itemRef = fields.text(key("chapter_itemref"), kMaxName, false);
    if (!fields.ok() || !owner) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 start = first.value_or(NotesClock::nowSeconds(store));
    NotesRow row = *owner;
    row.chapterId = chapterId.value_or(0);
    row.chapterItemRef = itemRef.value_or(key("c1"));
    row.isPrivate = isPrivate.value_or(0) != 0;
    store.exec(QStringLiteral("BEGIN"));
    std::optional<qint64> firstId;
    std::optional<qint64> lastId;
    for (qint64 i = 0; i < *count; ++i) {
        row.fromParaIndex = row.toParaIndex = i;
        row.toOffsetInPara = 10;
        row.content = QStringLiteral("笔记 %1").arg(i + 1);
        row.quoteText = QStringLiteral("摘录 %1").arg(i + 1);
        row.updatedAt = row.writtenAt = start + i / perSecond.value_or(1);
        lastId = NotesTable::insert(store, row);
        if (!lastId) {
            store.exec(QStringLiteral("ROLLBACK"));
            return serverError();
        }
        firstId = firstId.value_or(*lastId);
    }
    if (!store.exec(QStringLiteral("COMMIT"))) {
        return serverError();
    }
    return ApiReply::ok({{key("user_id"), row.userId},
                         {key("first_id"), *firstId},
                         {key("last_id"), *lastId},
                         {key("last_updated_at"), row.updatedAt}});
}

// POST /__test/notes/note with the owner fields and any note field ("chapter_id",
// "chapter_itemref", "chapter_name", the four paragraph fields, "pdf_page", "pdf_offset_x",
// "pdf_offset_y", "content", "quote_text", "is_private", "written_at", "updated_at" (default
// now), "deleted"): one note. Answers "id", "guid", "user_id".
ApiReply addNote(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    std::optional<NotesRow> row = readOwner(fields, context);
    if (!row) {
        return ApiReply::parameterError();
    }
    row->updatedAt = NotesClock::nowSeconds(context.store);
    readNoteFields(request, fields, *row);
    if (!request.fields.contains(key("written_at"))) {
        row->writtenAt = row->updatedAt;
    }
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto id = NotesTable::insert(context.store, *row);
    if (!id) {
        return serverError();
    }
    return ApiReply::ok(
        {{key("id"), *id}, {key("guid"), NotesTable::guid(*id)}, {key("user_id"), row->userId}});
}

// POST /__test/notes/change with "id" and any note field of /notes/note ("updated_at"
// defaults to now): the note as changed on another device, e.g. deleted at a given time.
ApiReply changeNote(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto id = fields.integer(key("id"), 1, kMaxWhole);
    const auto stored = id ? NotesTable::byId(context.store, *id) : std::nullopt;
    if (!stored) {
        return ApiReply::parameterError();
    }
    NotesRow row = NotesTable::fields(*stored);
    row.updatedAt = NotesClock::nowSeconds(context.store);
    readNoteFields(request, fields, row);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return NotesTable::update(context.store, *id, row) ? ApiReply::ok({{key("id"), *id}})
                                                       : serverError();
}

// GET /__test/notes, optionally with "user_name", "book_id" or "document_sign": "notes", the
// stored rows (deleted ones too, times in seconds), by id.
ApiReply listNotes(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(key("user_name"), kMaxName, false);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxBookId, false);
    const auto sign = fields.text(key("document_sign"), kMaxName, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    QString sql = key(NotesTable::kSelect) + QStringLiteral(" WHERE 1");
    QVariantList args;
    if (name) {
        sql += QStringLiteral(" AND users.pin = ?");
        args << *name;
    }
    if (bookId) {
        sql += QStringLiteral(" AND community_notes.book_id = ?");
        args << *bookId;
    }
    if (sign) {
        sql += QStringLiteral(" AND community_notes.document_sign = ?");
        args << *sign;
    }
    const auto rows =
        context.store.query(sql + QStringLiteral(" ORDER BY community_notes.id"), args);
    if (!rows) {
        return serverError();
    }
    QVariantList notes;
    for (const QVariantMap& row : *rows) {
        notes.append(row);
    }
    return ApiReply::ok({{key("notes"), notes}});
}

// POST /__test/notes/push-replies with any of "code" (an integer set on every result),
// "success" ("true", "false", or "none" to remove it), "results" (JSON array of objects laid
// over the results in order), "count" (the number of results sent), "status" (HTTP status)
// and "times" (pushes it holds for, default 1).
ApiReply scriptPushReplies(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto code = fields.integer(key("code"), std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max(), false);
    const auto success = fields.text(key("success"), kMaxName, false);
    const auto results = fields.text(key("results"), kMaxScriptText, false);
    const auto count = fields.integer(key("count"), 0, kMaxSeeded, false);
    const auto status = fields.integer(key("status"), 100, 599, false);
    const auto times = fields.integer(key("times"), 1, kMaxRepeats, false);
    const auto overlays = results ? platform::Json::parseArray(results->toUtf8())
                                  : platform::JsonResult<QVariantList>{};
    if (!fields.ok() || !overlays.ok() ||
        (success && *success != u"true" && *success != u"false" && *success != u"none")) {
        return ApiReply::parameterError();
    }
    QVariantMap script;
    if (code) {
        script.insert(key("code"), *code);
    }
    if (success) {
        script.insert(key("success"), *success);
    }
    if (results) {
        script.insert(key("results"), overlays.value);
    }
    if (count) {
        script.insert(key("count"), *count);
    }
    if (status) {
        script.insert(key("status"), *status);
    }
    return NotesPushScripts::add(context.store, script, int(times.value_or(1))) ? ApiReply::ok()
                                                                                : serverError();
}

// DELETE /__test/notes/push-replies: no scripted reply is left.
ApiReply clearPushReplies(const ApiRequest&, ServerContext& context) {
    return NotesPushScripts::clear(context.store) ? ApiReply::ok() : serverError();
}

// POST /__test/notes/clock with "now" (seconds since 1970; 0: the platform clock again).
ApiReply fixClock(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto now = fields.integer(key("now"), 0, kMaxWhole);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return NotesClock::fix(context.store, *now)
               ? ApiReply::ok({{key("now"), NotesClock::nowSeconds(context.store)}})
               : serverError();
}

} // namespace

void registerNotesHooks(ApiRegistry& registry) {
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/notes/seed"), seedNotes);
    registry.addTestHook(post, QStringLiteral("/notes/note"), addNote);
    registry.addTestHook(post, QStringLiteral("/notes/change"), changeNote);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/notes"), listNotes);
    registry.addTestHook(post, QStringLiteral("/notes/push-replies"), scriptPushReplies);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/notes/push-replies"),
                         clearPushReplies);
    registry.addTestHook(post, QStringLiteral("/notes/clock"), fixClock);
}

} // namespace storeserver
