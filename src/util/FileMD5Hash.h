#pragma once
// The MD5 of a file's head, which identifies a document by its first 25 chunks.

#include <QtCore/QString>

#include <optional>

class FileMD5Hash {
public:
    static constexpr qint64 kDefaultChunkSize = 4096;
    static constexpr int kMaxChunks = 25;

    // fileHeadMD5Hash with chunks of 4096 bytes: the digest of at most the first 102,400 bytes.
    static std::optional<QString> computeMD5HashOfFileInPath(const QString& path);
    // Lower-case hex MD5 of the file read chunk by chunk until its end or `kMaxChunks` reads
    // that delivered data (chunk size 0 means kDefaultChunkSize). Nothing when the file does
    // not open or a read fails.
    static std::optional<QString> fileHeadMD5Hash(const QString& path, qint64 chunkSize);
};
