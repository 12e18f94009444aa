#pragma once
// What went wrong when reading or writing a stored file (property lists, keyed archives),
// handed back next to an empty result for the caller who wants to know.

#include <QtCore/QString>

#include <utility>

namespace platform {

struct StorageError {
    enum class Code {
        None,             // nothing went wrong
        NotFound,         // the file does not exist
        ReadFailed,       // the file exists but could not be read
        WriteFailed,      // the file could not be written (nothing was replaced)
        Malformed,        // the content is truncated, corrupt or not in the expected format
        UnsupportedValue, // a value of a type the format cannot hold
        UnknownClass,     // an archived model whose class is not registered
    };

    Code code = Code::None;
    QString message;

    // True when something went wrong.
    explicit operator bool() const { return code != Code::None; }
};

// Stores `error` into `out` when the caller asked for it.
inline void reportStorageError(StorageError* out, StorageError error) {
    if (out) {
        *out = std::move(error);
    }
}

} // namespace platform
