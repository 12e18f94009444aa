/*
 * Sorts a QVariant by its stored type id, so a text such as "12" never counts as a number here.
 * Booleans are numbers to isNumber() but NotInteger to of(), so a caller that treats them
 * differently has to test for them itself.
 */
#include "platform/core/VariantInteger.h"

#include <limits>

namespace platform {

VariantInteger VariantInteger::of(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return {Kind::Fits, value.toLongLong()};
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong wide = value.toULongLong();
        // Compared while still unsigned: 9223372036854775807 fits, while 9223372036854775808 is
        // TooLarge and would turn negative in the cast below.
        if (wide > qulonglong(std::numeric_limits<qint64>::max())) {
            return {Kind::TooLarge, 0};
        }
        return {Kind::Fits, qint64(wide)};
    }
    default:
        return {};
    }
}

bool VariantInteger::isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString VariantInteger::tooLargeMessage() {
    return QStringLiteral("an integer above the 64-bit signed range");
}

} // namespace platform
