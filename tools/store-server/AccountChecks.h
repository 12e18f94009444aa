#pragma once
// Risky accounts of the gateway's login: an account marked for a check answers a right
// password with 31 (prove it by an SMS code to its phone) or 32 (by a picture code) until the
// login brings the right code; the device that brought it is trusted for that account from
// then on.

#include <QtCore/QString>

namespace storeserver {

class ApiRegistry;
class Store;

class AccountChecks {
public:
    static constexpr int kNone = 0;
    static constexpr int kSmsCode = 31;
    static constexpr int kPictureCode = 32;

    static void registerTables(ApiRegistry& registry);

    // kNone, kSmsCode or kPictureCode.
    static int checkOf(Store& store, qint64 accountId);
    // Marks the account (kNone clears the mark); every trusted device is forgotten.
    static bool setCheck(Store& store, qint64 accountId, int check);
    static bool isTrusted(Store& store, qint64 accountId, const QString& uuid);
    static bool trust(Store& store, qint64 accountId, const QString& uuid);
};

} // namespace storeserver
