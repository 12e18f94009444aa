/*
 * Compares Digest with published hash values, both through the one-shot static calls and through
 * an object fed in pieces. The one-shot results serve as the reference for the piecewise ones, so
 * the known answers carry the weight of the whole set. Input counts by its length in bytes, and a
 * finished object can be used again.
 */
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

namespace digesttest {

using platform::Digest;
using platform::DigestAlgorithm;

TEST(Digest, KnownAnswers) {
    const struct {
        DigestAlgorithm algorithm;
        const char* input;
        const char* hex;
    } cases[] = {
        {DigestAlgorithm::Md5, "123456", "e10adc3949ba59abbe56e057f20f883e"},
        {DigestAlgorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {DigestAlgorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {DigestAlgorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {DigestAlgorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {DigestAlgorithm::Sha256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {DigestAlgorithm::Sha256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {DigestAlgorithm::Sha224, "abc",
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {DigestAlgorithm::Sha384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {DigestAlgorithm::Sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromLatin1(c.hex);
        EXPECT_EQ(Digest::hex(c.algorithm, c.input), expected) << c.input;
        EXPECT_EQ(Digest::hexUpper(c.algorithm, c.input), expected.toUpper()) << c.input;
        const QByteArray raw = Digest::hash(c.algorithm, c.input);
        // length() counts raw bytes, half the number of hex digits: 16 for the 32 digits of an
        // MD5.
        EXPECT_EQ(raw.size(), Digest::length(c.algorithm));
        EXPECT_EQ(raw, QByteArray::fromHex(c.hex));
    }
    EXPECT_EQ(Digest::md5("abc"), Digest::hash(DigestAlgorithm::Md5, "abc"));
    EXPECT_EQ(Digest::sha1("abc"), Digest::hash(DigestAlgorithm::Sha1, "abc"));
    EXPECT_EQ(Digest::sha256("abc"), Digest::hash(DigestAlgorithm::Sha256, "abc"));
}

TEST(Digest, BinaryInputIsTakenWhole) {
    // Bytes after a zero byte count: a QByteArray with NULs is not cut like a C string.
    const QByteArray withZero("a\0b", 3);
    EXPECT_NE(Digest::md5(withZero), Digest::md5("a"));
    EXPECT_EQ(Digest::md5(withZero).toHex(), QByteArray("70350f6027bce3713f6b76473084309b"));
}

TEST(Digest, PiecewiseMatchesOneShotAndRestartsAfterFinish) {
    // 43 characters repeated 300 times make 12900 bytes, enough for three pieces of 4096 and a
    // shorter last one of 612.
    const QByteArray data = QByteArray("The quick brown fox jumps over the lazy dog").repeated(300);
    for (const auto algorithm :
         {DigestAlgorithm::Md5, DigestAlgorithm::Sha1, DigestAlgorithm::Sha256}) {
        Digest digest(algorithm);
        for (qsizetype at = 0; at < data.size(); at += 4096) {
            // sliced() must stay inside the view, so the last piece is cut to what is left.
            digest.update(
                QByteArrayView(data).sliced(at, std::min<qsizetype>(4096, data.size() - at)));
        }
        EXPECT_EQ(digest.finish(), Digest::hash(algorithm, data));
        // A finished digest starts over from nothing.
        digest.update("abc");
        EXPECT_EQ(digest.finish(), Digest::hash(algorithm, "abc"));
        // Nothing was added since the previous finish(), so this is the hash of empty input and
        // not the last value again.
        EXPECT_EQ(digest.finish(), Digest::hash(algorithm, ""));
    }
}

} // namespace digesttest
