#include "src/util/RSA.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Keychain.h"
#include "platform/crypto/Rsa.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace utilrsatest {

namespace {

// A 1024-bit test key pair made for these tests.
constexpr char kPrivateKeyPem[] = R"(-----BEGIN RSA PRIVATE KEY-----
MIICXgIBAAKBgQC2PUD/KoPsyaAtleEM4RRtvu35vyT54HT+FBmTpwCeXoohB5mh
yLaHZX1x/sy6R/3jgsFmc13MRp5pdYxD1LOCcewa/oSYpfTmMcqQRCoh8CmceE50
hnUOkaJ5g5kTUi8eRrhKa+QZzbyw8Bc3LJHfgpGzpksYfht0W6Qi8Vz2BQIDAQAB
AoGBAIpzkvPI2x2EORso6SedwKV4DthU7cShUIDPyHayw/eNn6dkXMXa9UF8S4fV
qrhDhZHZfxFUyIgvhp5cXcoSyKUjmH95aiIkxPDFsYuIenouN7vYrKF1rI997DQw
I8aqr5D106RZjhHbkEqOUfLmdtgy16LvCZnYYNU+eNSTe8zBAkEA3Vl+cYL3edSX
lxo30OPKY9BfFokYlDlbrkt0sTapY/5AUnsiJk8gYSsxTrokFbb4IymcrPifNDoq
Oeohc0nmOQJBANLEbZaCkqCWiQURGqCszOA3/m+5B2gUFPoWgGSkdWTRCi9nv9cB
L/UuBLOyJsJG9MX2MbzSywzjD2sWI0gLbi0CQQCAAL/xTqZkar9bH0tF3mTtAdPr
SU7QcLcG/RW3YX/llmOGDzT5aGq2Jm82MsipUgz+8JJtKL2QS06d/Tpo3ERpAkBF
AXzjx1Jcc4ze9M+kBY96ZbrPN2Q+ZjzL+KwGx3WMEYjlJnG/4iqienOdpdlcyECB
w+5a5SUHzhuRMwlQIDXtAkEAvRaGeEfXeWfG0rkLwb7hjRrIY+JqrN2f28rrvsJ+
qX7WfJ2cCjs4stgas2Xv5buW5xJcJ/giz4lJ3O2/saUSdQ==
-----END RSA PRIVATE KEY-----
)";

// Its public key as the servers hand it out: the SubjectPublicKeyInfo with every byte
// complemented, in Base64.
constexpr char kComplementedPublicKey[] =
    "z35gz/L59tV5t3kI8v7+/vr//H5y/89+dv1+fv9Jwr8A1XwTNl/Sah7zHuuSQRIGQNsGH4sB6+ZsWP9hoXXe+GZeN0l4"
    "moKOATNFuAIcfT6ZjKIzuWGWinO8K0x9jhPlAXtnWgsZzjVvu9XeD9Zjh7GLeYrxbl2GfGbsrdDhuUe1lBvmMkNPD+"
    "jI024gfW5MWbTngeSLpFvdDqMJ+v38/v/+";

// A self-signed certificate of the same key, DER in Base64.
constexpr char kCertificate[] =
    "MIICCjCCAXOgAwIBAgIUGikAwEc5mdGx4SPVg7HOmHDLbtkwDQYJKoZIhvcNAQELBQAwFjEUMBIGA1UEAwwLem96dXJ1"
    "LXRlc3QwIBcNMjYxMjE0MDU1MTMwWhgPMjEyNjExMjAwNTUxMzBaMBYxFDASBgNVBAMMC3pvenVydS10ZXN0MIGfMA0G"
    "CSqGSIb3DQEBAQUAA4GNADCBiQKBgQC2PUD/KoPsyaAtleEM4RRtvu35vyT54HT+FBmTpwCeXoohB5mhyLaHZX1x/sy6"
    "R/3jgsFmc13MRp5pdYxD1LOCcewa/oSYpfTmMcqQRCoh8CmceE50hnUOkaJ5g5kTUi8eRrhKa+QZzbyw8Bc3LJHfgpGz"
    "pksYfht0W6Qi8Vz2BQIDAQABo1MwUTAdBgNVHQ4EFgQU38py+1k9IS8JS09aE4BVireW3DowHwYDVR0jBBgwFoAU38py"
    "+1k9IS8JS09aE4BVireW3DowDwYDVR0TAQH/BAUwAwEB/zANBgkqhkiG9w0BAQsFAAOBgQA5+Xhe6pyRv8QIkphuchPe"
    "l55fzzzDxicsHTzihWRRDs2a3tSgBzezOanLoNkEsntjYHbQngV0tpe0w+k7rMkbFyhoi1gI8yefPNhy7DMXNZINM1js"
    "pk1QuUpInzAROzx4hAlzQyF0T1MrvTBvLYNizMtG8fW/uQ9maH4qPJLhog==";

const QString kTag = QStringLiteral("session-key-peer");

platform::Rsa::PrivateKey privateKey() {
    return *platform::Rsa::privateKeyFromPem(QLatin1StringView(kPrivateKeyPem));
}

// Deciphers one "|"-separated chunk: the text without its closing zero byte.
QString decipher(const QString& base64) {
    const auto cipher = platform::Base64::decode(base64);
    EXPECT_TRUE(cipher);
    const platform::CryptoResult plain =
        platform::Rsa::decrypt(privateKey(), cipher.value_or(QByteArray()));
    EXPECT_TRUE(plain.ok());
    EXPECT_TRUE(plain.data().endsWith('\0'));
    return QString::fromUtf8(plain.data().chopped(plain.data().isEmpty() ? 0 : 1));
}

} // namespace

TEST(RSA, PeerKeyRoundTripThroughTheKeychain) {
    RSA& rsa = RSA::sharedRSA();
    EXPECT_EQ(&rsa, &RSA::sharedRSA());
    rsa.removePeerPublicKey(kTag);
    const auto key = rsa.addPeerPublicKey(kTag, QString::fromLatin1(kComplementedPublicKey));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->sizeInBytes(), 128);
    // A second add under the same tag answers the stored key instead of replacing it.
    const auto again = rsa.addPeerPublicKey(kTag, QString::fromLatin1(kComplementedPublicKey));
    ASSERT_TRUE(again);
    const auto cipher = rsa.encrypt(QStringLiteral("session"), again);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(decipher(*cipher), QStringLiteral("session"));
    rsa.removePeerPublicKey(kTag);
    EXPECT_FALSE(rsa.getKeyRefWithPersistentKeyRef(kTag.toUtf8()));
    rsa.removePeerPublicKey(kTag); // a missing item is fine
}

TEST(RSA, RefusesKeysThatAreNotComplementedKeyInfo) {
    RSA& rsa = RSA::sharedRSA();
    const QByteArray plainInfo =
        *platform::Base64::decode(QLatin1StringView(kComplementedPublicKey));
    QByteArray uncomplemented = plainInfo;
    RSA::calcComplement(uncomplemented);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"not base64", QStringLiteral("!!!")},
        // The key info itself, not complemented.
        {"uncomplemented", platform::Base64::encode(uncomplemented)},
        // Cut inside the algorithm identifier.
        {"truncated", platform::Base64::encode(plainInfo.left(10))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(rsa.addPeerPublicKey(kTag, c.text));
    }
}

TEST(RSA, StripsTheKeyInfoHeader) {
    RSA& rsa = RSA::sharedRSA();
    const auto pkcs1 = rsa.parsePublicKey(QString::fromLatin1(kComplementedPublicKey));
    ASSERT_TRUE(pkcs1);
    // What stays is an RSAPublicKey: a SEQUENCE of modulus and exponent.
    EXPECT_EQ(static_cast<unsigned char>(pkcs1->at(0)), 0x30);
    EXPECT_TRUE(platform::Rsa::publicKeyFromDer(*pkcs1));
    EXPECT_FALSE(rsa.stripPublicKeyHeader(QByteArray()));
    EXPECT_FALSE(rsa.stripPublicKeyHeader(QByteArray("\x30", 1)));
    EXPECT_FALSE(rsa.stripPublicKeyHeader(QByteArray("\x31\x10", 2)));
}

TEST(RSA, EnciphersTextInChunks) {
    RSA& rsa = RSA::sharedRSA();
    const auto key = rsa.addPeerPublicKey(kTag, QString::fromLatin1(kComplementedPublicKey));
    ASSERT_TRUE(key);
    const QString ascii250 = QString(250, u'a').replace(100, 1, u'b').replace(200, 1, u'c');
    // 120 Chinese characters are 360 UTF-8 bytes: at most 33 characters (99 bytes) a chunk.
    const QString chinese(120, QChar(0x4E2D));
    const QString mixed = QString(99, u'x') + QString::fromUtf8("中文") + QStringLiteral("yz");
    const struct {
        const char* name;
        QString text;
        QStringList chunks;
    } cases[] = {
        {"empty", QString(), {}},
        {"100 ASCII", QString(100, u'a'), {QString(100, u'a')}},
        {"250 ASCII", ascii250, {ascii250.mid(0, 100), ascii250.mid(100, 100), ascii250.mid(200)}},
        {"Chinese",
         chinese,
         {chinese.left(33), chinese.left(33), chinese.left(33), chinese.left(21)}},
        // A character is never cut: the first chunk ends before the one that would not fit.
        {"mixed", mixed, {QString(99, u'x'), QString::fromUtf8("中文") + QStringLiteral("yz")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto joined = rsa.encrypt1(c.text, key);
        ASSERT_TRUE(joined);
        if (c.chunks.isEmpty()) {
            EXPECT_EQ(*joined, QString());
            continue;
        }
        const QStringList parts = joined->split(u'|');
        ASSERT_EQ(parts.size(), c.chunks.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_FALSE(parts[i].contains(u'\n'));
            EXPECT_EQ(decipher(parts[i]), c.chunks[i]);
        }
    }
    rsa.removePeerPublicKey(kTag);
}

TEST(RSA, KeepsSurrogatePairsTogether) {
    RSA& rsa = RSA::sharedRSA();
    const auto key = rsa.addPeerPublicKey(kTag, QString::fromLatin1(kComplementedPublicKey));
    ASSERT_TRUE(key);
    // 98 ASCII bytes, then a 4-byte emoji that does not fit the first chunk whole.
    const QString text = QString(98, u'a') + QString::fromUtf8("😀") + QStringLiteral("b");
    const auto joined = rsa.encrypt1(text, key);
    ASSERT_TRUE(joined);
    const QStringList parts = joined->split(u'|');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(decipher(parts[0]), QString(98, u'a'));
    EXPECT_EQ(decipher(parts[1]), QString::fromUtf8("😀b"));
    rsa.removePeerPublicKey(kTag);
}

TEST(RSA, NoKeyGivesNothing) {
    RSA& rsa = RSA::sharedRSA();
    EXPECT_FALSE(rsa.encrypt(QStringLiteral("abc"), std::nullopt));
    EXPECT_FALSE(rsa.encrypt1(QStringLiteral("abc"), std::nullopt));
    EXPECT_EQ(rsa.encrypt1(QString(), std::nullopt), QString());
    // The instance's own key is never set.
    EXPECT_FALSE(rsa.encryptRSAWithPublicKey(QByteArray("abc")));
}

TEST(RSA, SampleKeyPairEnciphersAndDecipheresText) {
    ASSERT_TRUE(RSA::generateKeyPairPlease());
    const QString service = QStringLiteral("zozuru.rsa-sample-key");
    const auto publicItem =
        platform::Keychain::shared().read(service, QStringLiteral("zozuru.sample.publickey"));
    const auto privateItem =
        platform::Keychain::shared().read(service, QStringLiteral("zozuru.sample.privatekey"));
    ASSERT_TRUE(publicItem.isOk());
    ASSERT_TRUE(privateItem.isOk());
    const auto stored = platform::Rsa::privateKeyFromDer(privateItem.data());
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::Rsa::toDer(stored->publicKey()), publicItem.data());

    const QString text = QStringLiteral("示例 sample");
    const auto cipher = RSA::encryptRSAWithPublicKey(text);
    ASSERT_TRUE(cipher);
    EXPECT_NE(RSA::encryptRSAWithPublicKey(text), cipher) << "padding is random";
    EXPECT_EQ(RSA::decryptRSAWithPublicKey1(*cipher), text);
    EXPECT_FALSE(RSA::encryptRSAWithPublicKey(QString(300, u'x'))) << "more than one block";
    EXPECT_FALSE(RSA::decryptRSAWithPublicKey1(QStringLiteral("not base64!")));
    EXPECT_FALSE(RSA::decryptRSAWithPublicKey1(platform::Base64::encode(QByteArray(256, 'x'))));

    // A new pair replaces the old: its blocks no longer decipher.
    ASSERT_TRUE(RSA::generateKeyPairPlease());
    EXPECT_FALSE(RSA::decryptRSAWithPublicKey1(*cipher));
}

TEST(RSA, RemoveRN) {
    EXPECT_EQ(RSA::removeRN(QStringLiteral("ab\r\ncd\r\n\ne")), QStringLiteral("abcd\ne"));
}

TEST(RSA, PublicKeyOfCertificate) {
    RSA& rsa = RSA::sharedRSA();
    const QByteArray der = *platform::Base64::decode(QLatin1StringView(kCertificate));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("peer.cer"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(der);
    file.close();

    const auto trust = rsa.getTrustFromCertificate(path);
    ASSERT_TRUE(trust);
    // Self-signed: no trust anchor vouches for it.
    EXPECT_FALSE(trust->trusted);
    const auto cipher = rsa.encrypt(QStringLiteral("hi"), trust->publicKey);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(decipher(*cipher), QStringLiteral("hi"));

    EXPECT_FALSE(rsa.getTrustFromCertificate(folder.filePath(QStringLiteral("missing.cer"))));
    EXPECT_FALSE(rsa.getPublicKeyRefWithPubString(QStringLiteral("not a certificate")));
    EXPECT_FALSE(rsa.getPublicKeyRef(QStringLiteral("no-such-certificate"), QStringLiteral("cer")));
}

} // namespace utilrsatest
