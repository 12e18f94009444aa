#include "src/util/DES.h"

#include <gtest/gtest.h>

namespace destest {

TEST(DES, TextCipherKnownAnswers) {
    // Answers of DES-ECB with PKCS#7 padding from an independent implementation.
    const struct {
        const char* plain;
        const char* key;
        const char* base64;
    } cases[] = {
        {"abc", "12345678", "wkuY+tXAWA4="},
        {"", "12345678", "/rlZt9RkL8s="},
        {"hello world", "12345678", "KNugLrX23UddguNoHIO7dw=="},
        {"中文", "12345678", "HTP6MG9PjIs="},
        // Only the first 8 bytes of the key count.
        {"abc", "12345678 and more", "wkuY+tXAWA4="},
        // A short key is filled up with zero bytes.
        {"abc", "key", "mvgA6XUMhNk="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const DESResult cipher =
            DES::doCipher(QString::fromUtf8(c.plain), QString::fromUtf8(c.key), DES::kEncrypt);
        ASSERT_TRUE(cipher.ok());
        EXPECT_EQ(*cipher.text(), QString::fromLatin1(c.base64));
        const DESResult plain =
            DES::doCipher(QString::fromLatin1(c.base64), QString::fromUtf8(c.key), DES::kDecrypt);
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(*plain.text(), QString::fromUtf8(c.plain));
        EXPECT_TRUE(plain.statusText().isEmpty());
    }
}

TEST(DES, FailuresAreStatusesNotResults) {
    const QString key = QStringLiteral("12345678");
    // A cipher text that is not Base64, one of the wrong length, one whose padding fails,
    // and an unknown action: each reports a status and no text.
    const struct {
        const char* text;
        int action;
        const char* status;
    } cases[] = {
        {"not base64!", DES::kDecrypt, "DECODE ERROR"},
        {"YWJj", DES::kDecrypt, "ALIGNMENT"},
        {"wkuY+tXAWA4=", 7, "PARAM ERROR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DESResult result = DES::doCipher(QString::fromLatin1(c.text), key, c.action);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.statusText(), QString::fromLatin1(c.status));
    }
    // The text of a status is never mistaken for a deciphered text.
    const DESResult wrongKey = DES::doCipher(QStringLiteral("KNugLrX23UddguNoHIO7dw=="),
                                             QStringLiteral("87654321"), DES::kDecrypt);
    EXPECT_FALSE(wrongKey.ok());
}

TEST(DES, StatusNames) {
    EXPECT_EQ(DES::statusName(DESStatus::ParamError), QStringLiteral("PARAM ERROR"));
    EXPECT_EQ(DES::statusName(DESStatus::BufferTooSmall), QStringLiteral("BUFFER TOO SMALL"));
    EXPECT_EQ(DES::statusName(DESStatus::MemoryFailure), QStringLiteral("MEMORY FAILURE"));
    EXPECT_EQ(DES::statusName(DESStatus::Alignment), QStringLiteral("ALIGNMENT"));
    EXPECT_EQ(DES::statusName(DESStatus::DecodeError), QStringLiteral("DECODE ERROR"));
    EXPECT_EQ(DES::statusName(DESStatus::Unimplemented), QStringLiteral("UNIMPLEMENTED"));
}

TEST(DES, DataCipherWithAndWithoutPadding) {
    // The classic DES test vector, one block without padding.
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
    const auto cipher = DES::doCipher(plain, key, DES::kEncrypt, DES::kOptionECB);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->toHex(), QByteArray("85e813540f0ab405"));
    // Without padding the input must be whole blocks.
    EXPECT_FALSE(DES::doCipher(QByteArray("abc"), key, DES::kEncrypt, DES::kOptionECB));

    // Enciphered with padding, deciphered without: the padding bytes stay at the end.
    const auto base64 = DES::doEncryptWithString(QStringLiteral("abc"), QStringLiteral("12345678"));
    ASSERT_TRUE(base64);
    EXPECT_EQ(*base64, QByteArray("wkuY+tXAWA4="));
    const auto padded =
        DES::doDecryptWithString(QString::fromLatin1(*base64), QStringLiteral("12345678"));
    ASSERT_TRUE(padded);
    EXPECT_EQ(*padded, QByteArray("abc\x05\x05\x05\x05\x05"));
    EXPECT_EQ(DES::doDecryptWithData(*base64, QStringLiteral("12345678")), padded);
    EXPECT_EQ(DES::doDecryptWithStringAndData(QString::fromLatin1(*base64), "12345678"), padded);
    EXPECT_EQ(DES::doEncryptWithStringAndData(QStringLiteral("abc"), "12345678"), base64);
    EXPECT_FALSE(DES::doDecryptWithData(QByteArray("%%%"), QByteArray("12345678")));
}

} // namespace destest
