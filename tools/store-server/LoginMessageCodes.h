#pragma once
// SMS codes of the login service's phone registration. Nothing is sent: a code is kept for its
// phone number (tests read it through a hook), lives five minutes, is checked by 4/5 (or taken
// by 4/2 as an SMS password), and a checked code lets 4/6 set the password within ten minutes.
// A number gets at most five codes an hour.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

enum class LoginCodePurpose { Register, Unbind, Password };

struct LoginMessageCode {
    QString code;
    qint32 expiresIn = 0; // seconds
    qint32 limitTime = 0; // seconds until another may be sent, when refused
};

class LoginMessageCodes {
public:
    static constexpr qint32 kLifetimeSeconds = 300;
    static constexpr int kCodesPerHour = 5;

    enum class Check { Right, Wrong, Expired };

    static void registerTables(ApiRegistry& registry);

    // A new code for the number; nothing (with `limitTime` set) when the hour's codes are used.
    static std::optional<LoginMessageCode> send(Store& store, const QString& phone,
                                                LoginCodePurpose purpose, qint32& limitTime);
    // Checks the number's latest live code; a right one is marked checked.
    static Check check(Store& store, const QString& phone, const QString& code,
                       LoginCodePurpose purpose);
    // The purpose of a code checked in the last ten minutes and not used yet, which is used up.
    static std::optional<LoginCodePurpose> takeChecked(Store& store, const QString& phone);
    // The latest live code of the number (tests).
    static std::optional<LoginMessageCode> latest(Store& store, const QString& phone);

    // Eleven digits starting with 1.
    static bool isPhoneNumber(const QString& phone);
};

} // namespace storeserver
