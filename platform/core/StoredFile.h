#pragma once
// Whole-file reads and atomic whole-file writes for the stored formats (property lists,
// keyed archives), reporting failures as StorageError values.

#include "platform/core/StorageError.h"

#include <QtCore/QByteArray>

#include <optional>

namespace platform {

class StoredFile {
public:
    // The file's bytes; nothing (NotFound or ReadFailed) when it is missing or unreadable.
    static std::optional<QByteArray> read(const QString& path, StorageError* error);
    // Replaces the file with `bytes` through a temporary file, so a failed write leaves the
    // old content in place. False (WriteFailed) when it could not.
    static bool writeAtomically(const QByteArray& bytes, const QString& path, StorageError* error);
    // Reads the file and decodes it with `decode`, prefixing a decoding error with the path.
    template <typename Decode>
    static auto readDecoded(const QString& path, StorageError* error, Decode decode)
        -> decltype(decode(QByteArray(), error)) {
        const auto bytes = read(path, error);
        if (!bytes) {
            return {};
        }
        StorageError decodeError;
        auto value = decode(*bytes, &decodeError);
        if (decodeError) {
            decodeError.message = path + u": " + decodeError.message;
        }
        reportStorageError(error, std::move(decodeError));
        return value;
    }
};

} // namespace platform
