#pragma once
// The wallets of the community: one balance per signed-in user ("user:<id>") or per visitor's
// device ("device:<id>"), in whole hundredths of the wallet currency (Hundredths.h). A wallet
// that was never written holds 0.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

struct ApiRequest;
class ApiRegistry;
class Store;

class Wallets {
public:
    static void registerTables(ApiRegistry& registry);

    static QString userOwner(qint64 userId);
    static QString deviceOwner(const QString& deviceId);
    // The wallet of the signed-in user, else of the visitor's device ("device_id").
    static QString owner(const ApiRequest& request);

    // The balance in hundredths (0 for a wallet never written); nothing when the store fails.
    static std::optional<qint64> balance(Store& store, const QString& owner);
    static bool setBalance(Store& store, const QString& owner, qint64 hundredths);
    // Takes `hundredths` off the balance when it holds that much: false when it does not or
    // the store fails, and then nothing changed.
    static bool debit(Store& store, const QString& owner, qint64 hundredths);
};

} // namespace storeserver
