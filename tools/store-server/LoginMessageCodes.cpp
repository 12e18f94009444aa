/*
 * Keeps SMS codes in a table and takes each through its stages: sent, checked, used. send()
 * inserts a row and passes the code on, check() stamps the time of a right answer, and
 * takeChecked() marks such a row used and returns its purpose. The stages are columns of the row,
 * so takeChecked() finds nothing unless check() has succeeded before. Age limits sit in the
 * queries: an expired row stays but no longer matches.
 */
#include "tools/store-server/LoginMessageCodes.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/SmsOutbox.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr int kDigits = 6;
constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kCheckedLifetimeMs = 10 * 60 * 1000;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void LoginMessageCodes::registerTables(ApiRegistry& registry) {
    // Newer rows get higher ids, which the queries use to find the latest code. A checked_ms of 0
    // means not checked yet; send() leaves that column and used to their defaults.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_message_codes ("
                                     " id INTEGER PRIMARY KEY,"
                                     " phone TEXT NOT NULL,"
                                     " code TEXT NOT NULL,"
                                     " purpose INTEGER NOT NULL,"
                                     " sent_ms INTEGER NOT NULL,"
                                     " checked_ms INTEGER NOT NULL DEFAULT 0,"
                                     " used INTEGER NOT NULL DEFAULT 0)"));
}

bool LoginMessageCodes::isPhoneNumber(const QString& phone) {
    static const QRegularExpression pattern(QStringLiteral("^1[0-9]{10}$"));
    return pattern.match(phone).hasMatch();
}

std::optional<LoginMessageCode> LoginMessageCodes::send(Store& store, const QString& phone,
                                                        LoginCodePurpose purpose,
                                                        qint32& limitTime) {
    // Codes of every purpose count towards the hourly limit, used or not.
    const auto rows =
        store.query(QStringLiteral("SELECT sent_ms FROM login_message_codes"
                                   " WHERE phone = ? AND sent_ms > ? ORDER BY sent_ms"),
                    {phone, nowMs() - kHourMs});
    if (!rows) {
        return std::nullopt;
    }
    if (rows->size() >= size_t(kCodesPerHour)) {
        // The rows are sorted by sent_ms, so the first is the next to leave the hour. If it was
        // sent 50 minutes ago, limitTime is 600 seconds; it never goes below 1. The other failures
        // leave limitTime untouched.
        const qint64 oldest = rows->front().value(QStringLiteral("sent_ms")).toLongLong();
        limitTime = qint32(qMax<qint64>(1, (oldest + kHourMs - nowMs()) / 1000));
        return std::nullopt;
    }
    const auto random = platform::SecureRandom::bytes(kDigits);
    if (!random) {
        return std::nullopt;
    }
    LoginMessageCode code;
    for (const char byte : *random) {
        code.code.append(QChar(u'0' + quint8(byte) % 10));
    }
    code.expiresIn = kLifetimeSeconds;
    // The purpose is stored as the enumerator's number, 0 to 2, so reordering LoginCodePurpose
    // would change the meaning of existing rows.
    if (!store.run(QStringLiteral("INSERT INTO login_message_codes (phone, code, purpose, sent_ms)"
                                  " VALUES (?, ?, ?, ?)"),
                   {phone, code.code, int(purpose), nowMs()})) {
        return std::nullopt;
    }
    SmsOutbox::deliver(store, phone, code.code);
    return code;
}

LoginMessageCodes::Check LoginMessageCodes::check(Store& store, const QString& phone,
                                                  const QString& code, LoginCodePurpose purpose) {
    // Looks at just the newest live, unused code. While there is one, an older and different code
    // is answered with Wrong, even within its five minutes.
    const auto rows = store.query(
        QStringLiteral("SELECT id, code, purpose FROM login_message_codes WHERE phone = ?"
                       " AND sent_ms > ? AND used = 0 ORDER BY id DESC LIMIT 1"),
        {phone, nowMs() - qint64(kLifetimeSeconds) * 1000});
    if (!rows || rows->empty()) {
        return Check::Expired;
    }
    const QVariantMap& row = rows->front();
    // A Password code serves Password alone, while Register and Unbind codes are accepted for each
    // other. A code of the wrong kind is reported as Wrong, not Expired.
    const bool purposeFits =
        purpose == LoginCodePurpose::Password
            ? row.value(QStringLiteral("purpose")).toInt() == int(purpose)
            : row.value(QStringLiteral("purpose")).toInt() != int(LoginCodePurpose::Password);
    if (!purposeFits || code.isEmpty() || row.value(QStringLiteral("code")).toString() != code) {
        return Check::Wrong;
    }
    // Opens the ten minutes in which takeChecked() accepts the row; used stays 0, so the code is
    // not spent yet.
    store.run(QStringLiteral("UPDATE login_message_codes SET checked_ms = ? WHERE id = ?"),
              {nowMs(), row.value(QStringLiteral("id"))});
    return Check::Right;
}

std::optional<LoginCodePurpose> LoginMessageCodes::takeChecked(Store& store, const QString& phone) {
    // Finding and marking are one statement, so two calls cannot both take the same code. The ten
    // minutes run from the check, not from sending: a code checked in its fourth minute can be
    // taken until the fourteenth.
    const auto rows = store.query(
        QStringLiteral("UPDATE login_message_codes SET used = 1 WHERE id = (SELECT id FROM"
                       " login_message_codes WHERE phone = ? AND checked_ms > ? AND used = 0"
                       " ORDER BY id DESC LIMIT 1) RETURNING purpose"),
        {phone, nowMs() - kCheckedLifetimeMs});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return LoginCodePurpose(rows->front().value(QStringLiteral("purpose")).toInt());
}

std::optional<LoginMessageCode> LoginMessageCodes::latest(Store& store, const QString& phone) {
    const auto rows =
        store.query(QStringLiteral("SELECT code, sent_ms FROM login_message_codes WHERE phone = ?"
                                   " AND used = 0 AND sent_ms > ? ORDER BY id DESC LIMIT 1"),
                    {phone, nowMs() - qint64(kLifetimeSeconds) * 1000});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    LoginMessageCode code;
    code.code = rows->front().value(QStringLiteral("code")).toString();
    // Whole seconds left, rounded down: a code sent 100.5 seconds ago has 199. In its last second
    // this is 0 although the code is still live.
    code.expiresIn = qint32((rows->front().value(QStringLiteral("sent_ms")).toLongLong() +
                             qint64(kLifetimeSeconds) * 1000 - nowMs()) /
                            1000);
    return code;
}

} // namespace storeserver
