// Favourites of community entries, always the signed-in user's own whatever else the call
// names: the list ("/favourites", newest favourite first, paged by entry guids like the
// timeline, deleted entries included so that the client can offer to drop them), adding one
// ("/favourites", POST) and dropping one ("/favourites/delete"). Adding names a live entry;
// a missing or deleted one is refused with code 1 and a message. Adding twice or dropping a
// favourite never made changes nothing. The seed gives the account "zozuru" three favourites,
// the oldest of them a deleted entry.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

#include <limits>

namespace storeserver {

namespace communityfavouritesapi {

constexpr qint64 kDefaultCount = 30;
constexpr qint64 kMaxCount = 100;
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kSeedAccount[] = "zozuru";
// Newest last: a deleted entry, a review and a say-something post.
constexpr const char* kSeedFavourites[] = {"tw30", "tw09", "tw16"};
// 2026-12-01 08:00 UTC; a day between the seeded favourites.
constexpr qint64 kSeedFirstTime = 1796112000;
constexpr qint64 kSeedStep = 24 * 3600;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The favourite's place in the user's list (newer ones higher); 0 when the guid is none of
// the user's favourites.
qint64 favouriteId(Store& store, qint64 userId, const QString& guid) {
    return store.integer(QStringLiteral("SELECT id FROM community_favourites"
                                        " WHERE user_id = ? AND entity_guid = ?"),
                         {userId, guid});
}

// GET /favourites with "count" (1–100, default 30) and at most one of "since_guid" and
// "before_guid": the requester's favourite entries under "entities", newest favourite first,
// with "since_guid" and "before_guid" naming the first and last one. A guid that is not among
// the favourites pages from the newest ("since_guid") or finds nothing older ("before_guid").
ApiReply list(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    const auto since = fields.text(key("since_guid"), CommunityEntities::kMaxGuid, false);
    const auto before = fields.text(key("before_guid"), CommunityEntities::kMaxGuid, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 userId = request.user->id;
    const qint64 after = since ? favouriteId(store, userId, *since) : 0;
    const qint64 below =
        before ? favouriteId(store, userId, *before) : std::numeric_limits<qint64>::max();
    const auto rows = store.query(QStringLiteral("SELECT entity_guid FROM community_favourites"
                                                 " WHERE user_id = ? AND id > ? AND id < ?"
                                                 " ORDER BY id DESC LIMIT ?"),
                                  {userId, after, below, count.value_or(kDefaultCount)});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList entities;
    QString newest;
    QString oldest;
    for (const QVariantMap& row : *rows) {
        const QString guid = row.value(key("entity_guid")).toString();
        const auto entity = CommunityEntities::byGuid(store, guid);
        const auto object =
            entity ? CommunityEntities::object(request, context, *entity) : std::nullopt;
        if (!object) {
            continue;
        }
        entities.append(*object);
        if (newest.isEmpty()) {
            newest = guid;
        }
        oldest = guid;
    }
    return ApiReply::ok(
        {{key("entities"), entities}, {key("since_guid"), newest}, {key("before_guid"), oldest}});
}

// The signed-in user and the entry's guid of an add or a drop, or the reply that refuses it.
struct FavouriteCall {
    qint64 userId = 0;
    QString guid;
    std::optional<ApiReply> refusal;
};

FavouriteCall readCall(const ApiRequest& request) {
    FavouriteCall call;
    if (!request.user) {
        call.refusal = ApiReply::needLogin();
        return call;
    }
    BodyFields fields(request.fields);
    const auto guid = fields.text(key("entity_guid"), CommunityEntities::kMaxGuid);
    if (!fields.ok() || !guid) {
        call.refusal = ApiReply::parameterError();
        return call;
    }
    call.userId = request.user->id;
    call.guid = *guid;
    return call;
}

ApiReply answer(Store& store, const FavouriteCall& call) {
    return ApiReply::ok(
        {{key("entity_guid"), call.guid},
         {key("viewer_favourited"), favouriteId(store, call.userId, call.guid) > 0}});
}

// POST /favourites with "entity_guid": favours a live entry.
ApiReply add(const ApiRequest& request, ServerContext& context) {
    const FavouriteCall call = readCall(request);
    if (call.refusal) {
        return *call.refusal;
    }
    Store& store = context.store;
    const auto entity = CommunityEntities::byGuid(store, call.guid);
    if (!entity || entity->deleted) {
        return ApiReply::failure(key(kMissingCode), QString::fromUtf8(kMissingMessage));
    }
    if (!store.run(QStringLiteral("INSERT OR IGNORE INTO community_favourites"
                                  " (user_id, entity_guid, created_at) VALUES (?, ?, ?)"),
                   {call.userId, call.guid, QDateTime::currentSecsSinceEpoch()})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return answer(store, call);
}

// POST /favourites/delete with "entity_guid": drops the favourite, of a deleted entry too.
ApiReply drop(const ApiRequest& request, ServerContext& context) {
    const FavouriteCall call = readCall(request);
    if (call.refusal) {
        return *call.refusal;
    }
    Store& store = context.store;
    if (!store.run(QStringLiteral("DELETE FROM community_favourites"
                                  " WHERE user_id = ? AND entity_guid = ?"),
                   {call.userId, call.guid})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return answer(store, call);
}

// At each start until a favourite was ever stored (the seeded entries come from a start task
// too, and the user may drop every favourite afterwards without bringing the seed back).
bool seed(ServerContext& context) {
    Store& store = context.store;
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_sequence WHERE name = ?"),
                      {key("community_favourites")}) > 0) {
        return true;
    }
    const qint64 account =
        store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"), {key(kSeedAccount)});
    if (account <= 0) {
        return true;
    }
    qint64 at = kSeedFirstTime;
    for (const char* guid : kSeedFavourites) {
        if (!CommunityEntities::byGuid(store, key(guid))) {
            continue;
        }
        if (!store.run(QStringLiteral("INSERT OR IGNORE INTO community_favourites"
                                      " (user_id, entity_guid, created_at) VALUES (?, ?, ?)"),
                       {account, key(guid), at})) {
            return false;
        }
        at += kSeedStep;
    }
    return true;
}

} // namespace communityfavouritesapi

void registerCommunityFavouritesApi(ApiRegistry& registry) {
    using namespace communityfavouritesapi;
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS community_favourites ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " entity_guid TEXT NOT NULL,"
                                     " created_at INTEGER NOT NULL,"
                                     " UNIQUE (user_id, entity_guid))"));
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/favourites"), list);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/favourites"), add);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/favourites/delete"), drop);
    registry.addStartTask(seed);
}

} // namespace storeserver
