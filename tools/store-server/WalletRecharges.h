#pragma once
// The wallet top-ups the community credited: one row per provider transaction, with the wallet
// it went to ("user:<id>" or "device:<id>", Wallets.h), the top-up rule and product, what was
// paid and the bonus (whole hundredths) and when. A transaction is credited once: its id is
// the table's key, whichever wallet asks.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

class WalletRecharges {
public:
    static void registerTables(ApiRegistry& registry); // table wallet_recharges
    // Records one credited top-up; false when the transaction id is already recorded (for any
    // owner) or the store fails. amount = what was paid (the rule's cost), returned = the
    // bonus; both in hundredths; at = unix seconds.
    static bool record(Store& store, const QString& owner, const QString& transactionId,
                       qint64 ruleId, const QString& productId, qint64 amount, qint64 returned,
                       qint64 at);
    // The owner a transaction was credited to, if any.
    static std::optional<QString> ownerOf(Store& store, const QString& transactionId);
};

} // namespace storeserver
