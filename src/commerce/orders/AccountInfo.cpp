#include "src/commerce/orders/AccountInfo.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kOrderIdKey[] = "order_id";

QVariant notNull(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key));
}

// Missing or null reads as 0.
double number(const QVariantMap& dict, const char* key) {
    return notNull(dict, key).toDouble();
}

} // namespace

AccountInfo::AccountInfo(const QVariantMap& dict) {
    if (dict.contains(QString::fromLatin1(kOrderIdKey))) {
        consumptionType_ = kPurchase;
        rxOrderId_ = notNull(dict, kOrderIdKey).toLongLong();
        amount_ = number(dict, "recharged_amount");
    } else {
        consumptionType_ = kTopUp;
        // Added as doubles: in single precision 299999.99 + 0.08 would show 300000.09.
        amount_ = number(dict, "amount") + number(dict, "returned_amount");
    }
    orderStatus_ = notNull(dict, "order_status").toString();
    desc_ = notNull(dict, "desc").toString();
    createdAt_ = QDateTime::fromSecsSinceEpoch(notNull(dict, "created_at_timestamp").toLongLong());
}
