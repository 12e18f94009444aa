// The community's unread counts of the signed-in user ("/entities/notifications"): new posts
// in the timeline, new followers, comments, @-mentions, private messages and notices. Nothing
// here makes them: a test hook sets a user's six counts; a user without any has zeros.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace communitynotificationsapi {

constexpr int kMaxHookName = 64;
constexpr qint64 kMaxCount = 1000000;

// The reply keys, which are also the table's columns.
constexpr const char* kCountKeys[] = {"normal_count", "followers_count", "comments_count",
                                      "atme_count",   "messages_count",  "alert_count"};

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// GET /entities/notifications (needs a user): the six counts of the session user.
ApiReply notifications(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM community_notification_counts WHERE user_id = ?"),
        {request.user->id});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantMap counts;
    for (const char* name : kCountKeys) {
        counts.insert(key(name), rows->empty() ? 0 : rows->front().value(key(name)).toLongLong());
    }
    return ApiReply::ok(counts);
}

// POST /__test/community/notifications with "user_name" (made when new) and the six counts
// (0–1000000 each, missing ones 0): what that user's next count call answers.
ApiReply setNotifications(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(key("user_name"), kMaxHookName);
    QVariantList args;
    for (const char* count : kCountKeys) {
        args.append(fields.integer(key(count), 0, kMaxCount, false).value_or(0));
    }
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    args.prepend(user->id);
    if (!context.store.run(
            QStringLiteral("INSERT OR REPLACE INTO community_notification_counts (user_id,"
                           " normal_count, followers_count, comments_count, atme_count,"
                           " messages_count, alert_count) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            args)) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("user_id"), user->id}});
}

} // namespace communitynotificationsapi

void registerCommunityNotificationsApi(ApiRegistry& registry) {
    using namespace communitynotificationsapi;
    registry.addTable(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS community_notification_counts ("
        " user_id INTEGER PRIMARY KEY, normal_count INTEGER NOT NULL DEFAULT 0,"
        " followers_count INTEGER NOT NULL DEFAULT 0, comments_count INTEGER NOT NULL DEFAULT 0,"
        " atme_count INTEGER NOT NULL DEFAULT 0, messages_count INTEGER NOT NULL DEFAULT 0,"
        " alert_count INTEGER NOT NULL DEFAULT 0)"));
    // Its own path comes before the entries' "/entities/<guid>".
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/entities/notifications"),
                      notifications);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/community/notifications"),
                         setNotifications);
}

} // namespace storeserver
