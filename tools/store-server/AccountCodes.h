#pragma once
// One-time codes of the account area: SMS codes sent to a phone number (nothing is sent; tests
// read a code through a hook) and picture codes drawn for a device and login name. A code
// lives five minutes and is used up by the right answer; five wrong answers kill it. A number
// gets a new SMS code at most once a minute.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

enum class AccountCodeKind { Sms = 0, Picture = 1 };

struct AccountCode {
    QString code;
    qint32 expiresIn = 0; // seconds
};

class AccountCodes {
public:
    static constexpr qint64 kResendSeconds = 60;
    static constexpr qint64 kLifetimeSeconds = 300;
    static constexpr int kMaxWrongAnswers = 5;

    enum class Sent { Sent, TooSoon, Failed };
    enum class Check { Right, Wrong, Expired };

    static void registerTables(ApiRegistry& registry);

    // A new code for the target (a phone number, or a picture's device and name) in place of
    // the old one; an SMS code only when the last went out a minute ago or more.
    static std::optional<AccountCode> send(Store& store, AccountCodeKind kind,
                                           const QString& target, Sent& outcome);
    // Checks an answer against the target's live code: a right one uses it up, a wrong one
    // counts; no live code (none sent, expired, used, too many wrong answers) is Expired.
    static Check check(Store& store, AccountCodeKind kind, const QString& target,
                       const QString& answer);
    // The target's live code (tests).
    static std::optional<AccountCode> latest(Store& store, AccountCodeKind kind,
                                             const QString& target);

    // The target of a picture code: the device and the login name it was drawn for.
    static QString pictureTarget(const QString& uuid, const QString& loginName);
};

} // namespace storeserver
