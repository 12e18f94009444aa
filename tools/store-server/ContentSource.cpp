/*
 * Describes a file on disk as a content source, with validators made from its size and its
 * modification time. When the path is not a readable file, out keeps what it held.
 */
#include "tools/store-server/ContentSource.h"

#include "tools/store-server/HttpDate.h"

#include <QtCore/QFileInfo>

namespace storeserver {

bool ContentSource::fromFile(const QString& path, const QByteArray& contentType,
                             ContentSource& out) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        return false;
    }
    const QDateTime modified = info.lastModified().toUTC();
    out = ContentSource{};
    out.filePath = info.absoluteFilePath();
    out.size = info.size();
    // A size of 255 and a time of 4096 ms give "ff-1000".
    out.etag = '"' + QByteArray::number(out.size, 16) + '-' +
               QByteArray::number(modified.toMSecsSinceEpoch(), 16) + '"';
    out.lastModified = HttpDate::format(modified);
    out.contentType = contentType;
    return true;
}

} // namespace storeserver
