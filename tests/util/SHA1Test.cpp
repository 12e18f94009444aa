/*
 * Pins the base64 text of a plain and a keyed SHA-1 against known answers, and shows how each
 * treats a zero byte in its input.
 */
#include "src/util/SHA1.h"

#include <gtest/gtest.h>

namespace sha1test {

TEST(SHA1, DigestsAsBase64) {
    EXPECT_EQ(SHA1::SHA1Digest(QStringLiteral("abc")),
              QStringLiteral("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));
    // A digest of 20 bytes takes 28 base64 characters, the last being padding.
    EXPECT_EQ(SHA1::SHA1Digest(QStringLiteral("abc")).size(), 28);
    // SHA-1 reads every byte, a zero byte included.
    EXPECT_NE(SHA1::SHA1Digest(QString::fromLatin1("abc\0def", 7)),
              SHA1::SHA1Digest(QStringLiteral("abc")));
}

TEST(SHA1, HmacReadsUpToTheFirstZeroByte) {
    const QString message = QStringLiteral("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(SHA1::hmac_sha1(QStringLiteral("key"), message),
              QStringLiteral("3nybhbi3iqa8ino29wqQcBydtNk="));
    // Key and message are cut at the zero, leaving the inputs above.
    EXPECT_EQ(SHA1::hmac_sha1(QString::fromLatin1("key\0ignored", 11), message + QChar(0) + u'x'),
              QStringLiteral("3nybhbi3iqa8ino29wqQcBydtNk="));
}

} // namespace sha1test
