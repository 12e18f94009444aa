// Who liked a community entry ("/entities/recommends"): the likes of a live entry, newest
// first, paged backwards by like id ("before_id"), each with the liker's user object, the
// like's id and its time; and the entry's total like count. Every like made through
// "/recommends/like" gets its time from a trigger, so that a like taken back and given again
// counts as new. The seed has every one of the thirty seeded people like "tw16", a minute
// apart, so that the list pages three times over.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace communityentityrecommendersapi {

constexpr qint64 kDefaultCount = 10;
constexpr qint64 kMaxCount = 100;
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kSeedGuid[] = "tw16";
// 2026-12-10 08:00 UTC; the first seeded like, each further one a minute later.
constexpr qint64 kSeedFirstTime = 1796889600;
constexpr qint64 kSeedStep = 60;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// GET /entities/recommends with "entity_guid", "count" (1–100, default 10) and "before_id"
// (only likes with a smaller id): "recommends" [{"id", "user", "created_at_timestamp"}] newest
// first and "total_recommends_count". Code 1 with a message for a guid that names nothing
// live.
ApiReply recommenders(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto guid = fields.text(key("entity_guid"), CommunityEntities::kMaxGuid);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    const auto before =
        fields.integer(key("before_id"), 0, std::numeric_limits<qint64>::max(), false);
    if (!fields.ok() || !guid) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    if (!CommunityEntities::isLiveTarget(store, *guid)) {
        return ApiReply::failure(key(kMissingCode), QString::fromUtf8(kMissingMessage));
    }
    const auto rows =
        store.query(QStringLiteral("SELECT recommends.rowid AS id, recommends.user_id AS user_id,"
                                   " COALESCE(recommend_times.created_at, 0) AS created_at"
                                   " FROM recommends LEFT JOIN recommend_times"
                                   " ON recommend_times.id = recommends.rowid"
                                   " WHERE recommends.entity_guid = ? AND recommends.rowid < ?"
                                   " ORDER BY recommends.rowid DESC LIMIT ?"),
                    {*guid, before.value_or(std::numeric_limits<qint64>::max()),
                     count.value_or(kDefaultCount)});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList likes;
    for (const QVariantMap& row : *rows) {
        const auto user =
            FollowRelations::listedUser(store, row.value(key("user_id")).toLongLong(), request);
        if (!user) {
            continue;
        }
        likes.append(
            QVariantMap{{key("id"), row.value(key("id")).toLongLong()},
                        {key("user"), *user},
                        {key("created_at_timestamp"), row.value(key("created_at")).toLongLong()}});
    }
    return ApiReply::ok(
        {{key("recommends"), likes},
         {key("total_recommends_count"),
          store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?"),
                        {*guid})}});
}

// At each start until the seeded entry has its thirty likers (it comes from a start task).
bool seed(ServerContext& context) {
    Store& store = context.store;
    const QString guid = key(kSeedGuid);
    if (!CommunityEntities::byGuid(store, guid) ||
        store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?"),
                      {guid}) >= CommunityPeople::kCount) {
        return true;
    }
    for (const qint64 person : CommunityPeople::ids()) {
        if (!store.run(QStringLiteral("INSERT OR IGNORE INTO recommends (user_id, entity_guid)"
                                      " VALUES (?, ?)"),
                       {person, guid})) {
            return false;
        }
    }
    // Earlier likes by the entry seed keep their order; every like gets a fixed time.
    return store
        .run(QStringLiteral("UPDATE recommend_times SET created_at = ? + ? * (SELECT COUNT(*)"
                            " FROM recommends AS older WHERE older.entity_guid = ?"
                            " AND older.rowid < recommend_times.id) WHERE id IN (SELECT rowid"
                            " FROM recommends WHERE entity_guid = ?)"),
             {kSeedFirstTime, kSeedStep, guid, guid})
        .has_value();
}

} // namespace communityentityrecommendersapi

void registerCommunityEntityRecommendersApi(ApiRegistry& registry) {
    using namespace communityentityrecommendersapi;
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS recommend_times ("
                                     " id INTEGER PRIMARY KEY,"
                                     " created_at INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS recommend_times_insert AFTER INSERT ON recommends BEGIN"
        " INSERT OR REPLACE INTO recommend_times (id, created_at)"
        " VALUES (new.rowid, CAST(strftime('%s', 'now') AS INTEGER)); END"));
    registry.addTable(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS recommend_times_delete AFTER DELETE ON recommends BEGIN"
        " DELETE FROM recommend_times WHERE id = old.rowid; END"));
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/entities/recommends"), recommenders);
    registry.addStartTask(seed);
}

} // namespace storeserver
