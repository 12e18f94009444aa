// A reader's note as a community entry: POST "/notes/show_as_entity" with the note's "id"
// answers the entry object of a live note that is public or the requester's own (code 1 with
// a message otherwise, so a private note stays private). The entry's guid is "note-<id>", which
// "/entities/note-<id>" answers in turn.

#include "tools/store-server/CommunityNoteEntity.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

#include <limits>

namespace storeserver {

namespace communitynoteentity {

constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();
constexpr char kNoteGuidPrefix[] = "note-";
constexpr char kHiddenCode[] = "1";
constexpr char kHiddenMessage[] = "该笔记不存在或未公开";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply showAsEntity(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    // The range starts at 1, so zero and negative ids are refused here. `*id` is read only after
    // `ok()` has passed, which keeps the dereference valid.
    const auto id = fields.integer(key("id"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto object = CommunityNoteEntity::object(request, context, *id);
    if (!object) {
        return ApiReply::failure(key(kHiddenCode), QString::fromUtf8(kHiddenMessage));
    }
    return ApiReply::ok(*object);
}

} // namespace communitynoteentity

std::optional<QVariantMap> CommunityNoteEntity::object(const ApiRequest& request,
                                                       ServerContext& context, qint64 noteId) {
    using communitynoteentity::key;
    Store& store = context.store;
    // The condition is appended to the select text as it stands, so it needs its leading space.
    // The id goes in as a bound argument.
    const auto rows = store.query(QString::fromLatin1(NotesTable::kSelect) +
                                      QStringLiteral(" WHERE community_notes.id = ?"),
                                  {noteId});
    // A failed query and an unknown id both end as nothing, so showAsEntity answers them with the
    // same refusal as a hidden note.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    const qint64 author = row.value(key("user_id")).toLongLong();
    // Without a session user this is false, so an anonymous request gets public notes only.
    const bool own = request.user && request.user->id == author;
    // A deleted note is withheld from its author too; being the author lifts only the private
    // check.
    if (row.value(key("deleted")).toLongLong() != 0 ||
        (row.value(key("is_private")).toLongLong() != 0 && !own)) {
        return std::nullopt;
    }
    // The entry is put together from the note's row on each request; nothing is stored for it
    // here.
    CommunityEntity entity;
    entity.guid = NotesTable::guid(noteId);
    entity.userId = author;
    entity.renderType = QStringLiteral("Note");
    entity.body = NotesTable::noteObject(row, false);
    entity.bookId = row.value(key("book_id")).toLongLong();
    entity.createdAt = row.value(key("written_at")).toLongLong();
    entity.actionType = 3;
    entity.actionText = QStringLiteral("写了笔记");
    return CommunityEntities::object(request, context, entity);
}

// "note-12" leaves "12" after the prefix and gives 12. "note-", "note-x", "note-0" and a number
// too large for 64 bits all give 0, which no accepted id can be.
qint64 CommunityNoteEntity::noteIdOf(const QString& guid) {
    const QString prefix = communitynoteentity::key(communitynoteentity::kNoteGuidPrefix);
    if (!guid.startsWith(prefix)) {
        return 0;
    }
    bool number = false;
    const qint64 id = guid.mid(prefix.size()).toLongLong(&number);
    return number && id > 0 ? id : 0;
}

void registerCommunityNoteEntityApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/notes/show_as_entity"),
                      communitynoteentity::showAsEntity);
}

} // namespace storeserver
