#pragma once
// How the team page reads a figure of a reply as a whole number: an integer as it is, a real
// cut towards zero (45.6 reads 45), a numeric text by its value, anything else (or a real out
// of range) 0.

#include "platform/core/VariantInteger.h"

#include <QtCore/QVariant>

#include <cmath>
#include <limits>

inline qint64 teamIntegerValue(const QVariant& value) {
    const platform::VariantInteger integer = platform::VariantInteger::of(value);
    if (integer.kind == platform::VariantInteger::Kind::Fits) {
        return integer.value;
    }
    bool ok = false;
    const double real = value.toDouble(&ok);
    constexpr double kLimit = double(std::numeric_limits<qint64>::max());
    if (!ok || !std::isfinite(real) || std::abs(real) >= kLimit) {
        return 0;
    }
    return qint64(std::trunc(real));
}
