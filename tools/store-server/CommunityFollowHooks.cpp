// Test hooks of the community follows, under /__test/community/ (README.md lists them): a crowd
// of new users following one user, for long fans lists.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

constexpr int kMaxHookName = 64;
constexpr qint64 kMaxHookFollowers = 5000;

QString hookKey(const char* name) {
    return QString::fromLatin1(name);
}

// POST /__test/community/followers with "user_name" (made when new), "count" 0–5000 and
// "prefix" (1–32 characters; needed for a count above 0): users "<prefix>1" … "<prefix><count>"
// (made when new, nick name the account name) follow that user. Answers "user_id" and
// "follower_ids" (lowest first).
ApiReply addFollowers(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(hookKey("user_name"), kMaxHookName);
    const auto count = fields.integer(hookKey("count"), 0, kMaxHookFollowers);
    const auto prefix = fields.text(hookKey("prefix"), 32, false);
    if (!fields.ok() || (*count > 0 && !prefix)) {
        return ApiReply::parameterError();
    }
    const auto owner = Sessions::findOrAddUser(context.store, *name);
    if (!owner || !context.store.exec(QStringLiteral("BEGIN"))) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    QVariantList ids;
    for (qint64 i = 1; i <= *count; ++i) {
        const QString pin = *prefix + QString::number(i);
        const auto fan = Sessions::findOrAddUser(context.store, pin);
        if (!fan || !FollowRelations::follow(context.store, fan->id, owner->id)) {
            context.store.exec(QStringLiteral("ROLLBACK"));
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
        ids.append(fan->id);
    }
    context.store.exec(QStringLiteral("COMMIT"));
    return ApiReply::ok({{hookKey("user_id"), owner->id}, {hookKey("follower_ids"), ids}});
}

} // namespace

void registerCommunityFollowHooks(ApiRegistry& registry) {
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/community/followers"),
                         addFollowers);
}

} // namespace storeserver
