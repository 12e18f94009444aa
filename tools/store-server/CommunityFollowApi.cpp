// Follow counts of the community ("/follows/follow_number"), following readers by their ids or
// account names ("/follows/follow"), unfollowing ("/follows/unfollow"), and the lists of whom a
// user follows and who follows a user ("/follows/followings", "/follows/followers"), paged
// backwards by user id. Follows are always made by the session's user.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/Store.h"

#include <limits>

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

constexpr qint64 kMaxFollowId = std::numeric_limits<qint64>::max();
constexpr char kFollowNoUserText[] = "用户不存在";
constexpr char kNotFollowingText[] = "没有关注该用户";

QString followKey(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply noFollowUser() {
    return ApiReply::failure(followKey(replycode::kParameterError),
                             QString::fromUtf8(kFollowNoUserText));
}

bool userExists(Store& store, qint64 id) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {id}) > 0;
}

// The users named in a "names" (account names) or "ids" (decimal ids) list, or the refusal.
// The caller's own id in "ids" is left out; an empty "ids" names nobody.
struct Followees {
    QList<qint64> ids;
    std::optional<ApiReply> refusal;
};

Followees readFollowees(const ApiRequest& request, ServerContext& context) {
    Followees out;
    const bool byIds = request.fields.contains(followKey("ids"));
    const QString list = request.fields.value(followKey(byIds ? "ids" : "names")).toString();
    const QStringList items = list.split(u',', Qt::SkipEmptyParts);
    if ((!byIds && items.isEmpty()) || items.size() > kMaxFollowNames ||
        list.size() > kMaxFollowText) {
        out.refusal = ApiReply::parameterError();
        return out;
    }
    for (const QString& item : items) {
        qint64 id = 0;
        if (byIds) {
            bool number = false;
            id = item.trimmed().toLongLong(&number);
            if (!number || id <= 0 || !userExists(context.store, id)) {
                out.refusal = noFollowUser();
                return out;
            }
            if (id == request.user->id) {
                continue;
            }
        } else {
            id = context.store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"),
                                       {item.trimmed()});
            // Following oneself by name is refused as it always was.
            if (id <= 0 || id == request.user->id) {
                out.refusal = ApiReply::parameterError();
                return out;
            }
        }
        if (!out.ids.contains(id)) {
            out.ids.append(id);
        }
    }
    return out;
}

// POST "/follows/follow" (needs a user): "ids" (user ids joined by ","; one's own id is left
// out, an empty list follows nobody) or "names" (account names joined by ","). Following
// someone again changes nothing. "followed": how many were followed now. Code 1, nothing
// followed, for an unknown id or name, an overlong list, or one's own name.
ApiReply follow(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const Followees followees = readFollowees(request, context);
    if (followees.refusal) {
        return *followees.refusal;
    }
    for (const qint64 id : followees.ids) {
        if (!FollowRelations::follow(context.store, request.user->id, id)) {
            return ApiReply::failure(followKey(replycode::kServerError));
        }
    }
    return ApiReply::ok({{followKey("followed"), followees.ids.size()}});
}

// POST "/follows/unfollow" (needs a user; "id"): stops following the user. Code 1 for an
// unknown user or one the caller does not follow.
ApiReply unfollow(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto id = fields.integer(followKey("id"), 1, kMaxFollowId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!userExists(context.store, *id)) {
        return noFollowUser();
    }
    if (!FollowRelations::follows(context.store, request.user->id, *id)) {
        return ApiReply::failure(followKey(replycode::kParameterError),
                                 QString::fromUtf8(kNotFollowingText));
    }
    if (!context.store.run(
            QStringLiteral("DELETE FROM follows WHERE follower_id = ? AND followee_id = ?"),
            {request.user->id, *id})) {
        return ApiReply::failure(followKey(replycode::kServerError));
    }
    return ApiReply::ok();
}

// GET "/follows/followings" and "/follows/followers": "users", a page of up to 21 users whom
// the user follows or who follow the user, highest id first; "user_id" names the user (the
// session's user without it), "before_user_id" starts the page below that id. Code 1 for an
// unknown user or an id out of range, 3 without a user.
ApiReply followList(const ApiRequest& request, ServerContext& context, bool followers) {
    BodyFields fields(request.fields);
    const auto userId = fields.integer(followKey("user_id"), 1, kMaxFollowId, false);
    const auto before = fields.integer(followKey("before_user_id"), 1, kMaxFollowId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!userId && !request.user) {
        return ApiReply::needLogin();
    }
    const qint64 owner = userId ? *userId : request.user->id;
    if (!userExists(context.store, owner)) {
        return noFollowUser();
    }
    const QString sql =
        followers ? QStringLiteral("SELECT follower_id AS id FROM follows WHERE followee_id = ?"
                                   " AND follower_id < ? ORDER BY follower_id DESC LIMIT ?")
                  : QStringLiteral("SELECT followee_id AS id FROM follows WHERE follower_id = ?"
                                   " AND followee_id < ? ORDER BY followee_id DESC LIMIT ?");
    const auto rows = context.store.query(
        sql, {owner, before ? *before : kMaxFollowId, FollowRelations::kPageSize});
    if (!rows) {
        return ApiReply::failure(followKey(replycode::kServerError));
    }
    QVariantList users;
    for (const QVariantMap& row : *rows) {
        if (auto user = FollowRelations::listedUser(
                context.store, row.value(followKey("id")).toLongLong(), request)) {
            users.append(*user);
        }
    }
    return ApiReply::ok({{followKey("users"), users}});
}

ApiReply followings(const ApiRequest& request, ServerContext& context) {
    return followList(request, context, false);
}

ApiReply followers(const ApiRequest& request, ServerContext& context) {
    return followList(request, context, true);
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
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/follows/unfollow"), unfollow);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/follows/followings"), followings);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/follows/followers"), followers);
}

} // namespace storeserver
