// Reads any integer width a QVariant may hold as one signed 64-bit value, for the encoders.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

namespace platform {

struct VariantInteger {
    enum class Kind { NotInteger, Fits, TooLarge };

    // Says whether `value` holds an integer type and, if so, whether it fits a qint64.
    static VariantInteger of(const QVariant& value);

    // Whether `value` holds a number as decoded JSON and stored settings hold them: any
    // integer width, a float or a double, or a boolean (which the number objects carry too).
    static bool isNumber(const QVariant& value);

    // What the encoders report for an unsigned value above the signed range.
    static QString tooLargeMessage();

    Kind kind = Kind::NotInteger;
    qint64 value = 0;
};

} // namespace platform
