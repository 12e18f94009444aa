/*
 * Creates and loads the server's key material and deciphers text that clients encrypted for it. On
 * a start without ca.pem, loadOrCreate makes three RSA keys, a self-signed CA and a localhost
 * certificate signed by it, and writes them as PEM files into the folder. It then reads the
 * gateway key back from disk, so a fresh and an existing folder take the same path. The resulting
 * object keeps the certificate paths, the private key that decipherEnvelope uses, and the matching
 * public key as encoded text.
 */
#include "tools/store-server/ServerCredentials.h"

#include "platform/crypto/Base64.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace storeserver {

namespace {

constexpr char kCaCertificate[] = "ca.pem";
constexpr char kCaKey[] = "ca-key.pem";
constexpr char kTlsCertificate[] = "tls-cert.pem";
constexpr char kTlsKey[] = "tls-key.pem";
constexpr char kGatewayKey[] = "gateway-rsa-key.pem";
constexpr char kGatewayPublicKey[] = "gateway-rsa-public.pem";
constexpr int kKeyBits = 2048;
// Ten years of 365 days are 315,360,000 seconds, which still fits a 32-bit long.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

// Ties each OpenSSL type to its free function at compile time, so an early return releases
// whatever was already made.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

QString pathIn(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// Writes `bytes` to a file that only the owner may read or write.
bool writePrivateFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // Set while the file is still empty, before any key bytes are written to it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed flush counts as failure, which createFiles needs to know before it
    // goes on to ca.pem.
    return file.write(bytes) == bytes.size() && file.flush();
}

// The pointer refers to memory owned by the BIO. The QByteArray copies it, so the result outlives
// the BIO that the callers free on return.
QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

// No cipher or passphrase is given, so the PEM holds the key unencrypted and only the file
// permissions guard it.
QByteArray privateKeyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioBytes(bio.get());
}

QByteArray publicKeyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PUBKEY(bio.get(), key);
    return bioBytes(bio.get());
}

QByteArray certificatePem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return bioBytes(bio.get());
}

PKey readPrivateKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray pem = file.readAll();
    // This BIO reads straight from `pem` without copying, so `pem` must stay alive and unchanged
    // until parsing is done.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return PKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) {
        return false;
    }
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool setRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    // Clears the top bit, so a first byte of 0xff becomes 0x7f and the number has at most 127
    // bits.
    bytes[0] &= 0x7f; // a positive serial
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    const bool set = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    return set;
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (itself when no issuer).
Cert makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                     bool authority) {
    Cert cert(X509_new());
    // Version numbers start at zero, so 2 means X.509 v3, the version that allows the extensions
    // added below.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get())) {
        return nullptr;
    }
    // Starts an hour in the past, so a client whose clock runs slightly behind still accepts a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("zozuru store server"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // For the CA the signer is the certificate itself, so its subject name and public key must be
    // set before this point: the issuer name is copied from the one, and the key identifier is
    // hashed from the other.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // The order matters for the CA: its authority identifier is taken from the subject identifier
    // added just before.
    bool extended = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
                    addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        extended = extended &&
                   addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
                   addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extended =
            extended &&
            addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
            addExtension(cert.get(), signer, NID_key_usage,
                         "critical,digitalSignature,keyEncipherment") &&
            addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
            addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers all fields and extensions; a later change
    // would invalidate it.
    if (!extended || X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return cert;
}

bool createFiles(const QString& folder, QString& error) {
    const PKey caKey(EVP_RSA_gen(kKeyBits));
    const PKey tlsKey(EVP_RSA_gen(kKeyBits));
    const PKey gatewayKey(EVP_RSA_gen(kKeyBits));
    if (!caKey || !tlsKey || !gatewayKey) {
        error = QStringLiteral("could not make RSA keys");
        return false;
    }
    const Cert ca = makeCertificate(caKey.get(), "zozuru test CA", nullptr, caKey.get(), true);
    // A failed CA also gives a null `tls`, so the single check below covers both certificates.
    const Cert tls =
        ca ? makeCertificate(tlsKey.get(), "localhost", ca.get(), caKey.get(), false) : nullptr;
    if (!tls) {
        error = QStringLiteral("could not make the certificates");
        return false;
    }
    // Writing stops at the first failure, before ca.pem. The next loadOrCreate then makes a whole
    // new set and overwrites the leftovers, so keys and certificates of two runs are not mixed.
    const bool written =
        writePrivateFile(pathIn(folder, kCaKey), privateKeyPem(caKey.get())) &&
        writePrivateFile(pathIn(folder, kTlsKey), privateKeyPem(tlsKey.get())) &&
        writePrivateFile(pathIn(folder, kGatewayKey), privateKeyPem(gatewayKey.get())) &&
        writePrivateFile(pathIn(folder, kGatewayPublicKey), publicKeyPem(gatewayKey.get())) &&
        writePrivateFile(pathIn(folder, kTlsCertificate), certificatePem(tls.get())) &&
        // Written last: its presence says the set is complete.
        writePrivateFile(pathIn(folder, kCaCertificate), certificatePem(ca.get()));
    if (!written) {
        error = QStringLiteral("could not write the key files in ") + folder;
    }
    return written;
}

// Takes the DER form of the public key, inverts every bit and encodes the result as Base64. The
// leading DER byte 0x30, for example, becomes 0xCF, so a reader has to invert the decoded bytes
// before parsing them.
QString complementedPublicKey(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) {
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(der), length);
    // i2d_PUBKEY allocated this buffer because `der` was null; the bytes have been copied, so it
    // is released here.
    OPENSSL_free(der);
    for (char& byte : bytes) {
        byte = char(~static_cast<unsigned char>(byte));
    }
    return platform::Base64::encode(bytes);
}

} // namespace

std::optional<ServerCredentials> ServerCredentials::loadOrCreate(const QString& folder,
                                                                 QString& error) {
    // Only ca.pem is looked for. If it exists but the gateway key is missing or unreadable,
    // nothing is regenerated and the load fails with an error.
    if (!QFile::exists(pathIn(folder, kCaCertificate)) && !createFiles(folder, error)) {
        return std::nullopt;
    }
    const QString keyPath = pathIn(folder, kGatewayKey);
    // The same file is parsed twice: OpenSSL's key yields the public key text, and platform::Rsa's
    // key does the decrypting.
    const PKey gatewayKey = readPrivateKey(keyPath);
    QFile pemFile(keyPath);
    const auto privateKey =
        pemFile.open(QIODevice::ReadOnly)
            ? platform::Rsa::privateKeyFromPem(QString::fromLatin1(pemFile.readAll()))
            : std::nullopt;
    if (!gatewayKey || !privateKey) {
        error = QStringLiteral("could not read ") + keyPath;
        return std::nullopt;
    }
    return ServerCredentials(folder, *privateKey, complementedPublicKey(gatewayKey.get()));
}

ServerCredentials::ServerCredentials(QString folder, platform::Rsa::PrivateKey gatewayKey,
                                     QString publicKeyText)
    : caCertificatePath_(pathIn(folder, kCaCertificate))
    , tlsCertificatePath_(pathIn(folder, kTlsCertificate))
    , tlsKeyPath_(pathIn(folder, kTlsKey))
    , gatewayKey_(std::move(gatewayKey))
    , publicKeyText_(std::move(publicKeyText)) {}

// The text arrives as Base64 blocks joined by "|", each encrypted separately. One block that fails
// to decode or decrypt rejects the whole envelope.
std::optional<QString> ServerCredentials::decipherEnvelope(const QString& blocks) const {
    QByteArray plain;
    for (const QString& block : blocks.split(u'|')) {
        const auto cipher = platform::Base64::decode(block);
        if (!cipher) {
            return std::nullopt;
        }
        const platform::CryptoResult piece = platform::Rsa::decrypt(gatewayKey_, *cipher);
        if (!piece.ok()) {
            return std::nullopt;
        }
        QByteArray bytes = piece.data();
        // Each piece carries the text's bytes and one zero byte after them.
        if (bytes.endsWith('\0')) {
            // Removes a single zero, so "ab\0" and "c\0" join to "abc". A zero left anywhere else
            // is refused by the check at the end.
            bytes.chop(1);
        }
        plain += bytes;
    }
    // Decoding waits until all pieces are joined, because a multi-byte character may be split
    // between two blocks. Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(plain);
    // hasError is meaningful only after the decoded data has been turned into the QString above,
    // since the conversion happens at that moment.
    if (decoder.hasError() || text.isEmpty() || text.contains(QChar(0))) {
        return std::nullopt;
    }
    return text;
}

} // namespace storeserver
