// Follow counts of the community ("/follows/follow_number"), and following readers by their
// account names ("/follows/follow").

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

// The most account names one "/follows/follow" takes.
constexpr int kMaxFollowNames = 50;
constexpr int kMaxFollowText = 4000;

// POST "/follows/follow" (needs a user; "names": account names joined by ","): the caller
// follows each of them; following someone again changes nothing. "followed": how many the
// caller follows now among the names. Code 1 (nothing followed) for an empty or overlong list,
// a name that is no user, or the caller's own name.
ApiReply follow(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const QString names = request.fields.value(QStringLiteral("names")).toString();
    const QStringList pins = names.split(u',', Qt::SkipEmptyParts);
    if (pins.isEmpty() || pins.size() > kMaxFollowNames || names.size() > kMaxFollowText) {
        return ApiReply::parameterError();
    }
    QList<qint64> followees;
    for (const QString& pin : pins) {
        const qint64 id = context.store.integer(
            QStringLiteral("SELECT id FROM users WHERE pin = ?"), {pin.trimmed()});
        if (id <= 0 || id == request.user->id) {
            return ApiReply::parameterError();
        }
        followees.append(id);
    }
    for (const qint64 id : followees) {
        if (!context.store
                 .run(QStringLiteral("INSERT OR IGNORE INTO follows (follower_id, followee_id)"
                                     " VALUES (?, ?)"),
                      {request.user->id, id})
                 .has_value()) {
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
    }
    return ApiReply::ok({{QStringLiteral("followed"), followees.size()}});
}

} // namespace

void registerCommunityFollowApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS follows ("
                                     " follower_id INTEGER NOT NULL REFERENCES users(id),"
                                     " followee_id INTEGER NOT NULL REFERENCES users(id),"
                                     " PRIMARY KEY (follower_id, followee_id))"));
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/follows/follow_number"),
                      followNumber);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/follows/follow"), follow);
}

} // namespace storeserver
