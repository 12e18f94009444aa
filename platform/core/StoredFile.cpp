/*
 * Reads a whole file into memory or replaces one through QSaveFile, turning failures into a
 * StorageError.
 */
#include "platform/core/StoredFile.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace platform {

std::optional<QByteArray> StoredFile::read(const QString& path, StorageError* error) {
    QFile file(path);
    // Checked first so that a missing file gives NotFound, which UserDefaults accepts without a
    // warning.
    if (!file.exists()) {
        reportStorageError(error, {StorageError::Code::NotFound, path});
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reportStorageError(error,
                           {StorageError::Code::ReadFailed, path + u": " + file.errorString()});
        return std::nullopt;
    }
    return file.readAll();
}

bool StoredFile::writeAtomically(const QByteArray& bytes, const QString& path,
                                 StorageError* error) {
    QSaveFile file(path);
    // The target changes only when commit() renames the temporary file over it; a short write
    // returns before that.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reportStorageError(error,
                           {StorageError::Code::WriteFailed, path + u": " + file.errorString()});
        return false;
    }
    return true;
}

} // namespace platform
