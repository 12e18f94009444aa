/*
 * Issues short numeric codes for a kind and target, and checks the answers given to them. A row in
 * account_codes carries the whole state of a code: its send time, its wrong answers and whether it
 * is used up. send retires the older rows before adding a new one, while check and latest both go
 * through liveRow, so they agree on which code still counts. Ages are measured with AccountClock,
 * so moving that clock also ends codes and resend waits.
 */
#include "tools/store-server/AccountCodes.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/SmsOutbox.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/SecureRandom.h"

namespace storeserver {

namespace {

constexpr int kSmsDigits = 6;
constexpr int kPictureDigits = 4;
constexpr qint64 kMsPerSecond = 1000;

// Finds the newest code that is unused, young enough and below the wrong-answer limit. A failed
// query and no match both give nullopt, so callers cannot tell them apart.
std::optional<QVariantMap> liveRow(Store& store, AccountCodeKind kind, const QString& target) {
    const auto rows = store.query(
        QStringLiteral("SELECT id, code, sent_ms FROM account_codes WHERE kind = ? AND target = ?"
                       " AND used = 0 AND wrong_answers < ? AND sent_ms > ?"
                       " ORDER BY id DESC LIMIT 1"),
        {int(kind), target, AccountCodes::kMaxWrongAnswers,
         AccountClock::nowMs(store) - AccountCodes::kLifetimeSeconds * kMsPerSecond});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

} // namespace

void AccountCodes::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS account_codes ("
                                     " id INTEGER PRIMARY KEY,"
                                     " kind INTEGER NOT NULL,"
                                     " target TEXT NOT NULL,"
                                     " code TEXT NOT NULL,"
                                     " sent_ms INTEGER NOT NULL,"
                                     " wrong_answers INTEGER NOT NULL DEFAULT 0,"
                                     " used INTEGER NOT NULL DEFAULT 0)"));
}

QString AccountCodes::pictureTarget(const QString& uuid, const QString& loginName) {
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // share one target.
    return uuid + u'\n' + loginName;
}

std::optional<AccountCode> AccountCodes::send(Store& store, AccountCodeKind kind,
                                              const QString& target, Sent& outcome) {
    // Set first so that the early returns below report a failure without naming it; only the
    // resend wait and success overwrite it.
    outcome = Sent::Failed;
    const qint64 now = AccountClock::nowMs(store);
    // Used codes count here too, so answering a code correctly does not shorten the wait for the
    // next SMS. Picture codes have no wait.
    if (kind == AccountCodeKind::Sms &&
        store.integer(QStringLiteral("SELECT COUNT(*) FROM account_codes WHERE kind = ?"
                                     " AND target = ? AND sent_ms > ?"),
                      {int(kind), target, now - kResendSeconds * kMsPerSecond}) > 0) {
        outcome = Sent::TooSoon;
        return std::nullopt;
    }
    const int digits = kind == AccountCodeKind::Sms ? kSmsDigits : kPictureDigits;
    // One byte is drawn per digit, before older codes are retired, so a failure here leaves the
    // previous code usable.
    const auto random = platform::SecureRandom::bytes(digits);
    if (!random) {
        return std::nullopt;
    }
    AccountCode code;
    for (const char byte : *random) {
        // The cast keeps bytes above 127 from turning negative where char is signed: 251 gives the
        // digit 1. Digits are kept as text, so leading zeros survive.
        code.code.append(QChar(u'0' + quint8(byte) % 10));
    }
    code.expiresIn = qint32(kLifetimeSeconds);
    // The new code replaces every older one of the target.
    store.run(QStringLiteral("UPDATE account_codes SET used = 1 WHERE kind = ? AND target = ?"),
              {int(kind), target});
    if (!store.run(QStringLiteral("INSERT INTO account_codes (kind, target, code, sent_ms)"
                                  " VALUES (?, ?, ?, ?)"),
                   {int(kind), target, code.code, now})) {
        return std::nullopt;
    }
    // Delivery follows the insert, so a code that could not be stored is not sent out.
    if (kind == AccountCodeKind::Sms) {
        SmsOutbox::deliver(store, target, code.code);
    }
    outcome = Sent::Sent;
    return code;
}

AccountCodes::Check AccountCodes::check(Store& store, AccountCodeKind kind, const QString& target,
                                        const QString& answer) {
    const auto row = liveRow(store, kind, target);
    if (!row) {
        return Check::Expired;
    }
    const QVariant id = row->value(QStringLiteral("id"));
    // An empty answer also uses up a try. Once the count reaches kMaxWrongAnswers, liveRow skips
    // the row, and even the right code then gets Expired.
    if (answer.isEmpty() ||
        row->value(QStringLiteral("code")).toString().compare(answer, Qt::CaseInsensitive) != 0) {
        store.run(QStringLiteral("UPDATE account_codes SET wrong_answers = wrong_answers + 1"
                                 " WHERE id = ?"),
                  {id});
        return Check::Wrong;
    }
    store.run(QStringLiteral("UPDATE account_codes SET used = 1 WHERE id = ?"), {id});
    return Check::Right;
}

std::optional<AccountCode> AccountCodes::latest(Store& store, AccountCodeKind kind,
                                                const QString& target) {
    const auto row = liveRow(store, kind, target);
    if (!row) {
        return std::nullopt;
    }
    AccountCode code;
    code.code = row->value(QStringLiteral("code")).toString();
    // Whole seconds left, rounded down: 1999 ms remaining gives 1.
    code.expiresIn = qint32((row->value(QStringLiteral("sent_ms")).toLongLong() +
                             kLifetimeSeconds * kMsPerSecond - AccountClock::nowMs(store)) /
                            kMsPerSecond);
    return code;
}

} // namespace storeserver
