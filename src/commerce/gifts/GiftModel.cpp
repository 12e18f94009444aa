#include "src/commerce/gifts/GiftModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QVariant valueOf(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

// A text field: texts as they are, numbers as their decimal text ("%@"), anything else
// missing.
QString textOf(const QVariantMap& dic, const char* key) {
    const QVariant value = valueOf(dic, key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return QString();
    }
}

} // namespace

GiftModel::GiftModel(const QVariantMap& dic)
    : created_(textOf(dic, "created"))
    , advDesc_(textOf(dic, "advDesc"))
    , beginTime_(textOf(dic, "beginTime"))
    , contentMap_(valueOf(dic, "contentMap").toMap())
    , endTime_(textOf(dic, "endTime"))
    , giftId_(textOf(dic, "id"))
    , packsNum_(valueOf(dic, "packsNum").toLongLong())
    , userGetDesc_(textOf(dic, "userGetDesc")) {}
