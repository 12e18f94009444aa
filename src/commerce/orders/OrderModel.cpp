/*
 * Turns one server entry into an order. Each field is read through value(), which looks the key up
 * with objectForKeyNotNull before Qt converts the result.
 */
#include "src/commerce/orders/OrderModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QVariant value(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

} // namespace

OrderModel::OrderModel(const QVariantMap& dic)
    : orderId_(value(dic, "orderId").toLongLong())
    , orderTime_(value(dic, "orderTime").toString())
    , format_(value(dic, "format").toDouble())
    , readcard_(value(dic, "readcard").toString())
    , orderMode_(value(dic, "orderMode").toLongLong())
    , sentStatus_(value(dic, "sentStatus").toInt())
    , sentNickName_(value(dic, "sentNickName").toString())
    , bookType_(value(dic, "bookType").toLongLong())
    , orderStatus_(value(dic, "orderStatus").toLongLong())
    , price_(value(dic, "price").toDouble())
    , imgUrl_(value(dic, "imgUrl").toString()) {
    // Derived once here: mode 6 gives type 1, others 0. A later setOrderMode does not update it.
    orderModelType_ = orderMode_ == kGiftOrderMode ? kGiftOrderType : 0;
}
