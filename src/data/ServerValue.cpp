/*
 * Converts loosely typed reply values into plain numbers, flags and texts without ever reporting a
 * failure. Each conversion first answers for a missing or null value, then treats text apart from
 * real numbers. Text that is no finite number ends up as 0 through one shared helper.
 */
#include "src/data/ServerValue.h"

#include "src/util/ObjectForKeyReturnNil.h"

#include <cmath>
#include <limits>

namespace {

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

double textToDouble(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Qt also parses "nan" and "inf" successfully, hence the finite test besides ok.
    return ok && std::isfinite(number) ? number : 0;
}

} // namespace

QVariant ServerValue::at(const QVariantMap& dict, const QString& key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, key);
}

qint64 ServerValue::toInt64(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are parsed directly first because a double holds integers exactly only up
        // to 2^53, which would alter long ids. "12.7" fails here and goes through the double to
        // 12.
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            return whole;
        }
        const double number = textToDouble(text);
        // As a double this limit rounds up to 2^63, so the comparison must stay strict: casting
        // 2^63 itself to qint64 is undefined.
        constexpr double limit = double(std::numeric_limits<qint64>::max());
        return std::fabs(number) < limit ? qint64(number) : 0;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        constexpr double limit = double(std::numeric_limits<qint64>::max());
        return std::isfinite(number) && std::fabs(number) < limit ? qint64(number) : 0;
    }
    default:
        return value.toLongLong();
    }
}

qint32 ServerValue::toInt32(const QVariant& value) {
    return qint32(toInt64(value));
}

double ServerValue::toDouble(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    if (isText(value)) {
        return textToDouble(value.toString());
    }
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0;
}

bool ServerValue::toBool(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isText(value)) {
        const QString text = value.toString().trimmed().toLower();
        // "yes" and "True" stop here; "no" goes on to the number test, reads as 0 and is false,
        // while "0.5" is true.
        if (text.startsWith(u'y') || text.startsWith(u't')) {
            return true;
        }
        return textToDouble(text) != 0;
    }
    return value.toDouble() != 0;
}

QString ServerValue::toText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole doubles are written as integers, so 12.0 gives "12" with no exponent for large
        // ids. The 1e18 bound keeps the cast within qint64.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e18) {
            return QString::number(qint64(number));
        }
        // 17 significant digits are enough to read the same double back.
        return QString::number(number, 'g', 17);
    }
    default:
        return value.toString();
    }
}
