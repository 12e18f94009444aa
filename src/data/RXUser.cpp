/*
 * Builds community users from a community-server dictionary, a gateway dictionary, a bare id or
 * nickname, or a keyed archive, and writes them back to an archive. The two dictionary readers
 * start from a default user and keep an explicit null apart from a missing key where the two give
 * different values. The id and nickname builders share one set of placeholder values, and copying
 * starts from that placeholder too. Archiving covers a fixed subset of the fields, so the encoder
 * and the decoding constructor must agree on its keys and integer widths.
 */
#include "src/data/RXUser.h"

#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Paths.h"

namespace {

// These name the archive fields, and a few (nickName, sex, role, locked, summary) are also looked
// up in server dictionaries. Renaming one loses that field in archives already written, and for
// those few it also changes what the dictionary readers look for.
const QString kUserID = QStringLiteral("userID");
const QString kUserPin = QStringLiteral("userPin");
const QString kNickName = QStringLiteral("nickName");
const QString kAvatar = QStringLiteral("avatar");
const QString kSex = QStringLiteral("sex");
const QString kRole = QStringLiteral("role");
const QString kLocked = QStringLiteral("locked");
const QString kTimelineCount = QStringLiteral("timelineCount");
const QString kFollowingCount = QStringLiteral("followingCount");
const QString kFollowerCount = QStringLiteral("followerCount");
const QString kNoteCount = QStringLiteral("noteCount");
const QString kBookAtShelfCount = QStringLiteral("bookAtShelfCount");
const QString kSummary = QStringLiteral("summary");
const QString kNeedCompleteAccount = QStringLiteral("needCompleteAccount");

// Sex when the server sends an explicit null: not given.
constexpr qint32 kSexNotGiven = 2;

// The value as the reply holds it, JSON null included (a missing key converts as 0).
QVariant plain(const QVariantMap& dict, const QString& key) {
    return dict.value(key);
}

// The contains() test is needed because value() answers an invalid QVariant for a missing key, and
// that counts as null too. Without it a missing key would pass for an explicit null.
bool holdsNull(const QVariantMap& dict, const QString& key) {
    const QVariant value = dict.value(key);
    return dict.contains(key) && (value.isNull() || value.typeId() == QMetaType::Nullptr);
}

// A count the server may leave out: -1 when it is missing or null.
qint32 countOrUnknown(const QVariantMap& dict, const QString& key) {
    // Zero is a real count and cannot stand for "missing": a sent 0 stays 0, while an absent key
    // gives -1.
    const QVariant value = ServerValue::at(dict, key);
    return value.isValid() ? ServerValue::toInt32(value) : -1;
}

} // namespace

// Reads back what encode() writes, key by key and with the same widths; change the two together.
// Fields outside the archive, such as the balance, the follow flags and the contact texts, keep
// their in-class defaults.
RXUser::RXUser(const platform::KeyedUnarchiver& coder)
    : userID_(coder.decodeInt64(kUserID))
    , userPin_(coder.decodeString(kUserPin))
    , nickName_(coder.decodeString(kNickName))
    , avatarURL_(coder.decodeString(kAvatar))
    , sex_(coder.decodeInt32(kSex))
    , roleType_(coder.decodeInt32(kRole))
    , summary_(coder.decodeString(kSummary))
    , locked_(coder.decodeBool(kLocked))
    , timelineCount_(coder.decodeInt32(kTimelineCount))
    , followingCount_(coder.decodeInt32(kFollowingCount))
    , followerCount_(coder.decodeInt32(kFollowerCount))
    , noteCount_(coder.decodeInt32(kNoteCount))
    , booksAtShelf_(coder.decodeInt64(kBookAtShelfCount))
    , needCompleteRegisterInfo_(coder.decodeBool(kNeedCompleteAccount)) {}

std::shared_ptr<RXUser> RXUser::initWithUserInfoDict(const QVariantMap& dict) {
    auto user = std::make_shared<RXUser>();
    const QVariant name = ServerValue::at(dict, QStringLiteral("name"));
    // Only a non-empty text counts as a name; a number or an empty string gives the nameless
    // nickname. That constant holds non-ASCII characters, so it has to be read as UTF-8.
    user->nickName_ = name.typeId() == QMetaType::QString && !name.toString().isEmpty()
                          ? name.toString().trimmed()
                          : QString::fromUtf8(kNamelessNickName);
    const QVariant avatar = ServerValue::at(dict, QStringLiteral("avatar"));
    if (avatar.isValid()) {
        user->avatarURL_ = QUrl(ServerValue::toText(avatar));
    }
    user->userID_ = ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("id")));
    user->userPin_ = ServerValue::toText(ServerValue::at(dict, QStringLiteral("qv_user_name")));
    // Null and missing differ here: a null sex gives 2, a missing key gives 0, and a sent 1 stays
    // 1. This is why the value comes from plain() after the null test.
    user->sex_ = holdsNull(dict, kSex) ? kSexNotGiven : ServerValue::toInt32(plain(dict, kSex));
    user->roleType_ = holdsNull(dict, kRole) ? 0 : ServerValue::toInt32(plain(dict, kRole));
    user->locked_ = holdsNull(dict, kLocked) ? false : ServerValue::toBool(plain(dict, kLocked));
    user->followingCount_ = countOrUnknown(dict, QStringLiteral("following_users_count"));
    user->followerCount_ = countOrUnknown(dict, QStringLiteral("follower_users_count"));
    user->balance_ = double(ServerValue::toFloat(ServerValue::at(dict, QStringLiteral("balance"))));
    user->timelineCount_ = countOrUnknown(dict, QStringLiteral("entity_count"));
    user->noteCount_ = countOrUnknown(dict, QStringLiteral("notes_entities_count"));
    const QVariant shelf = ServerValue::at(dict, QStringLiteral("books_count_in_book_shelf"));
    user->booksAtShelf_ = shelf.isValid() ? ServerValue::toInt64(shelf) : -1;
    // This reader takes none of these counts from the dictionary, so it marks them as not
    // received; the in-class default of 0 would read as a real count.
    user->bookReviewCount_ = -1;
    user->boughtBooksCount_ = -1;
    user->documentCount_ = -1;
    user->wishReadBookCount_ = -1;
    user->readBookCount_ = -1;
    user->favCount_ = -1;
    user->booklistCount_ = -1;
    user->roleDescription_ = ServerValue::toText(ServerValue::at(dict, QStringLiteral("vname")));
    const QVariant summary = ServerValue::at(dict, kSummary);
    user->summary_ = summary.isValid() ? ServerValue::toText(summary) : QStringLiteral("");
    user->contactEmail_ =
        ServerValue::toText(ServerValue::at(dict, QStringLiteral("contact_email")));
    user->blog_ = ServerValue::toText(ServerValue::at(dict, QStringLiteral("blog_address")));
    const QVariantList accounts =
        ServerValue::at(dict, QStringLiteral("public_social_accounts")).toList();
    if (!accounts.isEmpty()) {
        user->publicSocialAccounts_ = accounts;
    }
    // A missing relation turns into an empty map, so the two lookups below need no check of their
    // own.
    const QVariantMap relation =
        ServerValue::at(dict, QStringLiteral("relation_with_current_user")).toMap();
    user->isFollowed_ = ServerValue::toBool(ServerValue::at(relation, QStringLiteral("followed")));
    user->isFollowing_ =
        ServerValue::toBool(ServerValue::at(relation, QStringLiteral("following")));
    user->needCompleteRegisterInfo_ =
        ServerValue::toBool(ServerValue::at(dict, QStringLiteral("register_from_third_party")));
    return user;
}

// The gateway uses its own key names and fills fewer fields. The counts are not touched and stay
// at 0 here instead of -1, so a 0 on such a user does not mean that the server counted none.
std::shared_ptr<RXUser> RXUser::initWithSquareUserDict(const QVariantMap& dict) {
    auto user = std::make_shared<RXUser>();
    user->userID_ = ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("id")));
    user->userPin_ = ServerValue::toText(ServerValue::at(dict, QStringLiteral("pin")));
    const QVariant name = ServerValue::at(dict, kNickName);
    // Only a missing or null name gets the nameless nickname here; an empty one stays empty,
    // unlike in initWithUserInfoDict().
    user->nickName_ =
        (name.isValid() ? name.toString() : QString::fromUtf8(kNamelessNickName)).trimmed();
    const QVariant avatar = ServerValue::at(dict, QStringLiteral("yunBigImageUrl"));
    if (avatar.isValid()) {
        user->avatarURL_ = QUrl(ServerValue::toText(avatar));
    }
    const QString sexKey = QStringLiteral("usex");
    user->sex_ = holdsNull(dict, sexKey) ? kSexNotGiven : ServerValue::toInt32(plain(dict, sexKey));
    user->roleType_ = holdsNull(dict, kRole) ? 0 : ServerValue::toInt32(plain(dict, kRole));
    user->isVmember_ = ServerValue::toBool(ServerValue::at(dict, QStringLiteral("vMember")));
    return user;
}

// Leaves the id and nickname to the caller, which sets them afterwards. Only the six counts below
// become -1; the others, such as the timeline and follower counts, keep the 0 of a new user.
void RXUser::becomePlaceholder() {
    userPin_ = QStringLiteral("");
    sex_ = kSexNotGiven;
    roleType_ = RoleNone;
    locked_ = false;
    const QString avatar =
        platform::Paths::bundleResource(QString::fromLatin1(kDefaultAvatarResource));
    // When the resource has no path, the user gets an empty URL, which encode() stores as an empty
    // text.
    avatarURL_ = avatar.isEmpty() ? QUrl() : QUrl::fromLocalFile(avatar);
    bookReviewCount_ = -1;
    boughtBooksCount_ = -1;
    documentCount_ = -1;
    wishReadBookCount_ = -1;
    readBookCount_ = -1;
    favCount_ = -1;
}

std::shared_ptr<RXUser> RXUser::initWithUserID(qint64 userID) {
    auto user = std::make_shared<RXUser>();
    user->becomePlaceholder();
    user->userID_ = userID;
    user->nickName_ = QStringLiteral("");
    return user;
}

std::shared_ptr<RXUser> RXUser::initWithUserName(const QString& name) {
    auto user = std::make_shared<RXUser>();
    user->becomePlaceholder();
    // With no id known, -1 keeps this user apart from a default-built one, whose id is 0.
    user->userID_ = -1;
    user->nickName_ = name;
    return user;
}

// The name registered here must equal the one className() answers, since both serve to match an
// archived object to this class.
void RXUser::registerForArchiving() {
    platform::CodableRegistry::registerClass<RXUser>(QString::fromLatin1(kArchiveClassName));
}

QString RXUser::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

// Counts of -1 are written as they are, so "not received" survives a round trip. A field added
// here also needs a matching read in the decoding constructor.
void RXUser::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeInt64(kUserID, userID_);
    archiver.encodeString(kUserPin, userPin_);
    archiver.encodeString(kNickName, nickName_);
    archiver.encodeString(kAvatar, avatarURL_.isEmpty() ? QString() : avatarURL_.toString());
    archiver.encodeInt32(kSex, sex_);
    // The role is 64 bits wide in memory but 32 in the archive; the largest RoleType value, 1020,
    // fits easily.
    archiver.encodeInt32(kRole, qint32(roleType_));
    archiver.encodeBool(kLocked, locked_);
    archiver.encodeInt32(kTimelineCount, timelineCount_);
    archiver.encodeInt32(kFollowingCount, followingCount_);
    archiver.encodeInt32(kFollowerCount, followerCount_);
    archiver.encodeInt32(kNoteCount, noteCount_);
    archiver.encodeInt64(kBookAtShelfCount, booksAtShelf_);
    archiver.encodeString(kSummary, summary_);
    archiver.encodeBool(kNeedCompleteAccount, needCompleteRegisterInfo_);
}

// Carries over the same fields that encode() archives. The rest comes from the placeholder, not
// from this user: a favourite count of 12 becomes -1 in the copy, and the follow flags become
// false. A new field has to be added here by hand if copies should keep it.
std::shared_ptr<RXUser> RXUser::copy() const {
    auto user = initWithUserID(userID_);
    user->userPin_ = userPin_;
    user->nickName_ = nickName_;
    user->avatarURL_ = avatarURL_;
    user->summary_ = summary_;
    user->sex_ = sex_;
    user->roleType_ = roleType_;
    user->locked_ = locked_;
    user->timelineCount_ = timelineCount_;
    user->followingCount_ = followingCount_;
    user->followerCount_ = followerCount_;
    user->noteCount_ = noteCount_;
    user->booksAtShelf_ = booksAtShelf_;
    user->needCompleteRegisterInfo_ = needCompleteRegisterInfo_;
    return user;
}

// For a user with id 42 whose pin is not the current one, the answer is the text "42".
QString RXUser::authorUID() const {
    if (userPin_ == UserPinProvider::current()) {
        return userPin_;
    }
    return QString::number(userID_);
}
