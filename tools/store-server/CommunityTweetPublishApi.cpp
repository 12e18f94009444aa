// New say-something posts (POST "/user_tweets.json"): a signed-in user's text with the photos
// uploaded through "/uploadImage/upload.action" and the books and users it mentions becomes a
// post ("UserTweet") at the top of their timeline. A refused post answers code 1 with a message
// the composer shows.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/ImageUploads.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

namespace storeserver {

namespace communitytweetpublishapi {

// Counted in UTF-16 units of the text as sent, markup included, as the app counts it.
constexpr int kMaxText = 3000;
// What a form may carry before the length check (anything longer is refused unread).
constexpr int kMaxRawText = 100000;
constexpr int kMaxImages = 3;
constexpr int kMaxImageList = 4096;
constexpr int kMaxIdList = 1024;
constexpr char kRefusedCode[] = "1";
constexpr char kEmptyMessage[] = "动态内容不能为空";
constexpr char kTooLongMessage[] = "动态内容不能超过3000字";
constexpr char kImagesMessage[] = "图片地址无效";
constexpr char kTooManyImagesMessage[] = "最多只能发布3张图片";
constexpr char kUserTweet[] = "UserTweet";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply refuse(const char* message) {
    return ApiReply::failure(key(kRefusedCode), QString::fromUtf8(message));
}

// Ids joined by ",": each a decimal number.
bool isIdList(const QString& text) {
    static const QRegularExpression ids(QStringLiteral("^[0-9]{1,18}(,[0-9]{1,18})*$"));
    return ids.match(text).hasMatch();
}

// The picture-host paths of "image_urls": a JSON array of at most three addresses of pictures
// this server keeps; nothing when one is anything else.
std::optional<QStringList> imagePaths(const QString& text, const ApiRequest& request,
                                      const ServerContext& context, const char** problem) {
    const platform::JsonResult<QVariantList> list = platform::Json::parseArray(text.toUtf8());
    if (!list.ok()) {
        *problem = kImagesMessage;
        return std::nullopt;
    }
    if (list.value.size() > kMaxImages) {
        *problem = kTooManyImagesMessage;
        return std::nullopt;
    }
    QStringList paths;
    for (const QVariant& entry : list.value) {
        const QString path =
            entry.typeId() == QMetaType::QString
                ? ImageUploads::ownPicturePath(context.folders, request.origin(), entry.toString())
                : QString();
        if (path.isEmpty()) {
            *problem = kImagesMessage;
            return std::nullopt;
        }
        paths.append(path);
    }
    return paths;
}

// POST /user_tweets.json with "content" (1–3000 characters once trimmed), optional
// "image_urls", "book_ids" and "at_user_ids" (ids joined by ","). Answers the new post's
// "guid" and the post object ("entity").
ApiReply publish(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto raw = fields.textOrEmpty(key("content"), kMaxRawText);
    const auto images = fields.text(key("image_urls"), kMaxImageList, false);
    const auto books = fields.text(key("book_ids"), kMaxIdList, false);
    const auto atUsers = fields.text(key("at_user_ids"), kMaxIdList, false);
    if (!fields.ok()) {
        return fields.problem() == key("content") && request.fields.contains(key("content"))
                   ? refuse(kTooLongMessage)
                   : ApiReply::parameterError();
    }
    if ((books && !isIdList(*books)) || (atUsers && !isIdList(*atUsers))) {
        return ApiReply::parameterError();
    }
    const QString content = raw->trimmed();
    if (content.isEmpty()) {
        return refuse(kEmptyMessage);
    }
    if (content.size() > kMaxText) {
        return refuse(kTooLongMessage);
    }
    QStringList paths;
    if (images) {
        const char* problem = nullptr;
        const std::optional<QStringList> own = imagePaths(*images, request, context, &problem);
        if (!own) {
            return refuse(problem);
        }
        paths = *own;
    }
    Store& store = context.store;
    CommunityEntity post;
    post.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    post.userId = request.user->id;
    post.renderType = key(kUserTweet);
    post.body = {{key("content"), content}};
    post.images = paths;
    post.createdAt = QDateTime::currentSecsSinceEpoch();
    post.forwards = 0;
    // The first mentioned book of the catalogue shows with the post.
    for (const QString& id : books.value_or(QString()).split(u',', Qt::SkipEmptyParts)) {
        if (store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"),
                          {id.toLongLong()}) > 0) {
            post.bookId = id.toLongLong();
            post.bookMention = true;
            break;
        }
    }
    if (!CommunityEntities::insert(store, post)) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const std::optional<QVariantMap> object = CommunityEntities::object(request, context, post);
    return ApiReply::ok(
        {{key("guid"), post.guid}, {key("entity"), object.value_or(QVariantMap{})}});
}

} // namespace communitytweetpublishapi

void registerCommunityTweetPublishApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/user_tweets.json"),
                      communitytweetpublishapi::publish);
}

} // namespace storeserver
