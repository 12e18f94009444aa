// The comments under one community entry, newest first ("GET /entity_comments", paged by the
// oldest comment shown), and the author's own deletion of a comment
// ("DELETE /entity_comments/<id>"). A deleted comment leaves the list and its comment entry in
// the author's timeline is deleted with it; nobody deletes another user's comment.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace communitycommentlist {

constexpr qint64 kDefaultCount = 10;
constexpr qint64 kMaxCount = 100;
constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();
constexpr char kCommentsPrefix[] = "/entity_comments/";
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kNoCommentMessage[] = "评论不存在或已被删除";
constexpr char kNotOwnCode[] = "2";
constexpr char kNotOwnMessage[] = "不能删除别人的评论";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Comments may be read under a live entry, a live public note or a square review.
bool commentable(Store& store, const QString& guid) {
    return CommunityEntities::isLiveTarget(store, guid);
}

// GET /entity_comments with "entity_guid", "count" (1–100, default 10) and "before_id" (only
// comments older than that one): "entity_comments" [{"id", "entity_guid", "content",
// "created_at_timestamp", "user"}] newest first, and "total_comments_count" of the entry.
ApiReply listComments(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto guid = fields.text(key("entity_guid"), CommunityEntities::kMaxGuid);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    const auto before = fields.integer(key("before_id"), 1, kMaxId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    if (!commentable(store, *guid)) {
        return ApiReply::failure(key(kMissingCode), QString::fromUtf8(kMissingMessage));
    }
    // Newest first; a page below a comment continues after it in that same order.
    QString below;
    QVariantList args{*guid};
    if (before) {
        below = QStringLiteral(" AND (created_at, id) < (SELECT created_at, id FROM"
                               " community_entity_comments WHERE id = ?)");
        args.append(*before);
    }
    args.append(count.value_or(kDefaultCount));
    const auto rows = store.query(QStringLiteral("SELECT * FROM community_entity_comments"
                                                 " WHERE entity_guid = ? AND deleted = 0%1"
                                                 " ORDER BY created_at DESC, id DESC LIMIT ?")
                                      .arg(below),
                                  args);
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList comments;
    for (const QVariantMap& row : *rows) {
        const auto user =
            FollowRelations::listedUser(store, row.value(key("user_id")).toLongLong(), request);
        if (!user) {
            continue;
        }
        comments.append(
            QVariantMap{{key("id"), row.value(key("id")).toLongLong()},
                        {key("entity_guid"), *guid},
                        {key("content"), row.value(key("content")).toString()},
                        {key("created_at_timestamp"), row.value(key("created_at")).toLongLong()},
                        {key("user"), *user}});
    }
    return ApiReply::ok(
        {{key("entity_comments"), comments},
         {key("total_comments_count"),
          store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entity_comments"
                                       " WHERE entity_guid = ? AND deleted = 0"),
                        {*guid})}});
}

// DELETE /entity_comments/<id>: the signed-in author's own live comment only.
ApiReply deleteComment(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    bool number = false;
    const qint64 id = request.path.mid(int(qstrlen(kCommentsPrefix))).toLongLong(&number);
    Store& store = context.store;
    const auto rows =
        number && id > 0
            ? store.query(QStringLiteral("SELECT user_id FROM community_entity_comments"
                                         " WHERE id = ? AND deleted = 0"),
                          {id})
            : std::nullopt;
    if (!rows || rows->empty()) {
        return ApiReply::failure(key(kMissingCode), QString::fromUtf8(kNoCommentMessage));
    }
    if (rows->front().value(key("user_id")).toLongLong() != request.user->id) {
        return ApiReply::failure(key(kNotOwnCode), QString::fromUtf8(kNotOwnMessage));
    }
    if (!store.exec(QStringLiteral("SAVEPOINT comment_delete"))) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const bool done =
        store.run(QStringLiteral("UPDATE community_entity_comments SET deleted = 1 WHERE id = ?"),
                  {id}) &&
        store.run(QStringLiteral("UPDATE community_entities SET deleted = 1"
                                 " WHERE render_type = 'EntityComment' AND comment_id = ?"),
                  {id});
    if (!done) {
        store.exec(QStringLiteral("ROLLBACK TO comment_delete"));
    }
    store.exec(QStringLiteral("RELEASE comment_delete"));
    return done ? ApiReply::ok({{key("id"), id}}) : ApiReply::failure(key(replycode::kServerError));
}

} // namespace communitycommentlist

void registerCommunityEntityCommentListApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/entity_comments"),
                      communitycommentlist::listComments);
    registry.addRouteBelow(QStringLiteral("DELETE"),
                           communitycommentlist::key(communitycommentlist::kCommentsPrefix),
                           communitycommentlist::deleteComment);
}

} // namespace storeserver
