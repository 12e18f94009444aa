/*
 * Keeps platform credentials in one store table and answers login checks from it. Rows go in
 * through add; a WeChat check deletes the row it matches, while a QQ check only counts rows, so a
 * token can be checked again. The table has to be registered before the other calls can find it.
 */
#include "tools/store-server/LoginPlatformCodes.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

namespace storeserver {

void LoginPlatformCodes::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_platform_codes ("
                                     " platform INTEGER NOT NULL,"
                                     " credential TEXT NOT NULL,"
                                     " open_id TEXT NOT NULL,"
                                     " PRIMARY KEY (platform, credential))"));
}

// Adding a credential again for the same platform replaces its open id, since those two columns
// are the primary key. One open id may still have several credentials.
bool LoginPlatformCodes::add(Store& store, LoginPlatform platform, const QString& credential,
                             const QString& openID) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO login_platform_codes (platform, credential,"
                            " open_id) VALUES (?, ?, ?)"),
             {int(platform), credential, openID})
        .has_value();
}

std::optional<QString> LoginPlatformCodes::takeWeChatCode(Store& store, const QString& code) {
    // DELETE with RETURNING finds and spends the code in one statement, so a second call with the
    // same code gets no row.
    const auto rows =
        store.query(QStringLiteral("DELETE FROM login_platform_codes WHERE platform = ? AND"
                                   " credential = ? RETURNING open_id"),
                    {int(LoginPlatform::WeChat), code});
    if (!rows || rows->empty() || code.isEmpty()) {
        return std::nullopt;
    }
    return rows->front().value(QStringLiteral("open_id")).toString();
}

bool LoginPlatformCodes::checkQq(Store& store, const QString& openID, const QString& accessToken) {
    return !accessToken.isEmpty() &&
           store.integer(QStringLiteral("SELECT COUNT(*) FROM login_platform_codes WHERE"
                                        " platform = ? AND credential = ? AND open_id = ?"),
                         {int(LoginPlatform::Qq), accessToken, openID}) > 0;
}

} // namespace storeserver
