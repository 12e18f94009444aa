#pragma once
// What the library data and the request layers need of the account: the pin (account name)
// of the logged-in user, or of the last saved one, and whether a user is logged in. The
// account installs its own provider; until then nobody is logged in and the pin is "".

#include <QtCore/QString>

#include <memory>

class UserPinProvider {
public:
    virtual ~UserPinProvider() = default;

    // The pin; "" (never a null text) when there is none.
    virtual QString currentUserPin() const;
    // A user is logged in; NO by default.
    virtual bool isLoggedIn() const;
    // The logged-in user's id; 0 by default.
    virtual qint64 currentUserID() const;

    // Replaces the provider in use; null goes back to "nobody logged in". Safe from any thread.
    static void install(std::shared_ptr<UserPinProvider> provider);
    // `currentUserPin` of the provider in use, as a non-null text.
    static QString current();
    // `isLoggedIn` of the provider in use; NO without one.
    static bool loggedIn();
    // `currentUserID` of the provider in use; 0 without one.
    static qint64 userID();

private:
    static std::shared_ptr<UserPinProvider> installed();
};
