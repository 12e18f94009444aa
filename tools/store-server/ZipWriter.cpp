/*
 * Wraps a minizip handle to build an archive, one whole entry per call. One success flag is
 * carried from opening to closing, so a failed step makes later additions return at once and the
 * final close report false.
 */
#include "tools/store-server/ZipWriter.h"

#include <QtCore/QFile>

#include <zip.h>

namespace storeserver {

ZipWriter::ZipWriter(const QString& path)
    : zip_(zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE))
    , ok_(zip_ != nullptr) {}

ZipWriter::~ZipWriter() {
    close();
}

bool ZipWriter::add(const QByteArray& name, const QByteArray& data, bool compressed) {
    if (!ok_) {
        return false;
    }
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip_, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                            compressed ? Z_DEFLATED : 0,
                            compressed ? Z_DEFAULT_COMPRESSION : 0) != ZIP_OK) {
        ok_ = false;
        return false;
    }
    const bool written =
        zipWriteInFileInZip(zip_, data.constData(), unsigned(data.size())) == ZIP_OK;
    // The entry is closed first, so this happens even when the write failed.
    ok_ = zipCloseFileInZip(zip_) == ZIP_OK && written;
    return ok_;
}

bool ZipWriter::close() {
    if (zip_) {
        ok_ = zipClose(zip_, nullptr) == ZIP_OK && ok_;
        // Clearing the handle lets the destructor run after an explicit close without closing
        // twice.
        zip_ = nullptr;
    }
    return ok_;
}

} // namespace storeserver
