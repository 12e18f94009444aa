#include "src/util/FileMD5Hash.h"

#include "platform/crypto/Digest.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace filemd5hashtest {

namespace {

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + seed) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(FileMD5Hash, DigestsTheHeadOfAFile) {
    QTemporaryDir folder;
    const QByteArray head = pattern(102400, 1);
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray digested;
    } cases[] = {
        {"empty", QByteArray(), QByteArray()},
        {"small", QByteArray("hello"), QByteArray("hello")},
        {"exactly 25 chunks", head, head},
        {"longer", head + pattern(5000, 2), head},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(folder, QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(FileMD5Hash::computeMD5HashOfFileInPath(path),
                  platform::Digest::hex(platform::DigestAlgorithm::Md5, c.digested));
    }
    EXPECT_EQ(FileMD5Hash::computeMD5HashOfFileInPath(writeFile(folder, QStringLiteral("e"), {})),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(FileMD5Hash, FilesSharingTheirHeadMatch) {
    QTemporaryDir folder;
    const QByteArray head = pattern(102400, 3);
    const QString a = writeFile(folder, QStringLiteral("a"), head + QByteArray("one ending"));
    const QString b = writeFile(folder, QStringLiteral("b"), head + QByteArray("another"));
    const QString c = writeFile(folder, QStringLiteral("c"), head.left(102399) + "x");
    EXPECT_EQ(FileMD5Hash::computeMD5HashOfFileInPath(a),
              FileMD5Hash::computeMD5HashOfFileInPath(b));
    EXPECT_NE(FileMD5Hash::computeMD5HashOfFileInPath(a),
              FileMD5Hash::computeMD5HashOfFileInPath(c));
    // Smaller chunks read less of the file.
    EXPECT_EQ(FileMD5Hash::fileHeadMD5Hash(a, 10),
              platform::Digest::hex(platform::DigestAlgorithm::Md5, head.left(250)));
}

TEST(FileMD5Hash, UnreadableFilesGiveNothing) {
    QTemporaryDir folder;
    EXPECT_FALSE(FileMD5Hash::computeMD5HashOfFileInPath(folder.filePath(QStringLiteral("none"))));
    EXPECT_FALSE(FileMD5Hash::computeMD5HashOfFileInPath(QString()));
    // A folder opens but cannot be read.
    EXPECT_FALSE(FileMD5Hash::computeMD5HashOfFileInPath(folder.path()));
}

} // namespace filemd5hashtest
