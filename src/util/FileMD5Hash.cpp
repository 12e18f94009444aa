/*
 * Feeds each block read straight into a running MD5, so memory use stays at one chunk however long
 * the file is.
 */
#include "src/util/FileMD5Hash.h"

#include "platform/crypto/Digest.h"

#include <QtCore/QFile>

std::optional<QString> FileMD5Hash::computeMD5HashOfFileInPath(const QString& path) {
    return fileHeadMD5Hash(path, kDefaultChunkSize);
}

std::optional<QString> FileMD5Hash::fileHeadMD5Hash(const QString& path, qint64 chunkSize) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A negative size falls back to the default as well.
    const qint64 size = chunkSize > 0 ? chunkSize : kDefaultChunkSize;
    platform::Digest digest(platform::DigestAlgorithm::Md5);
    QByteArray buffer(size, Qt::Uninitialized);
    for (int reads = 0; reads < kMaxChunks;) {
        const qint64 got = file.read(buffer.data(), size);
        if (got < 0) {
            return std::nullopt;
        }
        // A file with no bytes ends on the first read and gives the MD5 of empty input, not
        // nullopt.
        if (got == 0) {
            break;
        }
        digest.update(QByteArrayView(buffer.constData(), got));
        ++reads;
    }
    return QString::fromLatin1(digest.finish().toHex());
}
