#pragma once
// The store account this device pays with: a random id made once and kept in the app home, as
// the device store's own account would be. It is not the app's user.

#include <QtCore/QString>

namespace platform::store {

class StoreAccount {
public:
    // The account id; made and kept on first use.
    static QString identifier();
    // Replaces the kept id (tests, and a person signing in as another store account).
    static void setIdentifierForTesting(const QString& identifier);
};

} // namespace platform::store
