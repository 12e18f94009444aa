// Finding community users: the users the community recommends to follow
// ("/users/recommend_user") and the search of users by nick name ("/users/search").

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// How many users the community recommends at most.
constexpr int kRecommendCount = 20;
constexpr int kSearchPageSize = 20;
constexpr int kMaxSearchCount = 50;
constexpr int kMaxSearchPage = 1000;
constexpr int kMaxSearchNickName = 64;

QString userApiKey(const char* name) {
    return QString::fromLatin1(name);
}

// The most followed users (then the lowest ids), the requester left out.
std::optional<std::vector<QVariantMap>> recommendedIds(const ApiRequest& request,
                                                       ServerContext& context) {
    const qint64 me = request.user ? request.user->id : 0;
    return context.store.query(
        QStringLiteral("SELECT users.id AS id FROM users WHERE users.id <> ?"
                       " ORDER BY (SELECT COUNT(*) FROM follows WHERE followee_id = users.id) DESC,"
                       " users.id LIMIT ?"),
        {me, kRecommendCount});
}

// GET "/users/recommend_user": "users", the recommended users with the requester's relation to
// each; with "count" 1 only "unfollow_count", how many of them the requester does not follow.
ApiReply recommendUsers(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(userApiKey("count"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto rows = recommendedIds(request, context);
    if (!rows) {
        return ApiReply::failure(userApiKey(replycode::kServerError));
    }
    if (count && *count == 1) {
        qint64 unfollowed = 0;
        for (const QVariantMap& row : *rows) {
            const qint64 id = row.value(userApiKey("id")).toLongLong();
            if (!request.user || !FollowRelations::follows(context.store, request.user->id, id)) {
                ++unfollowed;
            }
        }
        return ApiReply::ok({{userApiKey("unfollow_count"), unfollowed}});
    }
    QVariantList users;
    for (const QVariantMap& row : *rows) {
        if (auto user = FollowRelations::listedUser(
                context.store, row.value(userApiKey("id")).toLongLong(), request)) {
            users.append(*user);
        }
    }
    return ApiReply::ok({{userApiKey("users"), users}});
}

// GET "/users/search" ("nick_name" 1–64 characters, "page" from 1, "count" 1–50, default 20):
// a bare array of the users whose nick name holds the text (any letter case), by id. Code 1 for
// a missing text or a page or count out of range.
ApiReply searchUsers(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto text = fields.text(userApiKey("nick_name"), kMaxSearchNickName);
    const auto page = fields.integer(userApiKey("page"), 1, kMaxSearchPage, false);
    const auto count = fields.integer(userApiKey("count"), 1, kMaxSearchCount, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    QString pattern = *text;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    const qint64 size = count ? *count : kSearchPageSize;
    const auto rows =
        context.store.query(QStringLiteral("SELECT id FROM users WHERE nick_name LIKE ? ESCAPE '\\'"
                                           " ORDER BY id LIMIT ? OFFSET ?"),
                            {QString(QStringLiteral("%") + pattern + QStringLiteral("%")), size,
                             ((page ? *page : 1) - 1) * size});
    if (!rows) {
        return ApiReply::failure(userApiKey(replycode::kServerError));
    }
    QVariantList users;
    for (const QVariantMap& row : *rows) {
        if (auto user = FollowRelations::listedUser(
                context.store, row.value(userApiKey("id")).toLongLong(), request)) {
            users.append(*user);
        }
    }
    return ApiReply::jsonArray(users);
}

} // namespace

void registerCommunityUserApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/recommend_user"),
                      recommendUsers);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/search"), searchUsers);
}

} // namespace storeserver
