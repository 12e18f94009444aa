#pragma once
// Reads keyed archives back: value trees, and model objects rebuilt through the factories
// registered with CodableRegistry.
//
// A factory receives a KeyedUnarchiver holding its object's keyed fields and reads them
// with the typed accessors, which answer the type's default for a missing key or a value of
// another kind. A missing, truncated or corrupt archive, or one naming a class that is not
// registered, reads as an empty QVariant plus an error; nothing is half-read.
// Unarchiving is safe on any thread as long as the factories are.

#include "platform/core/Codable.h"
#include "platform/core/StorageError.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class KeyedUnarchiver {
public:
    // The root of an archive: a value tree whose models are rebuilt (see Codable::unwrap).
    static QVariant unarchiveObjectWithData(const QByteArray& data, StorageError* error = nullptr);
    static QVariant unarchiveObjectWithFile(const QString& path, StorageError* error = nullptr);

    bool containsValueForKey(const QString& key) const;
    QStringList allKeys() const;

    // Numbers convert between bool, integer and real; anything else gives the default.
    bool decodeBool(const QString& key) const;
    // 0 as well when the stored integer does not fit in 32 bits.
    qint32 decodeInt32(const QString& key) const;
    qint64 decodeInt64(const QString& key) const;
    double decodeDouble(const QString& key) const;
    // Null when missing or recorded as no text; "" only when an empty text was written.
    QString decodeString(const QString& key) const;
    QByteArray decodeData(const QString& key) const;
    QDateTime decodeDate(const QString& key) const;
    QVariantList decodeArray(const QString& key) const;
    QVariantMap decodeDictionary(const QString& key) const;
    // Whatever is stored, with its models rebuilt; an empty QVariant when missing.
    QVariant decodeValue(const QString& key) const;
    // The model under `key` when it is a T; null otherwise.
    template <class T = Codable>
    std::shared_ptr<T> decodeObject(const QString& key) const {
        return Codable::unwrap<T>(decodeValue(key));
    }
    // The models of type T in the list under `key`, in order; other entries are skipped.
    template <class T>
    std::vector<std::shared_ptr<T>> decodeObjects(const QString& key) const {
        return Codable::unwrapList<T>(decodeValue(key));
    }

private:
    struct State;
    KeyedUnarchiver(std::shared_ptr<State> state, QVariantMap fields);

    // `node` with every archived model built into its object.
    QVariant materialize(const QVariant& node) const;
    // A number stored under `key`, if any.
    std::optional<QVariant> number(const QString& key) const;

    std::shared_ptr<State> state_;
    QVariantMap fields_;
};

} // namespace platform
