/*
 * Turns PEM, DER or Base64 text into RSA keys and encrypts or decrypts single blocks with them
 * through OpenSSL's EVP interface. Public-key text is stripped to DER and ends in
 * publicKeyFromDer(), while a private PEM goes to OpenSSL's own PEM decoder; both paths meet in
 * decodeKey(). The handles share one immutable OpenSSL key, and each operation makes its own
 * context for it, so no state passes between calls. Loaders answer with nothing on bad input,
 * encrypt() and decrypt() with an error code.
 */
#include "platform/crypto/Rsa.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/OpenSslContext.h"

#include <QtCore/QString>

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace platform {

// A private key and the public keys taken from it point at the same KeyData; the OpenSSL key is
// freed with the last handle.
struct Rsa::KeyData {
    OpenSslPtr<EVP_PKEY, EVP_PKEY_free> key;
};

namespace {

using KeyPtr = OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using PkeyContextPtr = OpenSslPtr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

const char kPemBegin[] = "-----BEGIN ";
const char kPemEnd[] = "-----END ";
const char kPemDashes[] = "-----";

// Never asks anyone for a passphrase: an encrypted key simply does not load.
int refusePassphrase(char*, size_t, size_t*, const OSSL_PARAM[], void*) {
    return 0;
}

// Decodes `input` into an RSA key; `inputType` is "DER" or "PEM", `structure` may be null to
// let OpenSSL try every structure. `whole`: refuse bytes left over after the key.
KeyPtr decodeKey(QByteArrayView input, const char* inputType, const char* structure, int selection,
                 bool whole) {
    if (input.isEmpty()) {
        return {};
    }
    // The decoder writes the new key here through the address it is given, so this must outlive
    // the decoder context.
    EVP_PKEY* decoded = nullptr;
    const OpenSslPtr<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free> decoder(OSSL_DECODER_CTX_new_for_pkey(
        &decoded, inputType, structure, "RSA", selection, OpenSslContext::shared().get(), nullptr));
    if (!decoder ||
        OSSL_DECODER_CTX_set_passphrase_cb(decoder.get(), refusePassphrase, nullptr) != 1) {
        return {};
    }
    // OpenSSL moves `data` on and lowers `remaining` as it reads, so what is left tells whether
    // something follows the key.
    const auto* data = reinterpret_cast<const unsigned char*>(input.data());
    size_t remaining = static_cast<size_t>(input.size());
    const bool done = OSSL_DECODER_from_data(decoder.get(), &data, &remaining) == 1;
    // Owned before the checks, so a key refused for trailing bytes is still freed.
    KeyPtr key(decoded);
    if (!done || (whole && remaining != 0)) {
        return {};
    }
    return key;
}

// The DER body of the first PEM block, with its label.
struct PemBlock {
    QString label;
    QByteArray der;
};

std::optional<PemBlock> firstPemBlock(const QString& text) {
    const qsizetype begin = text.indexOf(QLatin1String(kPemBegin));
    if (begin < 0) {
        return std::nullopt;
    }
    // sizeof counts the closing zero byte, hence the - 1. For "-----BEGIN PUBLIC KEY-----" at
    // position 0 the label starts at 11 and ends at 21, and the body starts at 26.
    const qsizetype labelStart = begin + qsizetype(sizeof kPemBegin) - 1;
    const qsizetype labelEnd = text.indexOf(QLatin1String(kPemDashes), labelStart);
    if (labelEnd < 0) {
        return std::nullopt;
    }
    const QString label = text.mid(labelStart, labelEnd - labelStart);
    // The end line must carry the same label; with another one, or none, the block is refused.
    const QString endLine = QLatin1String(kPemEnd) + label + QLatin1String(kPemDashes);
    const qsizetype bodyStart = labelEnd + qsizetype(sizeof kPemDashes) - 1;
    const qsizetype end = text.indexOf(endLine, bodyStart);
    if (end < 0) {
        return std::nullopt;
    }
    auto der = Base64::decode(QStringView(text).mid(bodyStart, end - bodyStart));
    if (!der) {
        return std::nullopt;
    }
    return PemBlock{label, std::move(*der)};
}

// A fresh context per operation holds the padding and other settings, which leaves the shared key
// untouched.
PkeyContextPtr operationContext(EVP_PKEY* key) {
    return PkeyContextPtr(EVP_PKEY_CTX_new_from_pkey(OpenSslContext::shared().get(), key, nullptr));
}

const char kOaepDigest[] = "SHA256";
// Output length of kOaepDigest; change both together, or maxPlainLength() gives wrong limits.
constexpr int kOaepDigestSize = 32;

// Sets the padding on an encryption or decryption context that was just initialised.
bool setPadding(EVP_PKEY_CTX* context, Rsa::Padding padding) {
    if (padding == Rsa::Padding::Pkcs1) {
        return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1;
    }
    // Both digests are named because OpenSSL's OAEP default is SHA-1; the other side must use the
    // same pair or decryption fails.
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) == 1 &&
           EVP_PKEY_CTX_set_rsa_oaep_md_name(context, kOaepDigest, nullptr) == 1 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md_name(context, kOaepDigest, nullptr) == 1;
}

QByteArray encodeKey(EVP_PKEY* key, int selection, const char* structure) {
    const OpenSslPtr<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key, selection, "DER", structure, nullptr));
    // A null pointer asks the encoder to allocate the buffer, which is then ours to free.
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!encoder || OSSL_ENCODER_to_data(encoder.get(), &data, &size) != 1) {
        return {};
    }
    QByteArray der(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Wiped before it is freed, since it can hold a private key.
    OPENSSL_clear_free(data, size);
    return der;
}

} // namespace

int Rsa::PublicKey::sizeInBytes() const {
    return EVP_PKEY_get_size(key_->key.get());
}

// PKCS#1 v1.5 spends 3 fixed bytes and at least 8 random ones; OAEP spends two hashes and 2 bytes,
// 66 here. A 2048-bit key (256 bytes) thus carries 245 or 190 bytes. For a 512-bit key OAEP gives
// 64 - 66 = -2, and encrypt() then refuses even empty input.
int Rsa::PublicKey::maxPlainLength(Padding padding) const {
    return padding == Padding::Pkcs1 ? sizeInBytes() - 11 : sizeInBytes() - 2 * kOaepDigestSize - 2;
}

int Rsa::PrivateKey::sizeInBytes() const {
    return EVP_PKEY_get_size(key_->key.get());
}

std::optional<Rsa::PublicKey> Rsa::publicKeyFromDer(QByteArrayView der) {
    // Bare DER carries no label to tell the two structures apart, so each is tried in turn;
    // "type-specific" is PKCS#1 for RSA.
    for (const char* structure : {"SubjectPublicKeyInfo", "type-specific"}) {
        if (KeyPtr key = decodeKey(der, "DER", structure, EVP_PKEY_PUBLIC_KEY, true)) {
            return PublicKey(std::make_shared<const KeyData>(KeyData{std::move(key)}));
        }
    }
    return std::nullopt;
}

std::optional<Rsa::PublicKey> Rsa::publicKeyFromPem(QAnyStringView pem) {
    const auto block = firstPemBlock(pem.toString());
    // Both public labels take either body: some servers put PKCS#1 under "PUBLIC KEY".
    if (!block || (block->label != u"PUBLIC KEY" && block->label != u"RSA PUBLIC KEY")) {
        return std::nullopt;
    }
    // The label is dropped here: publicKeyFromDer() finds the structure from the bytes.
    return publicKeyFromDer(block->der);
}

std::optional<Rsa::PublicKey> Rsa::publicKeyFromBase64(QAnyStringView text) {
    const auto der = Base64::decode(text);
    return der ? publicKeyFromDer(*der) : std::nullopt;
}

std::optional<Rsa::PublicKey> Rsa::publicKeyFromText(QAnyStringView text) {
    const QString string = text.toString();
    return string.contains(QLatin1String(kPemBegin)) ? publicKeyFromPem(string)
                                                     : publicKeyFromBase64(string);
}

std::optional<Rsa::PrivateKey> Rsa::privateKeyFromPem(QAnyStringView pem) {
    const QByteArray bytes = pem.toString().toUtf8();
    // The null structure admits PKCS#8 and PKCS#1 alike, and leftover bytes are allowed because
    // text may follow the END line.
    KeyPtr key = decodeKey(bytes, "PEM", nullptr, EVP_PKEY_KEYPAIR, false);
    if (!key) {
        return std::nullopt;
    }
    return PrivateKey(std::make_shared<const KeyData>(KeyData{std::move(key)}));
}

std::optional<Rsa::PrivateKey> Rsa::privateKeyFromDer(QByteArrayView der) {
    for (const char* structure : {"PrivateKeyInfo", "type-specific"}) {
        if (KeyPtr key = decodeKey(der, "DER", structure, EVP_PKEY_KEYPAIR, true)) {
            return PrivateKey(std::make_shared<const KeyData>(KeyData{std::move(key)}));
        }
    }
    return std::nullopt;
}

std::optional<Rsa::PrivateKey> Rsa::generatePrivateKey(int bits) {
    // The variadic call reads the size as size_t, so the cast is needed; a plain int there would
    // be undefined behaviour.
    KeyPtr key(EVP_PKEY_Q_keygen(OpenSslContext::shared().get(), nullptr, "RSA",
                                 static_cast<size_t>(bits)));
    if (!key) {
        return std::nullopt;
    }
    return PrivateKey(std::make_shared<const KeyData>(KeyData{std::move(key)}));
}

QByteArray Rsa::toDer(const PublicKey& key) {
    return encodeKey(key.key_->key.get(), EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo");
}

QByteArray Rsa::toDer(const PrivateKey& key) {
    return encodeKey(key.key_->key.get(), EVP_PKEY_KEYPAIR, "PrivateKeyInfo");
}

CryptoResult Rsa::encrypt(const PublicKey& key, QByteArrayView plain, Padding padding) {
    // Checked first so that too much input gets its own error: with a 2048-bit key and PKCS#1
    // padding 245 bytes pass and 246 do not.
    if (plain.size() > key.maxPlainLength(padding)) {
        return CryptoResult::failure(CryptoError::InputTooLong);
    }
    const PkeyContextPtr context = operationContext(key.key_->key.get());
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        !setPadding(context.get(), padding)) {
        return CryptoResult::failure(CryptoError::Internal);
    }
    QByteArray out(key.sizeInBytes(), Qt::Uninitialized);
    // Capacity going in, bytes written coming out.
    size_t size = static_cast<size_t>(out.size());
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                         reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<size_t>(plain.size())) != 1) {
        return CryptoResult::failure(CryptoError::Internal);
    }
    out.truncate(static_cast<qsizetype>(size));
    return CryptoResult::success(std::move(out));
}

CryptoResult Rsa::decrypt(const PrivateKey& key, QByteArrayView cipher, Padding padding) {
    // A ciphertext is exactly one block, so for a 2048-bit key anything but 256 bytes is refused
    // before OpenSSL sees it.
    if (cipher.size() != key.sizeInBytes()) {
        return CryptoResult::failure(CryptoError::DecryptFailed);
    }
    const PkeyContextPtr context = operationContext(key.key_->key.get());
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        !setPadding(context.get(), padding)) {
        return CryptoResult::failure(CryptoError::Internal);
    }
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    // Newer OpenSSL answers a bad block with random bytes instead of an error, a defence for
    // servers; we decrypt as a client, where a reported failure is worth more.
    if (padding == Padding::Pkcs1) {
        unsigned int implicitRejection = 0;
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION,
                                      &implicitRejection),
            OSSL_PARAM_construct_end(),
        };
        if (EVP_PKEY_CTX_set_params(context.get(), params) != 1) {
            return CryptoResult::failure(CryptoError::Internal);
        }
    }
#endif
    // Sized for a whole block because the plaintext length is known only after the padding is
    // removed; the truncate below cuts it down, e.g. from 256 to 5 bytes for "hello".
    QByteArray out(key.sizeInBytes(), Qt::Uninitialized);
    size_t size = static_cast<size_t>(out.size());
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                         reinterpret_cast<const unsigned char*>(cipher.data()),
                         static_cast<size_t>(cipher.size())) != 1) {
        return CryptoResult::failure(CryptoError::DecryptFailed);
    }
    out.truncate(static_cast<qsizetype>(size));
    return CryptoResult::success(std::move(out));
}

} // namespace platform
