#pragma once
// How the points replies' values are read: a JSON null as missing, numbers and numeric texts
// as integers (a fraction dropped, anything else 0), and booleans from booleans, numbers and
// texts ("true", "1").

#include "src/util/ObjectForKeyReturnNil.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace pointsvalues {

// The value under `key`; empty when missing or JSON null.
inline QVariant valueOf(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

inline qint64 integerOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            return whole;
        }
        const double number = text.toDouble(&ok);
        return ok ? static_cast<qint64>(number) : 0;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return static_cast<qint64>(value.toDouble());
    }
    return value.toLongLong();
}

inline bool boolOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ||
               integerOf(value) != 0;
    }
    return value.toBool();
}

} // namespace pointsvalues
