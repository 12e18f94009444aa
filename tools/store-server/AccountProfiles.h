#pragma once
// The community profiles of users: nick name (the users table's), sex (none until chosen),
// one-line summary, avatar (a JPEG) and the school consumer-credit flag, and the user object
// the community and the gateway answer with.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

struct AccountProfile {
    qint64 userId = 0;
    QString pin;
    QString nickName;
    std::optional<int> sex; // 0 male, 1 female
    QString summary;
    qint64 avatarVersion = 0; // 0: no avatar
    bool schoolCredit = false;
};

class AccountProfiles {
public:
    // Where avatars are served ("user" and "v" in the query).
    static constexpr char kAvatarPath[] = "/account/avatar";

    static void registerTables(ApiRegistry& registry);

    static std::optional<AccountProfile> byUserId(Store& store, qint64 userId);
    static std::optional<AccountProfile> byPin(Store& store, const QString& pin);
    static std::optional<AccountProfile> byNickName(Store& store, const QString& nickName);

    // Whether another user than `userId` has that nick name (ASCII letters in any case).
    static bool nickNameTaken(Store& store, const QString& nickName, qint64 userId);
    static bool update(Store& store, qint64 userId, const QString& nickName, int sex,
                       const QString& summary);
    static bool setAvatar(Store& store, qint64 userId, const QByteArray& jpeg);
    static std::optional<QByteArray> avatar(Store& store, qint64 userId);
    static bool setSchoolCredit(Store& store, qint64 userId, bool schoolCredit);

    // The community's user object: "id", "name", "qv_user_name", "avatar" (an address on
    // `origin`, absent without avatar), "sex" (null until chosen), "summary" and the follow
    // counts.
    static QVariantMap userObject(Store& store, const AccountProfile& profile,
                                  const QString& origin);
};

} // namespace storeserver
