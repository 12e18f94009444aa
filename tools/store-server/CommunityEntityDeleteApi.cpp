// The author's deletion of an own community entry ("DELETE /entities/<guid>"): the entry is
// kept as deleted, so it answers code 1 from then on and leaves every list; nobody deletes
// another user's entry.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace communityentitydelete {

// Used both to register the route and to cut the guid off the path, so the two stay in step:
// "/entities/abc" leaves "abc".
constexpr char kEntitiesPrefix[] = "/entities/";
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kNotOwnCode[] = "2";
constexpr char kNotOwnMessage[] = "不能删除别人的动态";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply deleteEntity(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const QString guid = request.path.mid(int(qstrlen(kEntitiesPrefix)));
    Store& store = context.store;
    // A guid longer than 64 characters is never looked up and ends as a missing entry, with code
    // 1.
    const auto entity = guid.size() <= CommunityEntities::kMaxGuid
                            ? CommunityEntities::byGuid(store, guid)
                            : std::nullopt;
    // byGuid returns deleted entries too, so the flag is tested here; a repeated DELETE therefore
    // answers code 1. Because this comes before the owner check, another user's deleted entry also
    // gives code 1, not 2.
    if (!entity || entity->deleted) {
        return ApiReply::failure(key(kMissingCode), QString::fromUtf8(kMissingMessage));
    }
    if (entity->userId != request.user->id) {
        return ApiReply::failure(key(kNotOwnCode), QString::fromUtf8(kNotOwnMessage));
    }
    // Only the entry's own flag changes. Its row stays, and the comments stored under its guid are
    // not touched.
    if (!store.run(QStringLiteral("UPDATE community_entities SET deleted = 1 WHERE guid = ?"),
                   {guid})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("guid"), guid}});
}

} // namespace communityentitydelete

void registerCommunityEntityDeleteApi(ApiRegistry& registry) {
    registry.addRouteBelow(QStringLiteral("DELETE"),
                           communityentitydelete::key(communityentitydelete::kEntitiesPrefix),
                           communityentitydelete::deleteEntity);
}

} // namespace storeserver
