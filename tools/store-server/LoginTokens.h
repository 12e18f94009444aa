#pragma once
// One-time tokens of the login service, kept only as their SHA-256: the risk token a login
// hands to the verification page, the hand-back token that page (or a test hook) gives the app
// for 2/12 and 5/4, the jump token behind the jump page, the binding token of an unbound
// messaging-platform login, and the bridge token the gateway gives a web address. Each is 32
// lower-case hex characters, lives ten minutes and is taken once.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

enum class LoginTokenKind { Risk, HandBack, Jump, Bind, Bridge };

struct TakenLoginToken {
    qint64 accountId = 0;
    QString subject;
};

class LoginTokens {
public:
    static void registerTables(ApiRegistry& registry);

    // A new token of that kind for the account (or, for binding, the platform's open id in
    // `subject`); nothing when the store or the random generator fails.
    static std::optional<QString> issue(Store& store, LoginTokenKind kind, qint64 accountId,
                                        const QString& subject = {});
    // The account of a live token of that kind, which is used up.
    static std::optional<qint64> take(Store& store, LoginTokenKind kind, const QString& token);
    // The account and subject of a live token of that kind, which is used up.
    static std::optional<TakenLoginToken> takeWithSubject(Store& store, LoginTokenKind kind,
                                                          const QString& token);
    // The account and subject of a live token of that kind, which stays live.
    static std::optional<TakenLoginToken> peek(Store& store, LoginTokenKind kind,
                                               const QString& token);
};

} // namespace storeserver
