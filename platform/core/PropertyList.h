#pragma once
// Reads and writes XML property lists: a tree of dictionaries, arrays, strings, integers,
// reals, booleans, dates and data, held as QVariant values.
//
// Reading gives QVariantMap, QVariantList, QString, qint64, double, bool, QDateTime (UTC, whole
// seconds) and QByteArray. Writing also takes the other integer types, float, QStringList and
// QVariantHash. A property list cannot hold a null value, nor text with characters XML 1.0
// cannot carry (control characters other than tab, line feed and carriage return, unpaired
// surrogates); such values are refused instead of producing a file nobody can read back.

#include "platform/core/StorageError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace platform {

class PropertyList {
public:
    // The value of a property list document; an empty QVariant plus an error when the bytes
    // are not a well-formed XML property list.
    static QVariant read(const QByteArray& xml, StorageError* error = nullptr);
    // The value stored in the file at `path`; an empty QVariant plus an error when the file is
    // missing, unreadable, truncated or malformed.
    static QVariant readFile(const QString& path, StorageError* error = nullptr);

    // The XML document of `value`; empty bytes plus an error when the tree holds something a
    // property list cannot.
    static QByteArray write(const QVariant& value, StorageError* error = nullptr);
    // Writes the document of `value` to `path` atomically: the old file stays whole until the
    // new one is complete. The folder must exist. False (and the file untouched) on failure.
    static bool writeFile(const QVariant& value, const QString& path,
                          StorageError* error = nullptr);

    // `value` as it reads back after a write (integers as qint64, dates in UTC cut to whole
    // seconds, string lists as QVariantList, ...); nothing when it cannot be written.
    static std::optional<QVariant> normalized(const QVariant& value);
};

} // namespace platform
