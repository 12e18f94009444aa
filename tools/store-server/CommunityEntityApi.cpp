// The community's entries: the timeline of the requester's own and followed users' entries
// ("/entities", newest first, paged by guids), one entry ("/entities/<guid>"), and the
// square's book reviews through the gateway ("eBookCommuntiyComments", by time or by likes).

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/CommunityNoteEntity.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include <limits>

namespace storeserver {

namespace communityentityapi {

constexpr qint64 kDefaultCount = 30;
constexpr qint64 kMaxCount = 100;
constexpr qint64 kMaxPage = 100000;
constexpr qint64 kMaxPageSize = 100;
constexpr char kEntitiesPrefix[] = "/entities/";
constexpr char kMissing[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kReviewGuidPrefix[] = "review-";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// GET /entities with "count" (1–100, default 30) and at most one of "since_guid" (only newer
// entries) and "before_guid" (only older ones): a signed-in requester's own entries and those
// of the users they follow, a visitor the community's picks; newest first. "since_guid" and
// "before_guid" of the reply name its first and last entry, "recommend_guid" its newest pick
// (each "" when there is none). An unknown "since_guid" is left out (the newest entries come);
// an unknown "before_guid" has nothing older.
ApiReply timeline(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    const auto since = fields.text(key("since_guid"), CommunityEntities::kMaxGuid, false);
    const auto before = fields.text(key("before_guid"), CommunityEntities::kMaxGuid, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    qint64 after = 0;
    qint64 below = std::numeric_limits<qint64>::max();
    if (since) {
        after = CommunityEntities::sequence(store, *since);
    }
    if (before) {
        below = CommunityEntities::sequence(store, *before);
    }
    QString whose = QStringLiteral("recommended = 1");
    QVariantList args;
    if (request.user) {
        whose = QStringLiteral("(user_id = ? OR user_id IN"
                               " (SELECT followee_id FROM follows WHERE follower_id = ?))");
        args = {request.user->id, request.user->id};
    }
    args += QVariantList{after, below, count.value_or(kDefaultCount)};
    const auto rows = store.query(QStringLiteral("SELECT guid FROM community_entities WHERE %1"
                                                 " AND seq > ? AND seq < ? ORDER BY seq DESC"
                                                 " LIMIT ?")
                                      .arg(whose),
                                  args);
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList entities;
    QString newest;
    QString oldest;
    QString pick;
    for (const QVariantMap& row : *rows) {
        const auto entity = CommunityEntities::byGuid(store, row.value(key("guid")).toString());
        const auto object =
            entity ? CommunityEntities::object(request, context, *entity) : std::nullopt;
        if (!object) {
            continue;
        }
        entities.append(*object);
        if (newest.isEmpty()) {
            newest = entity->guid;
        }
        oldest = entity->guid;
        if (pick.isEmpty() && entity->recommended) {
            pick = entity->guid;
        }
    }
    return ApiReply::ok({{key("entities"), entities},
                         {key("since_guid"), newest},
                         {key("before_guid"), oldest},
                         {key("recommend_guid"), pick}});
}

// GET /entities/<guid>: the entry object itself beside "code" (a note shown as an entry under
// "note-<id>"); code 1 with a message for a guid that names no entry, a deleted one, or one
// that cannot be shown.
ApiReply oneEntity(const ApiRequest& request, ServerContext& context) {
    const QString guid = request.path.mid(int(qstrlen(kEntitiesPrefix)));
    const auto entity = guid.size() <= CommunityEntities::kMaxGuid
                            ? CommunityEntities::byGuid(context.store, guid)
                            : std::nullopt;
    auto object = entity && !entity->deleted ? CommunityEntities::object(request, context, *entity)
                                             : std::nullopt;
    // A note shown as an entry is answered under its guid too.
    if (!entity && CommunityNoteEntity::noteIdOf(guid) > 0) {
        object = CommunityNoteEntity::object(request, context, CommunityNoteEntity::noteIdOf(guid));
    }
    if (!object) {
        return ApiReply::failure(key(kMissing), QString::fromUtf8(kMissingMessage));
    }
    return ApiReply::ok(*object);
}

// The user of a square review: the reviewer's pin and nick name as the review keeps them
// ("users"), and, for a reviewer with an account, the account's fields ("userBaseInfo").
void addReviewer(QVariantMap& review, const ApiRequest& request, Store& store,
                 const QVariantMap& row) {
    const QString pin = row.value(key("pin")).toString();
    review.insert(key("users"),
                  QVariantMap{{key("pin"), pin}, {key("nickName"), row.value(key("nickname"))}});
    const std::optional<AccountProfile> profile = AccountProfiles::byPin(store, pin);
    if (!profile) {
        return;
    }
    const QVariantMap object = AccountProfiles::userObject(store, *profile, request.origin());
    QVariantMap info{{key("id"), profile->userId},
                     {key("pin"), profile->pin},
                     {key("nickName"), profile->nickName.isEmpty() ? row.value(key("nickname"))
                                                                   : QVariant(profile->nickName)},
                     {key("usex"), object.value(key("sex"))},
                     {key("role"), object.value(key("role"))},
                     {key("vMember"), object.value(key("role")).toLongLong() == 3}};
    if (object.contains(key("avatar"))) {
        info.insert(key("yunBigImageUrl"), object.value(key("avatar")));
    }
    review.insert(key("userBaseInfo"), info);
}

// Gateway "eBookCommuntiyComments" ("sortType" 0 newest first, 1 most liked first;
// "currentPage" from 1; "pageSize" 1–100): "totalCount" and "resultList", the readers'
// reviews of store e-books with "guid" ("review-<id>", what likes and comments name), "users",
// "userBaseInfo", "newBookItemVo" (the book), "commentCount", "recommendsCount", "recommend"
// (the requester liked it), "commentdate", "content" and "rating".
ApiReply squareReviews(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto sortType = fields.integer(key("sortType"), 0, 1);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
    const auto size = fields.integer(key("pageSize"), 1, kMaxPageSize);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const QString likes = QStringLiteral("(SELECT COUNT(*) FROM recommends WHERE entity_guid ="
                                         " '%1' || book_reviews.id)")
                              .arg(key(kReviewGuidPrefix));
    const QString order = *sortType == 1
                              ? likes + QStringLiteral(" DESC, book_reviews.created_at DESC")
                              : QStringLiteral("book_reviews.created_at DESC");
    const QString from = QStringLiteral(" FROM book_reviews JOIN books"
                                        " ON books.id = book_reviews.ebook_id");
    const auto rows = store.query(
        QStringLiteral("SELECT book_reviews.*, books.title, books.author, books.summary%1"
                       " ORDER BY %2, book_reviews.id DESC LIMIT ? OFFSET ?")
            .arg(from, order),
        {*size, (*page - 1) * *size});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList reviews;
    for (const QVariantMap& row : *rows) {
        const qint64 bookId = row.value(key("ebook_id")).toLongLong();
        const QString guid = key(kReviewGuidPrefix) + row.value(key("id")).toString();
        QVariantMap review{
            {key("guid"), guid},
            {key("newBookItemVo"),
             QVariantMap{{key("ebookId"), bookId},
                         {key("imageUrl"), StoreBooks::coverAddress(request, bookId)},
                         {key("name"), row.value(key("title"))},
                         {key("author"), row.value(key("author"))},
                         {key("info"), row.value(key("summary"))}}},
            {key("commentCount"),
             store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entity_comments"
                                          " WHERE entity_guid = ? AND deleted = 0"),
                           {guid})},
            {key("recommendsCount"),
             store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?"),
                           {guid})},
            {key("recommend"),
             request.user && store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends"
                                                          " WHERE user_id = ? AND entity_guid = ?"),
                                           {request.user->id, guid}) > 0},
            {key("commentdate"), row.value(key("created_at"))},
            {key("content"), row.value(key("contents"))},
            {key("rating"), row.value(key("score")).toDouble()},
        };
        addReviewer(review, request, store, row);
        reviews.append(review);
    }
    return ApiReply::ok(
        {{key("totalCount"), store.integer(QStringLiteral("SELECT COUNT(*)") + from)},
         {key("resultList"), reviews}});
}

} // namespace communityentityapi

void registerCommunityEntityApi(ApiRegistry& registry) {
    CommunityEntities::registerTables(registry);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/entities"),
                      communityentityapi::timeline);
    registry.addRouteBelow(QStringLiteral("GET"),
                           communityentityapi::key(communityentityapi::kEntitiesPrefix),
                           communityentityapi::oneEntity);
    registry.addFunction({}, QStringLiteral("eBookCommuntiyComments"),
                         communityentityapi::squareReviews);
}

} // namespace storeserver
