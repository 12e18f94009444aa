/*
 * Issues, looks up and revokes the login tickets that keep a user logged in. The client holds the
 * random a2 value, while the database keeps only its SHA-256 hash, so each lookup hashes what the
 * client sent. Every ticket is stored with the lifetimes that were in force when it was issued.
 * find and revoke both rest on findAny, which alone decides whether a ticket is still live. The
 * tables must be registered before any other call here.
 */
#include "tools/store-server/LoginTickets.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr int kTicketBytes = 32;
constexpr char kRefreshSetting[] = "ticket_refresh_interval";
constexpr char kExpiredSetting[] = "ticket_expired_interval";

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A missing, zero or negative setting gives the fallback, so an interval cannot be switched off by
// storing 0.
qint32 setting(Store& store, const char* name, qint32 fallback) {
    const qint64 value =
        store.integer(QStringLiteral("SELECT value FROM login_settings WHERE name = ?"),
                      {QString::fromLatin1(name)}, 0);
    return value > 0 ? qint32(value) : fallback;
}

} // namespace

void LoginTickets::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_tickets ("
                                     " hash BLOB PRIMARY KEY,"
                                     " account_id INTEGER NOT NULL REFERENCES accounts(id),"
                                     " issued_ms INTEGER NOT NULL,"
                                     " refresh_interval INTEGER NOT NULL,"
                                     " expired_interval INTEGER NOT NULL,"
                                     " revoked INTEGER NOT NULL DEFAULT 0)"));
    // Shared with the phone registration, which reads its captcha switch from the same table.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_settings ("
                                     " name TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
}

std::optional<LoginTicket> LoginTickets::issue(Store& store, qint64 accountId) {
    const auto a2 = platform::SecureRandom::bytes(kTicketBytes);
    if (!a2) {
        return std::nullopt;
    }
    LoginTicket ticket;
    ticket.a2 = *a2;
    ticket.accountId = accountId;
    ticket.refreshInterval = setting(store, kRefreshSetting, kRefreshInterval);
    ticket.expiredInterval = setting(store, kExpiredSetting, kExpiredInterval);
    // The lifetimes are copied into the row, so later changes to the settings affect only new
    // tickets. The plain a2 leaves only through the returned ticket and cannot be read back from
    // the table.
    if (!store.run(QStringLiteral("INSERT INTO login_tickets (hash, account_id, issued_ms,"
                                  " refresh_interval, expired_interval) VALUES (?, ?, ?, ?, ?)"),
                   {platform::Digest::sha256(ticket.a2), accountId, nowMs(), ticket.refreshInterval,
                    ticket.expiredInterval})) {
        return std::nullopt;
    }
    return ticket;
}

std::optional<LoginTicket> LoginTickets::find(Store& store, const QByteArray& a2,
                                              qint64 accountId) {
    const auto ticket = findAny(store, a2);
    // A live ticket of another account is treated just like an unknown one.
    if (!ticket || ticket->accountId != accountId) {
        return std::nullopt;
    }
    return ticket;
}

std::optional<LoginTicket> LoginTickets::findAny(Store& store, const QByteArray& a2) {
    if (a2.isEmpty()) {
        return std::nullopt;
    }
    // The interval is in seconds and the times are in milliseconds. A ticket issued at 1,000,000
    // with an interval of 60 is found while the clock is below 1,060,000, and no longer at that
    // very value. The refresh interval plays no part in this.
    const auto rows = store.query(
        QStringLiteral(
            "SELECT account_id, refresh_interval, expired_interval FROM login_tickets"
            " WHERE hash = ? AND revoked = 0 AND issued_ms + expired_interval * 1000 > ?"),
        {platform::Digest::sha256(a2), nowMs()});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    // a2 is not filled in here, since the row holds only its hash.
    LoginTicket ticket;
    ticket.accountId = rows->front().value(QStringLiteral("account_id")).toLongLong();
    ticket.refreshInterval = rows->front().value(QStringLiteral("refresh_interval")).toInt();
    ticket.expiredInterval = rows->front().value(QStringLiteral("expired_interval")).toInt();
    return ticket;
}

bool LoginTickets::revoke(Store& store, const QByteArray& a2, qint64 accountId) {
    // An UPDATE that matches no row still succeeds, so the ticket is looked up first; otherwise an
    // unknown, expired or foreign ticket would be reported as revoked.
    if (!find(store, a2, accountId)) {
        return false;
    }
    return store
        .run(QStringLiteral("UPDATE login_tickets SET revoked = 1 WHERE hash = ?"),
             {platform::Digest::sha256(a2)})
        .has_value();
}

bool LoginTickets::setIntervals(Store& store, qint32 refresh, qint32 expired) {
    // Both settings are written by one statement, so neither changes without the other.
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO login_settings (name, value) VALUES"
                            " (?, ?), (?, ?)"),
             {QString::fromLatin1(kRefreshSetting), refresh, QString::fromLatin1(kExpiredSetting),
              expired})
        .has_value();
}

} // namespace storeserver
