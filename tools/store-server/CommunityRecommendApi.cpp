// Likes of community posts ("/recommends/like", "/recommends/unlike"): a signed-in user likes
// or stops liking a post named by its guid (an entry or a square review). Each answers the
// post's like count and the requester's like afterwards, which every later answer of the post
// repeats ("recommends_count", "viewer_recommended"). A guid that names nothing, or a deleted
// entry, is refused with code 1 and a message; liking twice or taking back a like never given
// changes nothing.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

constexpr int kMaxGuidLength = 64;
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";

const QString kCountSql = QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?");

// The signed-in user and the post's guid, or the reply that refuses the call.
struct LikeCall {
    qint64 userId = 0;
    QString guid;
    std::optional<ApiReply> refusal;
};

LikeCall readCall(const ApiRequest& request, ServerContext& context) {
    LikeCall call;
    if (!request.user) {
        call.refusal = ApiReply::needLogin();
        return call;
    }
    BodyFields fields(request.fields);
    const std::optional<QString> guid = fields.text(QStringLiteral("entity_guid"), kMaxGuidLength);
    if (!fields.ok() || !guid) {
        call.refusal = ApiReply::parameterError();
        return call;
    }
    call.userId = request.user->id;
    call.guid = *guid;
    if (!CommunityEntities::isLiveTarget(context.store, call.guid)) {
        call.refusal = ApiReply::failure(QString::fromLatin1(kMissingCode),
                                         QString::fromUtf8(kMissingMessage));
    }
    return call;
}

ApiReply answerCount(const LikeCall& call, ServerContext& context) {
    Store& store = context.store;
    return ApiReply::ok(
        {{QStringLiteral("recommend_num"), store.integer(kCountSql, {call.guid})},
         {QStringLiteral("viewer_recommended"),
          store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends WHERE user_id = ?"
                                       " AND entity_guid = ?"),
                        {call.userId, call.guid}) > 0}});
}

ApiReply like(const ApiRequest& request, ServerContext& context) {
    const LikeCall call = readCall(request, context);
    if (call.refusal) {
        return *call.refusal;
    }
    if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO recommends (user_id, entity_guid)"
                                          " VALUES (?, ?)"),
                           {call.userId, call.guid})) {
        return ApiReply::failure(QStringLiteral("-1"));
    }
    return answerCount(call, context);
}

ApiReply unlike(const ApiRequest& request, ServerContext& context) {
    const LikeCall call = readCall(request, context);
    if (call.refusal) {
        return *call.refusal;
    }
    if (!context.store.run(
            QStringLiteral("DELETE FROM recommends WHERE user_id = ? AND entity_guid = ?"),
            {call.userId, call.guid})) {
        return ApiReply::failure(QStringLiteral("-1"));
    }
    return answerCount(call, context);
}

} // namespace

void registerCommunityRecommendApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS recommends ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " entity_guid TEXT NOT NULL,"
                                     " PRIMARY KEY (user_id, entity_guid))"));
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/recommends/like"), like);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/recommends/unlike"), unlike);
}

} // namespace storeserver
