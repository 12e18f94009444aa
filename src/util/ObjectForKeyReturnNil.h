#pragma once
// Reading decoded server replies: a JSON null counts as a missing value (the dictionary
// extension ObjectForKeyReturnNil).

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class ObjectForKeyReturnNil {
public:
    // The value under `key`; an empty QVariant when the key is missing or holds JSON null.
    static QVariant objectForKeyNotNull(const QVariantMap& dictionary, const QString& key);
    // The value under `key`; the number 0 when the key is missing or holds JSON null.
    static QVariant objectForKeyDefaultZero(const QVariantMap& dictionary, const QString& key);
};
