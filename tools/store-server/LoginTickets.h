#pragma once
// Login tickets (A2): 32 random bytes handed to the client once and kept only as their
// SHA-256, with the account, the time they were issued and their refresh and expiry intervals.
// The intervals for new tickets are settings that tests can shorten; the settings table
// (login_settings) is the login service's, made here.

#include <QtCore/QByteArray>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

struct LoginTicket {
    QByteArray a2; // the ticket itself; only known when it is issued
    qint64 accountId = 0;
    qint32 refreshInterval = 0; // seconds
    qint32 expiredInterval = 0;
};

class LoginTickets {
public:
    static constexpr qint32 kRefreshInterval = 7 * 24 * 3600;
    static constexpr qint32 kExpiredInterval = 30 * 24 * 3600;

    static void registerTables(ApiRegistry& registry);

    // A new ticket for the account, with the intervals in force; nothing when the store or
    // the random generator fails.
    static std::optional<LoginTicket> issue(Store& store, qint64 accountId);
    // The ticket when it is known, not revoked and not expired, and belongs to the account.
    static std::optional<LoginTicket> find(Store& store, const QByteArray& a2, qint64 accountId);
    // The live ticket, whichever account it belongs to (a web cookie names no account).
    static std::optional<LoginTicket> findAny(Store& store, const QByteArray& a2);
    // Revokes the ticket; false when it was not a live ticket of the account.
    static bool revoke(Store& store, const QByteArray& a2, qint64 accountId);

    // The intervals of tickets issued from now on; 0 for both brings back the defaults.
    static bool setIntervals(Store& store, qint32 refresh, qint32 expired);
};

} // namespace storeserver
