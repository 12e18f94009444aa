#pragma once
// Numbers, flags and texts read from decoded server replies, which send a number as a JSON
// number, a JSON boolean or numeric text. A missing or null value reads as 0, false or no text.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class ServerValue {
public:
    static qint64 toInt64(const QVariant& value);
    // The value cut to 32 bits, as a 32-bit read of a number does.
    static qint32 toInt32(const QVariant& value);
    static double toDouble(const QVariant& value);
    static float toFloat(const QVariant& value) { return float(toDouble(value)); }
    // Texts starting with "y" or "t" (any case) or holding a non-zero number are true.
    static bool toBool(const QVariant& value);
    // A text as it is; a number as its decimal text; nothing for a missing or null value.
    static QString toText(const QVariant& value);

    // The value under `key` through the null-tolerant read of replies.
    static QVariant at(const QVariantMap& dict, const QString& key);
};
