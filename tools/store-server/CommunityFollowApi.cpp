// Follow counts of the community ("/follows/follow_number").

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

ApiReply followNumber(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::ok({
            {QStringLiteral("following_count"), 0},
            {QStringLiteral("follower_count"), 0},
            {QStringLiteral("current_user_id"), 0},
        });
    }
    const qint64 id = request.user->id;
    return ApiReply::ok({
        {QStringLiteral("following_count"),
         context.store.integer(QStringLiteral("SELECT COUNT(*) FROM follows WHERE follower_id = ?"),
                               {id})},
        {QStringLiteral("follower_count"),
         context.store.integer(QStringLiteral("SELECT COUNT(*) FROM follows WHERE followee_id = ?"),
                               {id})},
        {QStringLiteral("current_user_id"), id},
        {QStringLiteral("user_name"), request.user->pin},
    });
}

} // namespace

void registerCommunityFollowApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS follows ("
                                     " follower_id INTEGER NOT NULL REFERENCES users(id),"
                                     " followee_id INTEGER NOT NULL REFERENCES users(id),"
                                     " PRIMARY KEY (follower_id, followee_id))"));
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/follows/follow_number"),
                      followNumber);
}

} // namespace storeserver
