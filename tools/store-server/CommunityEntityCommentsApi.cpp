// Comments and forwards of community entries (POST "/entity_comments"): a signed-in user
// comments on an entry, answers one of its comments, or forwards it. Each makes a comment under
// the entry (its "comments_count" counts it) and a comment entry of the user's own in the
// timeline; a forward also raises the entry's "forwards_count" where it keeps one. A comment
// on a comment entry goes to the entry that one comments on.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <limits>

namespace storeserver {

namespace communityentitycomments {

constexpr int kMaxText = 3000;
// What a form may carry before the length check (anything longer is refused unread).
constexpr int kMaxRawText = 100000;
constexpr int kMaxAtUserIds = 1024;
constexpr qint64 kMaxRepost = 3;
constexpr qint64 kFirstForward = 2;
constexpr char kMissingCode[] = "1";
constexpr char kMissingMessage[] = "该动态不存在或已被删除";
constexpr char kTooLongMessage[] = "评论内容不能超过3000字";
constexpr char kEmptyMessage[] = "评论内容不能为空";
constexpr char kNoCommentMessage[] = "回复的评论不存在";
constexpr char kEntityComment[] = "EntityComment";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply refuse(const char* message) {
    return ApiReply::failure(key(kMissingCode), QString::fromUtf8(message));
}

// The comment entry of the user's own timeline for a new comment on `target`.
bool addEntry(Store& store, const ApiRequest& request, const CommunityEntity& target,
              qint64 commentId, const QString& content, const std::optional<QString>& quoted,
              qint64 now) {
    CommunityEntity entry;
    entry.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.userId = request.user->id;
    entry.renderType = key(kEntityComment);
    entry.targetGuid = target.guid;
    entry.commentId = commentId;
    entry.body = {{key("content"), content}};
    if (quoted && !quoted->isEmpty()) {
        entry.body.insert(key("orig_content"), *quoted);
    }
    entry.createdAt = now;
    return CommunityEntities::insert(store, entry);
}

// POST /entity_comments with "entity_comment[entity_guid]", "entity_comment[content]" (1–3000
// characters once trimmed; a forward may be empty), "entity_comment[repost]" (0–3),
// "entity_comment[reply_to_entity_comment_id]" (a comment of that entry) and
// "entity_comment[orig_content]" (the quoted text), "at_user_ids" (ids joined by ","). Answers
// the new comment ("entity_comment": "id", "entity_guid", "content") and the entry's new
// "comments_count".
ApiReply addComment(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto guid = fields.text(key("entity_comment[entity_guid]"), CommunityEntities::kMaxGuid);
    const auto raw = fields.textOrEmpty(key("entity_comment[content]"), kMaxRawText, false);
    const auto repost = fields.integer(key("entity_comment[repost]"), 0, kMaxRepost, false);
    const auto replyTo = fields.integer(key("entity_comment[reply_to_entity_comment_id]"), 1,
                                        std::numeric_limits<qint64>::max(), false);
    const auto quoted = fields.textOrEmpty(key("entity_comment[orig_content]"), kMaxRawText, false);
    const auto atUsers = fields.text(key("at_user_ids"), kMaxAtUserIds, false);
    if (!fields.ok()) {
        if (!fields.problem().isEmpty() && fields.problem().contains(key("content"))) {
            return refuse(kTooLongMessage);
        }
        return ApiReply::parameterError();
    }
    static const QRegularExpression idList(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    if (atUsers && !idList.match(*atUsers).hasMatch()) {
        return ApiReply::parameterError();
    }
    const QString content = raw.value_or(QString()).trimmed();
    const bool forward = repost.value_or(0) >= kFirstForward;
    if (content.size() > kMaxText || quoted.value_or(QString()).size() > kMaxText) {
        return refuse(kTooLongMessage);
    }
    if (content.isEmpty() && repost.value_or(0) != kMaxRepost) {
        return refuse(kEmptyMessage);
    }
    Store& store = context.store;
    std::optional<CommunityEntity> target = CommunityEntities::byGuid(store, *guid);
    if (target && target->renderType == QLatin1String(kEntityComment)) {
        target = CommunityEntities::byGuid(store, target->targetGuid);
    }
    // A square review takes comments but makes no comment entry.
    const bool review = !target && CommunityEntities::isSquareReview(store, *guid);
    if (!review && (!target || target->deleted)) {
        return refuse(kMissingMessage);
    }
    const QString targetGuid = review ? *guid : target->guid;
    if (replyTo && store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entity_comments"
                                                " WHERE id = ? AND entity_guid = ?"
                                                " AND deleted = 0"),
                                 {*replyTo, targetGuid}) == 0) {
        return refuse(kNoCommentMessage);
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!store.exec(QStringLiteral("SAVEPOINT entity_comment"))) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const auto failed = [&store] {
        store.exec(QStringLiteral("ROLLBACK TO entity_comment"));
        store.exec(QStringLiteral("RELEASE entity_comment"));
        return ApiReply::failure(key(replycode::kServerError));
    };
    const auto commentId =
        CommunityEntities::addComment(store, targetGuid, request.user->id, content, now);
    if (!commentId) {
        return failed();
    }
    if (!review && !addEntry(store, request, *target, *commentId, content, quoted, now)) {
        return failed();
    }
    if (!review && forward && target->forwards >= 0 &&
        !store.run(QStringLiteral("UPDATE community_entities SET forwards = forwards + 1"
                                  " WHERE guid = ?"),
                   {targetGuid})) {
        return failed();
    }
    store.exec(QStringLiteral("RELEASE entity_comment"));
    return ApiReply::ok(
        {{key("entity_comment"), QVariantMap{{key("id"), *commentId},
                                             {key("entity_guid"), targetGuid},
                                             {key("content"), content}}},
         {key("comments_count"),
          store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entity_comments"
                                       " WHERE entity_guid = ? AND deleted = 0"),
                        {targetGuid})}});
}

} // namespace communityentitycomments

void registerCommunityEntityCommentsApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/entity_comments"),
                      communityentitycomments::addComment);
}

} // namespace storeserver
