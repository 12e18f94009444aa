/*
 * Keeps two tables keyed by account: the kind of proof a login owes, and the devices accepted for
 * it. An account with no row in account_checks owes nothing, so clearing a mark deletes the row
 * instead of storing kNone. checkOf and isTrusted read separate tables and neither consults the
 * other, so a caller has to combine the two answers.
 */
#include "tools/store-server/AccountChecks.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

namespace storeserver {

void AccountChecks::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS account_checks ("
                                     " account_id INTEGER PRIMARY KEY REFERENCES accounts(id),"
                                     " kind INTEGER NOT NULL)"));
    // The pair is the key, so one device may be trusted by several accounts, and trusting it twice
    // for the same account keeps a single row.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS account_trusted_devices ("
                                     " account_id INTEGER NOT NULL REFERENCES accounts(id),"
                                     " uuid TEXT NOT NULL,"
                                     " PRIMARY KEY (account_id, uuid))"));
}

int AccountChecks::checkOf(Store& store, qint64 accountId) {
    return int(store.integer(QStringLiteral("SELECT kind FROM account_checks WHERE account_id = ?"),
                             {accountId}, kNone));
}

bool AccountChecks::setCheck(Store& store, qint64 accountId, int check) {
    // Other numbers are refused before either table is touched, so a rejected call leaves the mark
    // and the trusted devices as they were.
    if (check != kNone && check != kSmsCode && check != kPictureCode) {
        return false;
    }
    store.run(QStringLiteral("DELETE FROM account_trusted_devices WHERE account_id = ?"),
              {accountId});
    if (check == kNone) {
        return store
            .run(QStringLiteral("DELETE FROM account_checks WHERE account_id = ?"), {accountId})
            .has_value();
    }
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO account_checks (account_id, kind)"
                            " VALUES (?, ?)"),
             {accountId, check})
        .has_value();
}

bool AccountChecks::isTrusted(Store& store, qint64 accountId, const QString& uuid) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM account_trusted_devices"
                                        " WHERE account_id = ? AND uuid = ?"),
                         {accountId, uuid}) > 0;
}

bool AccountChecks::trust(Store& store, qint64 accountId, const QString& uuid) {
    return store
        .run(QStringLiteral("INSERT OR IGNORE INTO account_trusted_devices (account_id, uuid)"
                            " VALUES (?, ?)"),
             {accountId, uuid})
        .has_value();
}

} // namespace storeserver
