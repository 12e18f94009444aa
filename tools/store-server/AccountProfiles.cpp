/*
 * Reads and writes user profiles that are split over two tables: pin and nick name live in users,
 * the rest in user_profiles. The three lookups share one joined SELECT and one row reader, and a
 * user without a user_profiles row still reads as a profile with defaults. The writers create that
 * row on demand before updating it. The object builder takes a profile already read, and queries
 * the store again for the follow counts and the community fields.
 */
#include "tools/store-server/AccountProfiles.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

namespace storeserver {

namespace {

// Ends in "WHERE " so that a caller can append its condition. The LEFT JOIN keeps users that have
// no profile row, with COALESCE filling in defaults; sex stays NULL because "not chosen" must
// differ from 0.
constexpr char kColumns[] =
    "SELECT users.id AS id, users.pin AS pin, users.nick_name AS nick_name,"
    " user_profiles.sex AS sex, COALESCE(user_profiles.summary, '') AS summary,"
    " COALESCE(user_profiles.avatar_version, 0) AS avatar_version,"
    " COALESCE(user_profiles.school_credit, 0) AS school_credit"
    " FROM users LEFT JOIN user_profiles ON user_profiles.user_id = users.id WHERE ";

// Appends `where` to the SQL as it stands and binds `value` to its single placeholder. A failed
// query and an empty result both come back as nullopt.
std::optional<AccountProfile> first(Store& store, const char* where, const QVariant& value) {
    const auto rows =
        store.query(QString::fromLatin1(kColumns) + QString::fromLatin1(where), {value});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    AccountProfile profile;
    profile.userId = row.value(QStringLiteral("id")).toLongLong();
    profile.pin = row.value(QStringLiteral("pin")).toString();
    profile.nickName = row.value(QStringLiteral("nick_name")).toString();
    const QVariant sex = row.value(QStringLiteral("sex"));
    // Without this test a NULL would convert to 0, which is a valid choice of sex.
    if (sex.isValid() && !sex.isNull()) {
        profile.sex = sex.toInt();
    }
    profile.summary = row.value(QStringLiteral("summary")).toString();
    profile.avatarVersion = row.value(QStringLiteral("avatar_version")).toLongLong();
    profile.schoolCredit = row.value(QStringLiteral("school_credit")).toInt() != 0;
    return profile;
}

// Makes the user's profile row when it has none.
void ensureRow(Store& store, qint64 userId) {
    // An existing row is left untouched. The writers need the row because an UPDATE that matches
    // nothing is no SQL error, so the value would be lost silently.
    store.run(QStringLiteral("INSERT OR IGNORE INTO user_profiles (user_id) VALUES (?)"), {userId});
}

} // namespace

void AccountProfiles::registerTables(ApiRegistry& registry) {
    // IF NOT EXISTS leaves a table already there as it is, so a column added here does not reach
    // an existing database.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS user_profiles ("
                                     " user_id INTEGER PRIMARY KEY REFERENCES users(id),"
                                     " sex INTEGER,"
                                     " summary TEXT NOT NULL DEFAULT '',"
                                     " avatar BLOB,"
                                     " avatar_version INTEGER NOT NULL DEFAULT 0,"
                                     " school_credit INTEGER NOT NULL DEFAULT 0)"));
}

std::optional<AccountProfile> AccountProfiles::byUserId(Store& store, qint64 userId) {
    return first(store, "users.id = ?", userId);
}

std::optional<AccountProfile> AccountProfiles::byPin(Store& store, const QString& pin) {
    return first(store, "users.pin = ?", pin);
}

std::optional<AccountProfile> AccountProfiles::byNickName(Store& store, const QString& nickName) {
    // Should several users share the nick name, the lowest id wins.
    return first(store, "users.nick_name = ? ORDER BY users.id LIMIT 1", nickName);
}

bool AccountProfiles::nickNameTaken(Store& store, const QString& nickName, qint64 userId) {
    // Excluding the user's own id lets them save their profile again with an unchanged nick name,
    // or change only its letter case.
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM users WHERE lower(nick_name) ="
                                        " lower(?) AND id != ?"),
                         {nickName, userId}, 1) > 0;
}

// Always stores a sex, so afterwards it counts as chosen and userInfoUpdate refuses a different
// one. The account seed therefore bypasses this method for accounts without a sex. The profile
// statement runs only if the nick name was written.
bool AccountProfiles::update(Store& store, qint64 userId, const QString& nickName, int sex,
                             const QString& summary) {
    ensureRow(store, userId);
    return store.run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                     {nickName, userId}) &&
           store.run(QStringLiteral("UPDATE user_profiles SET sex = ?, summary = ?"
                                    " WHERE user_id = ?"),
                     {sex, summary, userId});
}

bool AccountProfiles::setAvatar(Store& store, qint64 userId, const QByteArray& jpeg) {
    ensureRow(store, userId);
    // Picture and version change in one statement. The first avatar moves the version from 0 to 1,
    // which is what makes userObject include an address.
    return store
        .run(QStringLiteral("UPDATE user_profiles SET avatar = ?,"
                            " avatar_version = avatar_version + 1 WHERE user_id = ?"),
             {jpeg, userId})
        .has_value();
}

std::optional<QByteArray> AccountProfiles::avatar(Store& store, qint64 userId) {
    // A missing row and a row without a picture both give no result, which avatarPage answers with
    // 404.
    const auto rows = store.query(
        QStringLiteral("SELECT avatar FROM user_profiles WHERE user_id = ? AND avatar IS NOT NULL"),
        {userId});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front().value(QStringLiteral("avatar")).toByteArray();
}

bool AccountProfiles::setSchoolCredit(Store& store, qint64 userId, bool schoolCredit) {
    ensureRow(store, userId);
    return store
        .run(QStringLiteral("UPDATE user_profiles SET school_credit = ? WHERE user_id = ?"),
             {schoolCredit ? 1 : 0, userId})
        .has_value();
}

QVariantMap AccountProfiles::userObject(Store& store, const AccountProfile& profile,
                                        const QString& origin) {
    QVariantMap user{
        {QStringLiteral("id"), profile.userId},
        {QStringLiteral("name"), profile.nickName},
        {QStringLiteral("qv_user_name"), profile.pin},
        {QStringLiteral("sex"), profile.sex ? QVariant(*profile.sex) : platform::Json::null()},
        {QStringLiteral("summary"), profile.summary},
        {QStringLiteral("following_users_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM follows WHERE follower_id = ?"),
                       {profile.userId})},
        {QStringLiteral("follower_users_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM follows WHERE followee_id = ?"),
                       {profile.userId})},
    };
    // Merging replaces keys already present, so a community field of the same name wins over the
    // values above.
    user.insert(CommunityPeople::communityFields(store, profile.userId));
    if (profile.avatarVersion > 0) {
        // The version makes the address change with each new picture, so caches fetch it afresh:
        // user 7 at version 2 gets "/account/avatar?user=7&v=2" after the origin.
        user.insert(QStringLiteral("avatar"), QStringLiteral("%1%2?user=%3&v=%4")
                                                  .arg(origin, QString::fromLatin1(kAvatarPath))
                                                  .arg(profile.userId)
                                                  .arg(profile.avatarVersion));
    }
    return user;
}

} // namespace storeserver
