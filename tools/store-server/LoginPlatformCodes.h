#pragma once
// What the messaging platforms would vouch for, as tests set it through hooks: WeChat
// authorisation codes (each used once) and QQ open ids with their access tokens, each naming
// the platform's open id; an account is bound to an open id through the accounts table.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

enum class LoginPlatform { WeChat = 1, Qq = 2 };

class LoginPlatformCodes {
public:
    static void registerTables(ApiRegistry& registry);

    // `credential` is the WeChat code, or the QQ access token for `openID`.
    static bool add(Store& store, LoginPlatform platform, const QString& credential,
                    const QString& openID);
    // The open id a WeChat code stands for (the code is used up), or that a QQ access token
    // proves.
    static std::optional<QString> takeWeChatCode(Store& store, const QString& code);
    static bool checkQq(Store& store, const QString& openID, const QString& accessToken);
};

} // namespace storeserver
