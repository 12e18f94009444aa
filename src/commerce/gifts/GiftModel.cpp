/*
 * Builds a gift pack out of a loosely typed map. Text fields share one reader that takes strings
 * and numbers alike, while the nested map and the count rely on QVariant's own conversions. A
 * missing field, or one of an unusable type, leaves an empty or zero member instead of failing the
 * whole pack.
 */
#include "src/commerce/gifts/GiftModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QVariant giftModelValueOf(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

// A text field: texts as they are, numbers as their decimal text ("%@"), anything else
// missing.
QString giftModelTextOf(const QVariantMap& dic, const char* key) {
    const QVariant value = giftModelValueOf(dic, key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits keep a double exact, at the price of texts such as
        // "0.10000000000000001" for 0.1; 5.0 still gives "5".
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return QString();
    }
}

} // namespace

GiftModel::GiftModel(const QVariantMap& dic)
    : created_(giftModelTextOf(dic, "created"))
    , advDesc_(giftModelTextOf(dic, "advDesc"))
    , beginTime_(giftModelTextOf(dic, "beginTime"))
    , contentMap_(giftModelValueOf(dic, "contentMap").toMap())
    , endTime_(giftModelTextOf(dic, "endTime"))
    , giftId_(giftModelTextOf(dic, "id"))
    , packsNum_(giftModelValueOf(dic, "packsNum").toLongLong())
    , userGetDesc_(giftModelTextOf(dic, "userGetDesc")) {}
