/*
 * Issues and redeems short-lived tokens held in the login_tokens table. Issuing draws random
 * bytes, hands their hex text to the caller and stores just its hash, so the plain token cannot be
 * read back later. Redeeming hashes the presented text again and matches hash, kind and age in one
 * SQL statement; taking deletes the row it matched, while peeking leaves it. The table must exist
 * before any of this, which is what registerTables is for.
 */
#include "tools/store-server/LoginTokens.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

// Hex doubles this: 16 bytes become the 32 characters callers see.
constexpr int kTokenBytes = 16;
constexpr qint64 kLifetimeMs = 10 * 60 * 1000;

// Hashes the hex text, not the random bytes, so a token sent back in upper case would not match.
QByteArray hashOf(const QString& token) {
    return platform::Digest::sha256(token.toUtf8());
}

} // namespace

void LoginTokens::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_tokens ("
                                     " hash BLOB PRIMARY KEY,"
                                     " kind INTEGER NOT NULL,"
                                     " account_id INTEGER NOT NULL,"
                                     " subject TEXT NOT NULL DEFAULT '',"
                                     " issued_ms INTEGER NOT NULL)"));
}

std::optional<QString> LoginTokens::issue(Store& store, LoginTokenKind kind, qint64 accountId,
                                          const QString& subject) {
    const auto random = platform::SecureRandom::bytes(kTokenBytes);
    if (!random) {
        return std::nullopt;
    }
    const QString token = QString::fromLatin1(random->toHex());
    if (!store.run(
            QStringLiteral("INSERT INTO login_tokens (hash, kind, account_id, subject,"
                           " issued_ms) VALUES (?, ?, ?, ?, ?)"),
            {hashOf(token), int(kind), accountId, subject, QDateTime::currentMSecsSinceEpoch()})) {
        return std::nullopt;
    }
    return token;
}

std::optional<qint64> LoginTokens::take(Store& store, LoginTokenKind kind, const QString& token) {
    const auto taken = takeWithSubject(store, kind, token);
    return taken ? std::optional<qint64>(taken->accountId) : std::nullopt;
}

namespace {

// The live token's row; `useUp` deletes it.
std::optional<TakenLoginToken> liveToken(Store& store, bool useUp, LoginTokenKind kind,
                                         const QString& token) {
    if (token.isEmpty()) {
        return std::nullopt;
    }
    // The cutoff is strict: a token issued at 1,000,000 ms is still live at 1,599,999 and dead at
    // 1,600,000.
    const QString where =
        QStringLiteral(" login_tokens WHERE hash = ? AND kind = ? AND issued_ms > ?");
    // DELETE with RETURNING finds and spends the token in a single statement, so two takers cannot
    // both get the same row.
    const QString sql = useUp ? QString(QStringLiteral("DELETE FROM") + where +
                                        QStringLiteral(" RETURNING account_id, subject"))
                              : QString(QStringLiteral("SELECT account_id, subject FROM") + where);
    const auto rows = store.query(
        sql, {hashOf(token), int(kind), QDateTime::currentMSecsSinceEpoch() - kLifetimeMs});
    // A store failure and a token that is unknown, expired or of another kind look the same to the
    // caller.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return TakenLoginToken{rows->front().value(QStringLiteral("account_id")).toLongLong(),
                           rows->front().value(QStringLiteral("subject")).toString()};
}

} // namespace

std::optional<TakenLoginToken> LoginTokens::takeWithSubject(Store& store, LoginTokenKind kind,
                                                            const QString& token) {
    return liveToken(store, true, kind, token);
}

std::optional<TakenLoginToken> LoginTokens::peek(Store& store, LoginTokenKind kind,
                                                 const QString& token) {
    return liveToken(store, false, kind, token);
}

} // namespace storeserver
