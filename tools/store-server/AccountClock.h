#pragma once
// The time of the account area: the platform clock plus an offset that tests move forward, so
// that resend waits and code lifetimes pass without waiting. The offset is kept in the
// account settings table and touches nothing outside this area.

#include <QtCore/QDate>

namespace storeserver {

class ApiRegistry;
class Store;

class AccountClock {
public:
    static void registerTables(ApiRegistry& registry);

    static qint64 nowMs(Store& store);
    // The local date now.
    static QDate today(Store& store);
    // Moves the area's time forward by `seconds`; false when the store fails.
    static bool advance(Store& store, qint64 seconds);
    // Back to the platform clock.
    static bool reset(Store& store);
};

} // namespace storeserver
