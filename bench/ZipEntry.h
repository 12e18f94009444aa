#pragma once
// Writing the books the benchmarks make: one deflated entry of an open zip archive.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <minizip/zip.h>

namespace benchzip {

inline bool addEntry(zipFile zip, const QString& name, const QByteArray& data) {
    const zip_fileinfo info{};
    return zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                 nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
           zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zip) == ZIP_OK;
}

} // namespace benchzip
