#pragma once
// A view of the login stored in the keychain, read once when the view is made: is a user
// stored, is a ticket stored, has it expired, is it due for renewal.

#include "src/login-protocol/UQLoginKeychainInfo.h"
#include "src/login-protocol/UQLoginTGTInfo.h"

#include <QtCore/QString>

class UQLoginKeychainHelper {
public:
    UQLoginKeychainHelper();

    const UQLoginKeychainInfo& loginInfo() const { return loginInfo_; }
    static UQLoginKeychainInfo getLoginInfo();

    bool existUser() const;
    bool existA2() const;
    // Age of the ticket strictly greater than its interval, on the platform clock. A ticket
    // without a readable creation time counts as expired and due.
    bool a2Expired() const;
    bool a2NeedRefresh() const;
    UQLoginTGTInfo getTGTInfo() const;

    static QString guid();

private:
    bool olderThan(qint32 seconds) const;

    UQLoginKeychainInfo loginInfo_;
};
