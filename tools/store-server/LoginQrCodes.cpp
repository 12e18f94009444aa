/*
 * Tracks QR login keys as rows holding a state, an account and a creation time. Keys start in add,
 * change state through move and are read by state, the last two seeing only keys newer than
 * oldestLive. Expired rows are filtered out by these queries, not deleted.
 */
#include "tools/store-server/LoginQrCodes.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr qint64 kLifetimeMs = 10 * 60 * 1000;

// The bound is exclusive: a key made at 1,000,000 ms is live at 1,599,999 but not at 1,600,000,
// when the bound equals its made_ms.
qint64 oldestLive() {
    return QDateTime::currentMSecsSinceEpoch() - kLifetimeMs;
}

} // namespace

void LoginQrCodes::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_qr_codes ("
                                     " key TEXT PRIMARY KEY,"
                                     " state INTEGER NOT NULL,"
                                     " account_id INTEGER NOT NULL DEFAULT 0,"
                                     " made_ms INTEGER NOT NULL)"));
}

// Adding a key that exists starts it over: state New, account_id back to its default 0 and a full
// lifetime.
bool LoginQrCodes::add(Store& store, const QString& key) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO login_qr_codes (key, state, made_ms)"
                            " VALUES (?, ?, ?)"),
             {key, int(LoginQrState::New), QDateTime::currentMSecsSinceEpoch()})
        .has_value();
}

std::optional<LoginQrState> LoginQrCodes::state(Store& store, const QString& key) {
    const auto rows = store.query(
        QStringLiteral("SELECT state FROM login_qr_codes WHERE key = ? AND made_ms > ?"),
        {key, oldestLive()});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return LoginQrState(rows->front().value(QStringLiteral("state")).toInt());
}

// The expected state is part of the WHERE, so a key that has already left `from` is not touched.
// False covers an unknown key, an expired one, another state and a failed query alike. account_id
// is written on every move, so leaving out the account sets it to 0; made_ms stays, so moving a
// key does not prolong it.
bool LoginQrCodes::move(Store& store, const QString& key, LoginQrState from, LoginQrState to,
                        qint64 accountId) {
    const auto rows = store.query(
        QStringLiteral("UPDATE login_qr_codes SET state = ?, account_id = ? WHERE key = ? AND"
                       " state = ? AND made_ms > ? RETURNING key"),
        {int(to), accountId, key, int(from), oldestLive()});
    return rows && !rows->empty();
}

QString LoginQrCodes::stateName(LoginQrState state) {
    switch (state) {
    case LoginQrState::New:
        return QStringLiteral("new");
    case LoginQrState::Scanned:
        return QStringLiteral("scanned");
    case LoginQrState::Confirmed:
        return QStringLiteral("confirmed");
    case LoginQrState::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum, which the unchecked cast in state() would let
    // through from the table.
    return {};
}

} // namespace storeserver
