/*
 * Enciphers texts with RSA public keys and hands the result on as Base64 text. A peer key travels
 * from its complemented Base64 form through parsePublicKey into the keychain, is read back by tag,
 * and is then passed by the caller to encrypt1 or encrypt. Keys can also be taken from
 * certificates, which all pass through trustOfCertificate. The sample functions share one
 * in-process pair and do not read the keychain, so generateKeyPairPlease must succeed in the same
 * process before they answer anything. Failures come back as an empty optional or false.
 */
#include "src/util/RSA.h"

#include "src/util/X509Certificate.h"

#include "platform/core/Paths.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Keychain.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QtDebug>

namespace {

constexpr char kPacketTooLarge[] = "Could not decrypt.  Packet too large.";
// Peer keys are keychain items of this service with the tag as account.
constexpr char kPeerKeyService[] = "zozuru.rsa-peer-public-key";
// The sample pair: keychain items of this service under the two tags.
constexpr char kSampleKeyService[] = "zozuru.rsa-sample-key";
constexpr char kSamplePublicKeyTag[] = "zozuru.sample.publickey";
constexpr char kSamplePrivateKeyTag[] = "zozuru.sample.privatekey";
constexpr int kSampleKeyBits = 2048;
// A 1024-bit key has a 128-byte block, and PKCS#1 v1.5 padding takes at least 11 bytes, leaving
// 117. A full chunk with its zero byte needs 101; a limit above 116 would no longer fit.
constexpr qsizetype kChunkBytes = 100;
constexpr int kMinimumBlockSize = 8;
// The DER of the rsaEncryption algorithm identifier inside a SubjectPublicKeyInfo.
constexpr unsigned char kRsaAlgorithmIdentifier[15] = {
    0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00};

// Skips a DER length at `index` in the way the key header is written: one byte up to 0x80,
// else that byte less 0x80 further length bytes. False when the data ends first.
bool skipLength(const QByteArray& data, qsizetype& index) {
    if (index >= data.size()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(data[index++]);
    // For the bytes 82 01 22 the first one announces 0x82 - 0x80 = 2 more, so the index moves 3 in
    // all.
    if (first > 0x80) {
        index += first - 0x80;
    }
    // The index may now equal the size, so callers must check it before reading the next byte.
    return index <= data.size();
}

// Splits at character boundaries into pieces of at most kChunkBytes UTF-8 bytes, so that a
// chunk and its zero byte always fit a 1024-bit key's block.
QStringList utf8Chunks(const QString& text) {
    QStringList chunks;
    QString chunk;
    qsizetype chunkBytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character of 4 UTF-8 bytes; its halves cannot be encoded
        // separately, so they must stay in one chunk.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        const qsizetype bytes = character.toUtf8().size();
        // Tested before the character is added: after 99 ASCII bytes, a 2-byte character would
        // make 101, so it opens the next chunk. A character has at most 4 bytes, so the chunk
        // closed here is never empty.
        if (chunkBytes + bytes > kChunkBytes) {
            chunks.append(chunk);
            chunk.clear();
            chunkBytes = 0;
        }
        chunk += character;
        chunkBytes += bytes;
        i += character.size();
    }
    // An empty text yields no chunks at all, which is how encrypt1 comes to answer "".
    if (!chunk.isEmpty()) {
        chunks.append(chunk);
    }
    return chunks;
}

// The sample pair, kept for the process once made.
struct SampleKeys {
    // Both keys are set or both are empty; generateKeyPairPlease keeps them in step.
    std::optional<platform::Rsa::PublicKey> publicKey;
    std::optional<platform::Rsa::PrivateKey> privateKey;
};

SampleKeys& sampleKeys() {
    static SampleKeys keys;
    return keys;
}

bool storeSampleKey(const char* tag, const QByteArray& der) {
    auto& keychain = platform::Keychain::shared();
    const QString service = QString::fromLatin1(kSampleKeyService);
    const QString account = QString::fromLatin1(tag);
    // Adding under a tag in use reports AlreadyExists, so the old item has to go first. It is
    // removed even when the new key is then not stored.
    keychain.remove(service, account);
    return !der.isEmpty() && keychain.add(service, account, der).isOk();
}

} // namespace

bool RSA::generateKeyPairPlease() {
    SampleKeys& keys = sampleKeys();
    // Cleared before anything can fail, so after a failed call the sample functions answer nothing
    // instead of working with the previous pair.
    keys = {};
    const auto privateKey = platform::Rsa::generatePrivateKey(kSampleKeyBits);
    if (!privateKey) {
        return false;
    }
    const platform::Rsa::PublicKey publicKey = privateKey->publicKey();
    if (!storeSampleKey(kSamplePublicKeyTag, platform::Rsa::toDer(publicKey)) ||
        !storeSampleKey(kSamplePrivateKeyTag, platform::Rsa::toDer(*privateKey))) {
        return false;
    }
    // Reached only when both halves are in the keychain.
    keys.publicKey = publicKey;
    keys.privateKey = privateKey;
    return true;
}

std::optional<QString> RSA::encryptRSAWithPublicKey(const QString& text) {
    const SampleKeys& keys = sampleKeys();
    if (!keys.publicKey) {
        return std::nullopt;
    }
    // The padding must be the same as in decryptRSAWithPublicKey1, or the text cannot be
    // deciphered again.
    const platform::CryptoResult cipher =
        platform::Rsa::encrypt(*keys.publicKey, text.toUtf8(), platform::Rsa::Padding::Oaep);
    if (!cipher.ok()) {
        return std::nullopt;
    }
    return platform::Base64::encode(cipher.data());
}

std::optional<QString> RSA::decryptRSAWithPublicKey1(const QString& base64) {
    const SampleKeys& keys = sampleKeys();
    const auto cipher = platform::Base64::decode(base64);
    if (!keys.privateKey || !cipher) {
        return std::nullopt;
    }
    const platform::CryptoResult plain =
        platform::Rsa::decrypt(*keys.privateKey, *cipher, platform::Rsa::Padding::Oaep);
    if (!plain.ok()) {
        return std::nullopt;
    }
    return QString::fromUtf8(plain.data());
}

RSA& RSA::sharedRSA() {
    static RSA instance;
    return instance;
}

std::optional<RSA::KeyRef> RSA::addPeerPublicKey(const QString& tag, const QString& keyString) {
    const auto keyBytes = parsePublicKey(keyString);
    // The key is tried out before it is stored, since a bad item would keep its tag and be
    // preferred to later good keys.
    if (!keyBytes || !platform::Rsa::publicKeyFromDer(*keyBytes)) {
        return std::nullopt;
    }
    auto& keychain = platform::Keychain::shared();
    const QString service = QString::fromLatin1(kPeerKeyService);
    // To replace a peer key, call removePeerPublicKey first; adding alone leaves the old key in
    // force.
    const platform::KeychainResult added = keychain.add(service, tag, *keyBytes);
    if (added.isOk() || added.status() == platform::KeychainStatus::AlreadyExists) {
        // An existing item under the tag is used as it is, not replaced.
        return getKeyRefWithPersistentKeyRef(tag.toUtf8());
    }
    return std::nullopt;
}

void RSA::removePeerPublicKey(const QString& tag) {
    platform::Keychain::shared().remove(QString::fromLatin1(kPeerKeyService), tag);
}

std::optional<QString> RSA::encrypt1(const QString& text, const std::optional<KeyRef>& publicKey1) {
    QStringList results;
    for (const QString& chunk : utf8Chunks(text)) {
        auto cipher = encrypt(chunk, publicKey1);
        if (!cipher) {
            // One failed chunk drops the whole result, so a caller never receives part of a text.
            return std::nullopt;
        }
        results.append(*cipher);
    }
    // "|" is not in the Base64 alphabet, so the receiver can split on it. 250 ASCII characters
    // give three parts, for 100, 100 and 50 bytes.
    return results.join(u'|');
}

std::optional<QString> RSA::encrypt(const QString& text, const std::optional<KeyRef>& publicKey) {
    if (!publicKey) {
        return std::nullopt;
    }
    if (publicKey->sizeInBytes() < kMinimumBlockSize) {
        qWarning().noquote() << kPacketTooLarge;
        return std::nullopt;
    }
    QByteArray plain = text.toUtf8();
    // The zero byte is enciphered with the text, so it uses up one byte of the block and is still
    // there after deciphering.
    plain.append('\0');
    const platform::CryptoResult cipher = platform::Rsa::encrypt(*publicKey, plain);
    if (!cipher.ok()) {
        return std::nullopt;
    }
    return removeRN(platform::Base64::encode(cipher.data()));
}

std::optional<QByteArray> RSA::parsePublicKey(const QString& key) {
    auto decoded = platform::Base64::decode(key);
    if (!decoded) {
        return std::nullopt;
    }
    // The complement lies under the Base64 layer, so it is undone after decoding and before the
    // header check, which expects plain DER.
    calcComplement(*decoded);
    return stripPublicKeyHeader(*decoded);
}

void RSA::calcComplement(QByteArray& data) {
    for (char& byte : data) {
        // The complement works on an int and the cast cuts it back to 8 bits: 0x30 becomes 0xcf,
        // and a second pass restores 0x30.
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
    }
}

// Walks the header field by field. For a typical 1024-bit key: 30 81 9f (index 3), the 15
// identifier bytes (18), 03 81 8d (21), 00 (22), then the 140 bytes of the key.
std::optional<QByteArray> RSA::stripPublicKeyHeader(const QByteArray& data) {
    qsizetype index = 0;
    if (data.isEmpty() || static_cast<unsigned char>(data[index++]) != 0x30) {
        return std::nullopt;
    }
    if (!skipLength(data, index)) {
        return std::nullopt;
    }
    const QByteArray identifier(reinterpret_cast<const char*>(kRsaAlgorithmIdentifier),
                                sizeof(kRsaAlgorithmIdentifier));
    // mid() returns fewer bytes when the data is short, so truncated input fails the comparison
    // and is not read past its end.
    if (data.mid(index, identifier.size()) != identifier) {
        return std::nullopt;
    }
    index += identifier.size();
    if (index >= data.size() || static_cast<unsigned char>(data[index++]) != 0x03) {
        return std::nullopt;
    }
    if (!skipLength(data, index)) {
        return std::nullopt;
    }
    // A DER bit string starts with its count of unused bits, which is 0 for a key made of whole
    // bytes.
    if (index >= data.size() || data[index++] != '\0') {
        return std::nullopt;
    }
    return data.mid(index);
}

std::optional<RSA::KeyRef> RSA::getKeyRefWithPersistentKeyRef(const QByteArray& persistentKeyRef) {
    const platform::KeychainResult item = platform::Keychain::shared().read(
        QString::fromLatin1(kPeerKeyService), QString::fromUtf8(persistentKeyRef));
    if (!item.isOk()) {
        return std::nullopt;
    }
    return platform::Rsa::publicKeyFromDer(item.data());
}

QString RSA::removeRN(const QString& text) {
    QString copy = text;
    // Only the pair is removed; a lone CR or LF stays.
    return copy.remove(QStringLiteral("\r\n"));
}

std::optional<RSA::KeyRef> RSA::getPublicKeyRef(const QString& resourceName, const QString& type) {
    const QString path = platform::Paths::bundleResource(resourceName + u'.' + type);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const auto trust = getTrustFromCertificate(path);
    // Only the key is passed on; a caller that needs the trusted flag uses
    // getTrustFromCertificate.
    return trust ? std::optional<KeyRef>(trust->publicKey) : std::nullopt;
}

std::optional<RSA::CertificateTrust> RSA::getTrustFromCertificate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return trustOfCertificate(file.readAll());
}

std::optional<RSA::KeyRef> RSA::getPublicKeyRefWithPubString(const QString& text) {
    const auto trust = getTrustFromCertificatePubString(text);
    return trust ? std::optional<KeyRef>(trust->publicKey) : std::nullopt;
}

std::optional<RSA::CertificateTrust> RSA::getTrustFromCertificatePubString(const QString& text) {
    return trustOfCertificate(text.toUtf8());
}

std::optional<QString> RSA::encryptRSAWithPublicKey(const QByteArray& data) const {
    if (!publicKey_) {
        return std::nullopt;
    }
    const platform::CryptoResult cipher = platform::Rsa::encrypt(*publicKey_, data);
    if (!cipher.ok()) {
        return std::nullopt;
    }
    return platform::Base64::encode(cipher.data());
}

std::optional<RSA::CertificateTrust> RSA::trustOfCertificate(const QByteArray& der) const {
    const auto certificate = X509Certificate::read(der);
    if (!certificate) {
        return std::nullopt;
    }
    const auto publicKey = platform::Rsa::publicKeyFromDer(certificate->subjectPublicKeyInfo);
    if (!publicKey) {
        return std::nullopt;
    }
    // An untrusted certificate still gives a result, with trusted false, so callers must look at
    // the flag themselves.
    return CertificateTrust{*publicKey, certificate->trusted};
}
