/*
 * Checks the digest and AES helpers of the login code against fixed texts. Digests are compared
 * with known hex values, while AES is checked by encrypting, decrypting again and varying one
 * input at a time. Without an IV argument the AES calls use one derived from a seed setting, and
 * the last test follows that path from setting to IV to cipher text.
 */
#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginCryptHelper.h"

#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace crypthelpertest {

// Two hex digits stand for each byte, so the expected texts run from 32 characters for md5 to 128
// for sha512.
TEST(UQLoginCryptHelper, DigestsAsLowerCaseHex) {
    const struct {
        QString (*digest)(const QString&);
        const char* hex;
    } cases[] = {
        {UQLoginCryptHelper::md5, "900150983cd24fb0d6963f7d28e17f72"},
        {UQLoginCryptHelper::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {UQLoginCryptHelper::sha224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {UQLoginCryptHelper::sha256,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {UQLoginCryptHelper::sha384,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baec"
         "a134c825a7"},
        {UQLoginCryptHelper::sha512,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c"
         "23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.digest(QStringLiteral("abc")), QString::fromLatin1(c.hex));
    }
    // UTF-8 bytes are digested.
    EXPECT_EQ(UQLoginCryptHelper::md5(QStringLiteral("中")),
              QStringLiteral("aed1dfbc31703955e64806b799b67645"));
}

TEST(UQLoginCryptHelper, AesWithAnExplicitIv) {
    // AES-128-CBC, key "0123456789abcdef", IV 16 zero bytes (an empty IV text is filled up).
    const auto cipher = UQLoginCryptHelper::AESEncrypt(
        QStringLiteral("hello"), QStringLiteral("0123456789abcdef"), QString());
    ASSERT_TRUE(cipher);
    // The 5 bytes of "hello" are filled up to one AES block of 16.
    EXPECT_EQ(UQLoginBase64::dataFromBase64String(*cipher).size(), 16);
    EXPECT_FALSE(cipher->contains(u'=') || cipher->contains(u'+') || cipher->contains(u'/'));
    EXPECT_EQ(
        UQLoginCryptHelper::AESDecrypt(*cipher, QStringLiteral("0123456789abcdef"), QString()),
        QStringLiteral("hello"));
    // Key and IV texts are cut to 16 bytes or filled up with zeros.
    EXPECT_EQ(UQLoginCryptHelper::AESDecrypt(*cipher, QStringLiteral("0123456789abcdefXYZ"),
                                             QStringLiteral("\u0000")),
              QStringLiteral("hello"));
    // A wrong key may give no result or a wrong text. Comparing the optional with the text covers
    // both.
    EXPECT_FALSE(UQLoginCryptHelper::AESDecrypt(*cipher, QStringLiteral("another key"),
                                                QString()) == QStringLiteral("hello"));
    // "abc" decodes to 2 bytes, which is no whole block. The short key is not the reason, as short
    // keys are filled up.
    EXPECT_FALSE(
        UQLoginCryptHelper::AESDecrypt(QStringLiteral("abc"), QStringLiteral("k"), QString()));
}

TEST(UQLoginCryptHelper, BuiltInIvComesFromTheSeedSetting) {
    // Holds as long as no other seed is set, so these checks come before the write to the defaults
    // below.
    EXPECT_EQ(UQLoginCryptHelper::ivSeed(),
              QString::fromLatin1(UQLoginCryptHelper::kDefaultIvSeed));
    EXPECT_EQ(QString::fromLatin1(UQLoginCryptHelper::kDefaultIvSeed).size(), 14);
    const QString defaultIv = UQLoginCryptHelper::builtInIv();
    // The md5 text has 32 hex digits; its first 16 characters give the 16 bytes of an IV.
    EXPECT_EQ(defaultIv, UQLoginCryptHelper::md5(UQLoginCryptHelper::ivSeed()).left(16));
    const QString key = QStringLiteral("key");
    const auto cipher = UQLoginCryptHelper::AESEncrypt(QStringLiteral("text"), key);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(UQLoginCryptHelper::AESEncrypt(QStringLiteral("text"), key, defaultIv), cipher);

    // From here on the seed in the shared defaults is a different one, and the default-seed cipher
    // above serves as the value to compare with.
    platform::UserDefaults::standard().setString(
        QStringLiteral("another seed"), QLatin1String(UQLoginCryptHelper::kIvSeedDefaultsKey));
    EXPECT_EQ(UQLoginCryptHelper::builtInIv(),
              UQLoginCryptHelper::md5(QStringLiteral("another seed")).left(16));
    // The same text and key now encrypt differently, so the IV follows the setting at the time of
    // the call.
    EXPECT_NE(UQLoginCryptHelper::AESEncrypt(QStringLiteral("text"), key), cipher);
    EXPECT_NE(UQLoginCryptHelper::AESDecrypt(*cipher, key), QStringLiteral("text"));
}

} // namespace crypthelpertest
