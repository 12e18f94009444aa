#include "platform/crypto/Rsa.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/OpenSslContext.h"

#include <QtCore/QString>

#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

namespace cryptorsatest {

using platform::Base64;
using platform::CryptoError;
using platform::Rsa;

namespace {

using KeyPtr = platform::OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using BioPtr = platform::OpenSslPtr<BIO, BIO_free_all>;

constexpr int kBits = 1024;
constexpr int kBytes = kBits / 8;

KeyPtr generate(const char* type, unsigned int bits) {
    const platform::OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(
        EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1) {
        return {};
    }
    if (bits > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), int(bits)) != 1) {
        return {};
    }
    if (bits == 0 && EVP_PKEY_CTX_set_group_name(context.get(), "P-256") != 1) {
        return {};
    }
    EVP_PKEY_keygen(context.get(), &key);
    return KeyPtr(key);
}

QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

// `format` "PEM" or "DER"; `structure` e.g. "SubjectPublicKeyInfo", "type-specific".
QByteArray encode(EVP_PKEY* key, int selection, const char* format, const char* structure) {
    const platform::OpenSslPtr<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key, selection, format, structure, nullptr));
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!encoder || OSSL_ENCODER_to_data(encoder.get(), &data, &size) != 1) {
        return {};
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    OPENSSL_free(data);
    return bytes;
}

// A key pair made in code, in every form the loaders take.
struct KeyPair {
    KeyPair()
        : key(generate("RSA", kBits)) {
        spkiPem = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo");
        pkcs1Pem = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific");
        spkiDer = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo");
        pkcs1Der = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "DER", "type-specific");
        pkcs8PrivatePem = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo");
        pkcs1PrivatePem = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "type-specific");
        pkcs1PrivateDer = encode(key.get(), EVP_PKEY_KEYPAIR, "DER", "type-specific");
    }

    // A raw RSA operation on a block of key size: lets tests build blocks with bad padding.
    QByteArray rawEncrypt(const QByteArray& block) const {
        const platform::OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(
            EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
        QByteArray out(kBytes, '\0');
        size_t size = size_t(out.size());
        if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) != 1 ||
            EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                             reinterpret_cast<const unsigned char*>(block.data()),
                             size_t(block.size())) != 1) {
            return {};
        }
        return out;
    }

    KeyPtr key;
    QByteArray spkiPem, pkcs1Pem, spkiDer, pkcs1Der, pkcs8PrivatePem, pkcs1PrivatePem,
        pkcs1PrivateDer;
};

} // namespace

TEST(Rsa, FixtureMakesEveryKeyForm) {
    const KeyPair pair;
    ASSERT_TRUE(pair.key);
    EXPECT_TRUE(pair.spkiPem.startsWith("-----BEGIN PUBLIC KEY-----"));
    EXPECT_TRUE(pair.pkcs1Pem.startsWith("-----BEGIN RSA PUBLIC KEY-----"));
    EXPECT_TRUE(pair.pkcs8PrivatePem.startsWith("-----BEGIN PRIVATE KEY-----"));
    EXPECT_TRUE(pair.pkcs1PrivatePem.startsWith("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_FALSE(pair.spkiDer.isEmpty());
    EXPECT_FALSE(pair.pkcs1Der.isEmpty());
}

TEST(Rsa, RoundTripsThroughEveryKeyForm) {
    const KeyPair pair;
    const QString spkiBase64 = Base64::encode(pair.spkiDer);
    const struct {
        const char* form;
        std::optional<Rsa::PublicKey> key;
    } publicKeys[] = {
        {"SPKI PEM", Rsa::publicKeyFromPem(pair.spkiPem)},
        {"PKCS#1 PEM", Rsa::publicKeyFromPem(pair.pkcs1Pem)},
        {"PEM with CR LF and text around it",
         Rsa::publicKeyFromPem(QByteArray(QByteArray("issued by the store\r\n") +
                                          QByteArray(pair.spkiPem).replace("\n", "\r\n") +
                                          "trailer"))},
        {"PKCS#1 body under the SPKI label",
         Rsa::publicKeyFromPem(QByteArray(pair.pkcs1Pem).replace("RSA PUBLIC KEY", "PUBLIC KEY"))},
        {"SPKI DER", Rsa::publicKeyFromDer(pair.spkiDer)},
        {"PKCS#1 DER", Rsa::publicKeyFromDer(pair.pkcs1Der)},
        {"Base64 one line", Rsa::publicKeyFromBase64(spkiBase64)},
        {"Base64 wrapped", Rsa::publicKeyFromBase64(Base64::encodeWrapped(pair.spkiDer))},
        {"text as Base64", Rsa::publicKeyFromText(spkiBase64)},
        {"text as PEM", Rsa::publicKeyFromText(QString::fromLatin1(pair.pkcs1Pem))},
    };
    const auto pkcs8 = Rsa::privateKeyFromPem(pair.pkcs8PrivatePem);
    const auto pkcs1 = Rsa::privateKeyFromPem(QString::fromLatin1(pair.pkcs1PrivatePem));
    ASSERT_TRUE(pkcs8 && pkcs1);
    EXPECT_EQ(pkcs8->sizeInBytes(), kBytes);

    const QByteArray message("session key 0123456789");
    for (const auto& candidate : publicKeys) {
        ASSERT_TRUE(candidate.key) << candidate.form;
        EXPECT_EQ(candidate.key->sizeInBytes(), kBytes) << candidate.form;
        EXPECT_EQ(candidate.key->maxPlainLength(), kBytes - 11) << candidate.form;
        const auto encrypted = Rsa::encrypt(*candidate.key, message);
        ASSERT_TRUE(encrypted) << candidate.form;
        EXPECT_EQ(encrypted.data().size(), kBytes);
        for (const auto& privateKey : {*pkcs8, *pkcs1}) {
            const auto decrypted = Rsa::decrypt(privateKey, encrypted.data());
            ASSERT_TRUE(decrypted) << candidate.form;
            EXPECT_EQ(decrypted.data(), message) << candidate.form;
        }
    }
    // The public half of a private key encrypts for it too.
    const auto viaPrivate = Rsa::encrypt(pkcs8->publicKey(), message);
    ASSERT_TRUE(viaPrivate);
    EXPECT_EQ(Rsa::decrypt(*pkcs1, viaPrivate.data()).data(), message);
}

TEST(Rsa, EncryptsUpToTheKeyLimitWithFreshPadding) {
    const KeyPair pair;
    const auto publicKey = Rsa::publicKeyFromDer(pair.spkiDer);
    const auto privateKey = Rsa::privateKeyFromPem(pair.pkcs8PrivatePem);
    ASSERT_TRUE(publicKey && privateKey);
    for (const int length : {0, 1, kBytes - 11}) {
        const QByteArray plain(length, 'p');
        const auto encrypted = Rsa::encrypt(*publicKey, plain);
        ASSERT_TRUE(encrypted) << length;
        EXPECT_EQ(Rsa::decrypt(*privateKey, encrypted.data()).data(), plain) << length;
    }
    const auto ofNothing = Rsa::encrypt(*publicKey, QByteArray());
    ASSERT_TRUE(ofNothing);
    EXPECT_EQ(Rsa::decrypt(*privateKey, ofNothing.data()).data(), QByteArray());
    for (const int length : {kBytes - 10, kBytes, kBytes + 1}) {
        const auto tooLong = Rsa::encrypt(*publicKey, QByteArray(length, 'p'));
        EXPECT_FALSE(tooLong) << length;
        EXPECT_EQ(tooLong.error(), CryptoError::InputTooLong);
    }
    EXPECT_NE(Rsa::encrypt(*publicKey, "same").data(), Rsa::encrypt(*publicKey, "same").data());
}

TEST(Rsa, DecryptRejectsBlocksThatAreNotPkcs1Encryptions) {
    const KeyPair pair;
    const auto privateKey = Rsa::privateKeyFromPem(pair.pkcs8PrivatePem);
    ASSERT_TRUE(privateKey);
    const auto block = [](const QByteArray& head, char fill, const QByteArray& tail) {
        return QByteArray(head + QByteArray(kBytes - head.size() - tail.size(), fill) + tail);
    };
    const struct {
        const char* what;
        QByteArray block;
        bool valid;
    } cases[] = {
        {"well-formed", block(QByteArray("\x00\x02", 2), 'r', QByteArray("\x00hi", 3)), true},
        {"signature padding", block(QByteArray("\x00\x01", 2), '\xff', QByteArray("\x00hi", 3)),
         false},
        {"no separator", block(QByteArray("\x00\x02", 2), 'r', "hi"), false},
        {"padding under 8 bytes",
         QByteArray("\x00\x02rrrrrrr\x00", 10) + QByteArray(kBytes - 10, 'm'), false},
    };
    for (const auto& c : cases) {
        const QByteArray cipher = pair.rawEncrypt(c.block);
        ASSERT_EQ(cipher.size(), kBytes) << c.what;
        const auto result = Rsa::decrypt(*privateKey, cipher);
        EXPECT_EQ(result.ok(), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(result.data(), QByteArray("hi"));
        } else {
            EXPECT_EQ(result.error(), CryptoError::DecryptFailed) << c.what;
        }
    }
    // Sizes other than the key's and values beyond the modulus.
    for (const QByteArray& bad : {QByteArray(), QByteArray(kBytes - 1, 'c'),
                                  QByteArray(kBytes + 1, 'c'), QByteArray(kBytes, '\xff')}) {
        EXPECT_EQ(Rsa::decrypt(*privateKey, bad).error(), CryptoError::DecryptFailed) << bad.size();
    }
}

TEST(Rsa, RefusesKeyTextThatIsNotAnRsaPublicKey) {
    const KeyPair pair;
    const KeyPtr ecKey = generate("EC", 0);
    ASSERT_TRUE(ecKey);
    const QByteArray ecPem =
        encode(ecKey.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo");
    const QByteArray ecDer =
        encode(ecKey.get(), EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo");
    const QString spkiBase64 = Base64::encode(pair.spkiDer);
    QByteArray badBody = pair.spkiPem;
    badBody.insert(40, "!!");
    QByteArray mismatchedEnd = pair.spkiPem;
    mismatchedEnd.replace("END PUBLIC KEY", "END RSA PUBLIC KEY");

    const struct {
        const char* what;
        std::optional<Rsa::PublicKey> key;
    } cases[] = {
        {"empty text", Rsa::publicKeyFromText("")},
        {"empty DER", Rsa::publicKeyFromDer({})},
        {"plain words", Rsa::publicKeyFromText("not a key at all")},
        {"Base64 of nonsense", Rsa::publicKeyFromBase64(Base64::encode("nonsense bytes"))},
        {"truncated Base64 DER", Rsa::publicKeyFromBase64(spkiBase64.left(spkiBase64.size() - 20))},
        {"DER with a byte after it", Rsa::publicKeyFromDer(QByteArray(pair.spkiDer + '\0'))},
        {"PEM with a bad body", Rsa::publicKeyFromPem(badBody)},
        {"PEM with a mismatched end line", Rsa::publicKeyFromPem(mismatchedEnd)},
        {"PEM without its end line", Rsa::publicKeyFromPem(pair.spkiPem.left(60))},
        {"certificate label",
         Rsa::publicKeyFromPem(QByteArray(pair.spkiPem).replace("PUBLIC KEY", "CERTIFICATE"))},
        {"private key PEM", Rsa::publicKeyFromPem(pair.pkcs8PrivatePem)},
        {"private key DER", Rsa::publicKeyFromDer(pair.pkcs1PrivateDer)},
        {"EC key PEM", Rsa::publicKeyFromPem(ecPem)},
        {"EC key DER", Rsa::publicKeyFromDer(ecDer)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.key) << c.what;
    }
}

TEST(Rsa, RefusesPrivateKeyTextItCannotUse) {
    const KeyPair pair;
    const BioPtr bio(BIO_new(BIO_s_mem()));
    const char passphrase[] = "secret";
    ASSERT_EQ(PEM_write_bio_PKCS8PrivateKey(bio.get(), pair.key.get(), EVP_aes_128_cbc(),
                                            passphrase, int(sizeof passphrase - 1), nullptr,
                                            nullptr),
              1);
    const QByteArray encryptedPem = bioBytes(bio.get());
    ASSERT_TRUE(encryptedPem.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));

    EXPECT_FALSE(Rsa::privateKeyFromPem(""));
    EXPECT_FALSE(
        Rsa::privateKeyFromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----"));
    EXPECT_FALSE(Rsa::privateKeyFromPem(pair.spkiPem)) << "a public key is no private key";
    EXPECT_FALSE(Rsa::privateKeyFromPem(encryptedPem)) << "no passphrase is ever asked for";
}

TEST(Rsa, GeneratedKeysRoundTripThroughDerAndBothPaddings) {
    const auto generated = Rsa::generatePrivateKey(2048);
    ASSERT_TRUE(generated);
    EXPECT_EQ(generated->sizeInBytes(), 256);
    const auto privateKey = Rsa::privateKeyFromDer(Rsa::toDer(*generated));
    const auto publicKey = Rsa::publicKeyFromDer(Rsa::toDer(generated->publicKey()));
    ASSERT_TRUE(privateKey);
    ASSERT_TRUE(publicKey);
    EXPECT_FALSE(Rsa::privateKeyFromDer(Rsa::toDer(*publicKey)))
        << "a public key is no private key";

    for (const auto padding : {Rsa::Padding::Pkcs1, Rsa::Padding::Oaep}) {
        SCOPED_TRACE(padding == Rsa::Padding::Oaep ? "OAEP" : "PKCS#1");
        const QByteArray longest(publicKey->maxPlainLength(padding), 'x');
        const auto cipher = Rsa::encrypt(*publicKey, longest, padding);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(Rsa::decrypt(*privateKey, cipher.data(), padding).data(), longest);
        EXPECT_EQ(Rsa::encrypt(*publicKey, QByteArray(longest).append('x'), padding).error(),
                  platform::CryptoError::InputTooLong);
        // A block made with the other padding does not decrypt.
        const auto other = padding == Rsa::Padding::Oaep ? Rsa::Padding::Pkcs1 : Rsa::Padding::Oaep;
        EXPECT_EQ(Rsa::decrypt(*privateKey, cipher.data(), other).error(),
                  platform::CryptoError::DecryptFailed);
    }
    EXPECT_EQ(publicKey->maxPlainLength(Rsa::Padding::Oaep), 256 - 66);
}

} // namespace cryptorsatest
