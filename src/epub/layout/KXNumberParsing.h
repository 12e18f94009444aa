#pragma once
// The number readers that HTML and CSS values go through: leading numbers read the tolerant
// way the mobile platform reads them (white space skipped, reading stops at the first unit that
// cannot continue the number, 0 when there is none), independent of the process locale.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

class KXNumberParsing {
public:
    // White space, an optional sign, digits, a decimal point, an exponent; in single precision.
    static float floatValue(QStringView text);
    // The same reading; nothing when no digits stand there.
    static std::optional<float> leadingFloat(QStringView text);
    // White space, an optional sign, decimal digits; saturates at the 64-bit limits.
    static qint64 integerValue(QStringView text);
    // The C library's unsigned hexadecimal conversion of the UTF-8 form (white space, an
    // optional sign and "0x", hex digits), cut to 32 bits; 0 when nothing converts.
    static quint32 hexValue(const QString& text);
};
