// Finding community entries: the search of entries by their text ("/entities/search") and the
// public entries of one user, all of them ("/users/user_tweets") or their book reviews
// ("/users/public_bookcomments"). The requester is always the session's user (their likes and
// follows show in the entries); "user_id" and "name" only choose whose entries are listed.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityBooks.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace communitysearchapi {

constexpr qint64 kSearchPageSize = 20;
constexpr qint64 kMaxSearchCount = 50;
constexpr qint64 kMaxSearchPage = 1000;
constexpr int kMaxQuery = 100;
constexpr qint64 kDefaultListCount = 30;
constexpr qint64 kMaxListCount = 100;
constexpr char kQueryTooLong[] = "1";
constexpr char kQueryTooLongMessage[] = "搜索内容不能超过100个字";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The answered objects of the entries named by `rows` ("guid"), in order; entries that cannot
// be shown (an unknown author) are left out.
QVariantList entityObjects(const ApiRequest& request, ServerContext& context,
                           const std::vector<QVariantMap>& rows) {
    QVariantList entities;
    for (const QVariantMap& row : rows) {
        const auto entity =
            CommunityEntities::byGuid(context.store, row.value(key("guid")).toString());
        if (const auto object =
                entity ? CommunityEntities::object(request, context, *entity) : std::nullopt) {
            entities.append(*object);
        }
    }
    return entities;
}

// GET /entities/search ("query" 1–100 characters, "page" from 1, "count" 1–50, default 20):
// {"entities"}: the entries whose text holds the query (any letter case), newest first. A
// deleted entry whose text matched is answered too, marked deleted (without its text), as
// the community keeps it. Code 1 with a message for an overlong query; code 1 without a query
// or for a page or count out of range.
ApiReply searchEntities(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto query = fields.text(key("query"), std::numeric_limits<int>::max());
    const auto page = fields.integer(key("page"), 1, kMaxSearchPage, false);
    const auto count = fields.integer(key("count"), 1, kMaxSearchCount, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (query->size() > kMaxQuery) {
        return ApiReply::failure(key(kQueryTooLong), QString::fromUtf8(kQueryTooLongMessage));
    }
    QString pattern = *query;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    const qint64 size = count.value_or(kSearchPageSize);
    const auto rows = context.store.query(
        QStringLiteral("SELECT guid FROM community_entities"
                       " WHERE json_extract(body, '$.content') LIKE ? ESCAPE '\\'"
                       " ORDER BY seq DESC LIMIT ? OFFSET ?"),
        {QString(QStringLiteral("%") + pattern + QStringLiteral("%")), size,
         (page.value_or(1) - 1) * size});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("entities"), entityObjects(request, context, *rows)}});
}

// One user's public entries of the kinds `kinds` ("render_type IN (…)" of fixed names), with
// "count" (1–100, default 30) and at most one of "since_guid" (only newer entries) and
// "before_guid" (only older ones); the user is "user_id", else the account name "name", else
// the caller. {"entities"}, newest first, without deleted entries. Code 1 "不存在此用户" for an
// unknown user, 3 for a visitor naming nobody.
ApiReply userEntities(const ApiRequest& request, ServerContext& context, const QString& kinds) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(key("count"), 1, kMaxListCount, false);
    const auto since = fields.text(key("since_guid"), CommunityEntities::kMaxGuid, false);
    const auto before = fields.text(key("before_guid"), CommunityEntities::kMaxGuid, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto owner = CommunityBooks::listOwner(request, context.store, fields);
    if (const auto* refusal = std::get_if<ApiReply>(&owner)) {
        return *refusal;
    }
    const qint64 ownerId = std::get<CommunityBooks::ListOwner>(owner).id;
    const qint64 after = since ? CommunityEntities::sequence(context.store, *since) : 0;
    const qint64 below = before ? CommunityEntities::sequence(context.store, *before)
                                : std::numeric_limits<qint64>::max();
    const auto rows = context.store.query(
        QStringLiteral("SELECT guid FROM community_entities WHERE user_id = ? AND deleted = 0"
                       " AND render_type IN (%1) AND seq > ? AND seq < ?"
                       " ORDER BY seq DESC LIMIT ?")
            .arg(kinds),
        {ownerId, after, below, count.value_or(kDefaultListCount)});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("entities"), entityObjects(request, context, *rows)}});
}

// GET /users/user_tweets: every public entry of the user.
ApiReply userTweets(const ApiRequest& request, ServerContext& context) {
    return userEntities(request, context,
                        QStringLiteral("'UserTweet', 'BookComment', 'Note', 'EntityComment'"));
}

// GET /users/public_bookcomments: the user's book reviews.
ApiReply userReviews(const ApiRequest& request, ServerContext& context) {
    return userEntities(request, context, QStringLiteral("'BookComment'"));
}

} // namespace communitysearchapi

void registerCommunitySearchApi(ApiRegistry& registry) {
    using namespace communitysearchapi;
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/entities/search"), searchEntities);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/user_tweets"), userTweets);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/public_bookcomments"),
                      userReviews);
}

} // namespace storeserver
