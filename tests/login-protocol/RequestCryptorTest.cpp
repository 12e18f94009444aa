#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"

#include <gtest/gtest.h>

#include <set>

namespace requestcryptortest {

using loginprotocol::hex;
using loginprotocol::pinnedRandom;

namespace {

const QString kKey = QStringLiteral("0123456789abcdef");

QByteArray message(qsizetype size) {
    QByteArray bytes;
    for (qsizetype i = 0; i < size; ++i) {
        bytes.append(static_cast<char>(i * 13 + 1));
    }
    return bytes;
}

} // namespace

TEST(UQLoginRequestCryptor, CipherSizesAndRoundTrips) {
    const struct {
        qsizetype messageSize;
        qsizetype cipherSize;
        qsizetype padLen;
    } cases[] = {{0, 16, 6}, {6, 16, 0}, {7, 24, 7}, {100, 112, 2}, {1000, 1016, 6}};
    for (const auto& c : cases) {
        const QByteArray plain = message(c.messageSize);
        // The head byte's low bits are replaced by padLen whatever the source gives.
        const auto cipher = UQLoginRequestCryptor::encipher(
            plain, kKey, pinnedRandom(QByteArray(1 + c.padLen + 2, '\xff')));
        ASSERT_TRUE(cipher) << c.messageSize;
        EXPECT_EQ(cipher->size(), c.cipherSize) << c.messageSize;
        EXPECT_EQ(UQLoginRequestCryptor::decipher(*cipher, kKey), plain) << c.messageSize;
        // A source that gives less than asked makes no cipher text.
        EXPECT_FALSE(UQLoginRequestCryptor::encipher(plain, kKey,
                                                     pinnedRandom(QByteArray(c.padLen + 2, 1))));
    }
    // 100 bytes: 128 with the key, a body of 172 characters ending with one "=".
    const auto body = UQLoginRequestCryptor::encryptMsg(message(100), kKey);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 172);
    EXPECT_TRUE(body->endsWith(u'='));
    EXPECT_FALSE(body->endsWith(QStringLiteral("==")));
    EXPECT_TRUE(body->startsWith(QStringLiteral("MDEyMzQ1Njc4OWFiY2Rl")));
    const QByteArray raw = UQLoginBase64::dataFromBase64String(*body, 2);
    EXPECT_EQ(raw.size(), 128);
    EXPECT_EQ(UQLoginRequestCryptor::decipher(raw.mid(16), kKey), message(100));
    // The same message under the same key never gives the same body twice.
    EXPECT_NE(UQLoginRequestCryptor::encryptMsg(message(100), kKey), body);
}

TEST(UQLoginRequestCryptor, RefusedCipherTexts) {
    const auto cipher = UQLoginRequestCryptor::encipher(message(30), kKey);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 40);
    auto changed = [&](qsizetype at) {
        QByteArray bytes = *cipher;
        bytes[at] = static_cast<char>(bytes.at(at) ^ 0x01);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"15 bytes", cipher->left(15)},
        {"20 bytes", cipher->left(20)},
        {"8 bytes", cipher->left(8)},
        {"empty", QByteArray()},
        {"first byte of the last block changed", changed(32)},
        {"last byte changed", changed(39)},
        {"a block dropped", cipher->left(32)},
        {"16 zero bytes", QByteArray(16, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(UQLoginRequestCryptor::decipher(c.bytes, kKey)) << c.name;
    }
    // Under another key the tail does not come out as zeros.
    EXPECT_FALSE(UQLoginRequestCryptor::decipher(*cipher, QStringLiteral("fedcba9876543210")));
    EXPECT_FALSE(UQLoginRequestCryptor::decryptMsg(
        UQLoginBase64::base64StringFromData(changed(39), 2), kKey));
    EXPECT_EQ(UQLoginRequestCryptor::decryptMsg(
                  UQLoginBase64::base64StringFromData(*cipher, 2) + QStringLiteral("\n"), kKey),
              message(30));
}

TEST(UQLoginRequestCryptor, SixteenBytesWithNonZeroTailAreRefused) {
    // The chain only looks back, so the first two blocks of a longer cipher text decipher on
    // their own: head, salt, six message bytes, and message bytes 6 to 12 where the tail goes.
    for (const char tail : {'\x01', '\0'}) {
        const QByteArray plain = QByteArray(6, 'm') + QByteArray(7, tail) + QByteArray(17, 'x');
        const auto cipher =
            UQLoginRequestCryptor::encipher(plain, kKey, pinnedRandom(hex("000000")));
        ASSERT_TRUE(cipher);
        ASSERT_EQ(cipher->size(), 40);
        const auto head = UQLoginRequestCryptor::decipher(cipher->left(16), kKey);
        if (tail == '\0') {
            EXPECT_EQ(head, QByteArray(6, 'm'));
        } else {
            EXPECT_FALSE(head);
        }
    }
}

TEST(UQLoginRequestCryptor, KeysAndTheirRefusals) {
    const QString alphabet = QString::fromLatin1(UQLoginRequestCryptor::kKeyAlphabet);
    std::set<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const auto key = UQLoginRequestCryptor::getRandomKey();
        ASSERT_TRUE(key);
        ASSERT_EQ(key->size(), 16);
        for (const QChar c : *key) {
            EXPECT_TRUE(alphabet.contains(c));
        }
        seen.insert(*key);
    }
    EXPECT_EQ(seen.size(), 20u);
    // Bytes from 248 up are drawn again so that every character is equally likely.
    QByteArray pinned = hex("f8 ff 00 01 3d 3e");
    pinned.append(QByteArray(11, '\x0a'));
    pinned.append('\x7b');
    EXPECT_EQ(UQLoginRequestCryptor::getRandomKey(pinnedRandom(pinned)),
              QStringLiteral("01Z0aaaaaaaaaaaZ"));
    EXPECT_FALSE(UQLoginRequestCryptor::getRandomKey(pinnedRandom(QByteArray(8, 1))));

    for (const QString& bad : {QStringLiteral("short"), QStringLiteral("0123456789abcdef0"),
                               QStringLiteral("0123456789abcde中"), QString()}) {
        EXPECT_FALSE(UQLoginRequestCryptor::encryptMsg("m", bad)) << bad.toStdString();
        EXPECT_FALSE(
            UQLoginRequestCryptor::decryptMsg(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA=="), bad));
    }
}

TEST(UQLoginRequestCryptor, EncryptDataHasNoKeyInFront) {
    const auto data =
        UQLoginRequestCryptor::encryptData("ABCDEF", kKey, pinnedRandom(hex("a81122")));
    ASSERT_TRUE(data);
    EXPECT_EQ(UQLoginBase64::dataFromBase64String(*data, 2).toHex(),
              QByteArray("9a802ffb52989fce2f4a477192dcd39b"));
    EXPECT_EQ(UQLoginRequestCryptor::decryptMsg(*data, kKey), QByteArray("ABCDEF"));
}

} // namespace requestcryptortest
