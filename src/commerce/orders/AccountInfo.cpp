/*
 * Turns one history entry into a wallet record. The presence of the order key decides the type,
 * and the type decides which amount fields are read; the remaining fields are read alike for both.
 */
#include "src/commerce/orders/AccountInfo.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kAccountOrderIdKey[] = "order_id";

QVariant accountInfoValue(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key));
}

// Missing or null reads as 0.
double accountInfoNumber(const QVariantMap& dict, const char* key) {
    return accountInfoValue(dict, key).toDouble();
}

} // namespace

AccountInfo::AccountInfo(const QVariantMap& dict) {
    if (dict.contains(QString::fromLatin1(kAccountOrderIdKey))) {
        consumptionType_ = kPurchase;
        rxOrderId_ = accountInfoValue(dict, kAccountOrderIdKey).toLongLong();
        // Kept as sent; AccountCell's format adds the minus when the row is shown.
        amount_ = accountInfoNumber(dict, "recharged_amount");
    } else {
        consumptionType_ = kTopUp;
        // Added as doubles: in single precision 299999.99 + 0.08 would show 300000.09.
        amount_ = accountInfoNumber(dict, "amount") + accountInfoNumber(dict, "returned_amount");
    }
    orderStatus_ = accountInfoValue(dict, "order_status").toString();
    desc_ = accountInfoValue(dict, "desc").toString();
    // The timestamp is in seconds; a missing one reads as 0 and gives the start of 1970, not an
    // invalid date.
    createdAt_ =
        QDateTime::fromSecsSinceEpoch(accountInfoValue(dict, "created_at_timestamp").toLongLong());
}
