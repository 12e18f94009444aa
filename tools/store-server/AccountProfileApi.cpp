// Profiles: the gateway's profile editing ("headPhotoUpdate" with a JPEG avatar,
// "userInfoUpdate" with nick name, sex and summary), the community's public profile
// ("/users/public") and the avatar pictures the profiles point to.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FormFields.h"
#include "tools/store-server/Store.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <limits>

namespace storeserver {

namespace {

constexpr qsizetype kMaxAvatarBytes = 2 * 1024 * 1024;
// Base64 of the largest avatar with a line break every 64 characters, form-escaped.
constexpr qsizetype kMaxAvatarRequest = 4 * 1024 * 1024;
constexpr int kMaxAvatarText = 3 * 1024 * 1024;
constexpr int kMaxEscapedText = 1024;
constexpr int kMaxSummary = 50;
constexpr int kMaxName = 64;
constexpr qint64 kMaxId = std::numeric_limits<qint64>::max();

constexpr char kProfileFailedCode[] = "-1";
constexpr char kNickNameTaken[] = "ERROR_USER_NICK_ONLY";
constexpr char kNickNameRule[] = "昵称由4-20个字符组成，可由中英文、数字、\"_\"、\"-\"组成";
constexpr char kSexLocked[] = "性别设置后不可修改";
constexpr char kSummaryRule[] = "个人简介不能超过50字";
constexpr char kBadAvatar[] = "头像须为不超过2MB的JPEG图片";
constexpr char kNoUser[] = "不存在此用户";
constexpr char kJpegType[] = "image/jpeg";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply profileFailure(const char* message) {
    return ApiReply::failure(key(kProfileFailedCode), QString::fromUtf8(message));
}

// The picture of "imgStr": standard Base64 whose lines may end in CR LF.
std::optional<QByteArray> decodeAvatar(const QString& text) {
    QByteArray base64 = text.toLatin1();
    base64.replace("\r\n", "");
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QByteArray>(*decoded) : std::nullopt;
}

bool isJpeg(const QByteArray& bytes) {
    QImage image;
    return bytes.startsWith("\xff\xd8\xff") && image.loadFromData(bytes, "JPEG") && !image.isNull();
}

// "headPhotoUpdate" with "imgStr": the signed-in user's avatar, a JPEG of up to 2 MB.
ApiReply headPhotoUpdate(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto text = body.text(key("imgStr"), kMaxAvatarText);
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto picture = decodeAvatar(*text);
    if (!picture) {
        return ApiReply::parameterError();
    }
    if (picture->size() > kMaxAvatarBytes || !isJpeg(*picture)) {
        return profileFailure(kBadAvatar);
    }
    return AccountProfiles::setAvatar(context.store, request.user->id, *picture)
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// A percent-escaped text of the body (the app escapes nick name and summary once more); a
// missing one reads as empty unless `required`; nothing when it is no text, too long or badly
// escaped.
std::optional<QString> escapedText(const QVariantMap& body, const char* name, bool required) {
    const QVariant value = body.value(key(name));
    if (!value.isValid()) {
        return required ? std::nullopt : std::optional<QString>(QString());
    }
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMaxEscapedText) {
        return std::nullopt;
    }
    return FormFields::percentDecoded(value.toString().toUtf8());
}

// "userInfoUpdate" with "usex" ("0" or "1"), "nickname" and "uremark" (both percent-escaped
// UTF-8): nick names are unique, the sex is set once, the summary has at most 50 characters.
ApiReply userInfoUpdate(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression nickNameRule(
        QStringLiteral("^[\\x{4e00}-\\x{9fa5}a-zA-Z0-9_\\-]{4,20}$"));
    BodyFields body(request.body);
    const auto sex = body.integer(key("usex"), 0, 1);
    const auto nickName = escapedText(request.body, "nickname", true);
    const auto summary = escapedText(request.body, "uremark", false);
    if (!body.ok() || !nickName || !summary) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto profile = AccountProfiles::byUserId(context.store, request.user->id);
    if (!profile) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    if (!nickNameRule.match(*nickName).hasMatch()) {
        return profileFailure(kNickNameRule);
    }
    if (summary->size() > kMaxSummary || summary->contains(u'\n')) {
        return profileFailure(kSummaryRule);
    }
    if (profile->sex && *profile->sex != *sex) {
        return profileFailure(kSexLocked);
    }
    if (AccountProfiles::nickNameTaken(context.store, *nickName, profile->userId)) {
        return profileFailure(kNickNameTaken);
    }
    return AccountProfiles::update(context.store, profile->userId, *nickName, int(*sex), *summary)
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// The counters of a profile at the top level of "/users/public": follows, posts, reviews,
// notes (only public ones of another user), favourites (only on one's own), read and wished
// books and documents.
void addProfileCounts(QVariantMap& reply, Store& store, const AccountProfile& profile, bool own) {
    const auto count = [&](const char* sql, const QVariant& key) {
        return store.integer(QString::fromLatin1(sql), {key});
    };
    const qint64 id = profile.userId;
    reply.insert(key("following_users_count"),
                 count("SELECT COUNT(*) FROM follows WHERE follower_id = ?", id));
    reply.insert(key("follower_users_count"),
                 count("SELECT COUNT(*) FROM follows WHERE followee_id = ?", id));
    reply.insert(key("user_tweet_count"), 0);
    reply.insert(key("book_comment_count"),
                 count("SELECT COUNT(*) FROM book_reviews WHERE pin = ?", profile.pin));
    reply.insert(key("notes_entities_count"),
                 count(own ? "SELECT COUNT(*) FROM community_notes WHERE user_id = ?"
                             " AND deleted = 0"
                           : "SELECT COUNT(*) FROM community_notes WHERE user_id = ?"
                             " AND deleted = 0 AND is_private = 0",
                       id));
    if (own) {
        reply.insert(key("favourite_count"),
                     count("SELECT COUNT(*) FROM community_favourites WHERE user_id = ?", id));
    }
    reply.insert(
        key("read_books_count"),
        count("SELECT COUNT(*) FROM book_marks WHERE user_pin = ? AND has_read = 1", profile.pin));
    reply.insert(
        key("wish_books_count"),
        count("SELECT COUNT(*) FROM book_marks WHERE user_pin = ? AND wish = 1", profile.pin));
    reply.insert(key("document_count"),
                 count("SELECT COUNT(*) FROM documents WHERE user_id = ?", id));
}

// GET "/users/public" with "user_id", "name" (the account name) or "nick_name": {"user": …}
// and the profile's counters; for a signed-in caller also the relation both ways. Id and name
// given together must name the same user; code 1 when nobody is found.
ApiReply publicUser(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userId = fields.integer(key("user_id"), 1, kMaxId, false);
    const auto name = fields.text(key("name"), kMaxName, false);
    const auto nickName = fields.text(key("nick_name"), kMaxName, false);
    if (!fields.ok() || (!userId && !name && !nickName)) {
        return ApiReply::parameterError();
    }
    std::optional<AccountProfile> profile;
    if (userId) {
        profile = AccountProfiles::byUserId(context.store, *userId);
    } else if (name) {
        profile = AccountProfiles::byPin(context.store, *name);
    } else {
        profile = AccountProfiles::byNickName(context.store, *nickName);
    }
    if (!profile || (userId && name && profile->pin != *name)) {
        return ApiReply::failure(key(replycode::kParameterError), QString::fromUtf8(kNoUser));
    }
    QVariantMap user = AccountProfiles::userObject(context.store, *profile, request.origin());
    const bool own = request.user && request.user->id == profile->userId;
    QVariantMap reply;
    addProfileCounts(reply, context.store, *profile, own);
    if (request.user) {
        const auto follows = [&](qint64 follower, qint64 followee) {
            return context.store.integer(
                       QStringLiteral("SELECT COUNT(*) FROM follows"
                                      " WHERE follower_id = ? AND followee_id = ?"),
                       {follower, followee}) > 0;
        };
        const bool following = follows(request.user->id, profile->userId);
        const bool followedBy = follows(profile->userId, request.user->id);
        user.insert(key("relation_with_current_user"),
                    QVariantMap{{key("following"), following}, {key("followed"), followedBy}});
        reply.insert(key("current_user_is_following"), following);
        reply.insert(key("current_user_is_followed_by"), followedBy);
    }
    reply.insert(key("user"), user);
    return ApiReply::ok(reply);
}

// GET /account/avatar?user=: the user's avatar (any "v" picks a version for caches).
ApiReply avatarPage(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userId = fields.integer(key("user"), 1, kMaxId);
    const auto picture = userId ? AccountProfiles::avatar(context.store, *userId) : std::nullopt;
    if (!picture) {
        return ApiReply::raw({}, "text/plain; charset=utf-8", 404);
    }
    return ApiReply::raw(*picture, kJpegType);
}

} // namespace

void registerAccountProfileApi(ApiRegistry& registry) {
    registry.addFunction({}, QStringLiteral("headPhotoUpdate"), headPhotoUpdate);
    registry.setContentLimit({}, QStringLiteral("headPhotoUpdate"), kMaxAvatarRequest);
    registry.addFunction({}, QStringLiteral("userInfoUpdate"), userInfoUpdate);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/public"), publicUser);
    registry.addPage(QStringLiteral("GET"), QString::fromLatin1(AccountProfiles::kAvatarPath),
                     avatarPage);
}

} // namespace storeserver
