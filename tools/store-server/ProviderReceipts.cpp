/*
 * Issues and checks signed purchase receipts with one Ed25519 key per data folder. Issuing checks
 * the fields, writes them as compact JSON, signs those exact bytes and joins the encoded parts
 * with dots. Verifying goes the other way and parses the JSON only once the signature over the
 * decoded bytes holds. Both directions take the key from providerKey(), whose map is the one state
 * shared between calls and is guarded by a mutex. Failures come back as an empty array, an empty
 * optional or a null key.
 */
#include "tools/store-server/ProviderReceipts.h"

#include "platform/crypto/Base64.h"
#include "tools/store-server/ApiRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <map>
#include <memory>
#include <mutex>

namespace storeserver {

namespace {

// A receipt: the magic, the Base64url of the signed JSON payload, the Base64url of the
// signature over those payload bytes, joined by dots.
constexpr char kMagic[] = "ZRC1";
constexpr char kSeparator = '.';
constexpr size_t kSignatureLength = 64;
// Four Base64 characters carry three bytes, so 4096 characters decode to at most 3072 bytes.
// verify() thus has the limit that verifyBase64() sets on the encoded text.
constexpr qsizetype kMaxReceiptBytes = 3 * ProviderReceipts::kMaxBase64 / 4;

// These names are part of the signed payload. After a rename, receipts issued earlier would still
// pass the signature check but fail in readPayload().
constexpr char kTransactionKey[] = "tid";
constexpr char kOriginalKey[] = "otid";
constexpr char kProductKey[] = "pid";
constexpr char kAccountKey[] = "acct";
constexpr char kDateKey[] = "at";

struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PKey = std::shared_ptr<EVP_PKEY>;
using Bio = std::unique_ptr<BIO, BioFree>;
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

QString keyPath(const ServerContext& context) {
    return QDir(context.folders.data).filePath(QLatin1String(ProviderReceipts::kKeyFile));
}

// Gives null when the file cannot be opened, holds no readable private key, or holds a key of
// another type. The type matters because sign() and signatureHolds() name no digest and expect
// 64-byte signatures, as Ed25519 has.
PKey readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray pem = file.readAll();
    // The BIO reads straight from the array's memory without copying it, so pem must outlive bio.
    const Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    // After a failed parse key is null here; the shared pointer then tests false, and
    // EVP_PKEY_free ignores null.
    return PKey(key, PKeyFree());
}

// Makes a new key and writes it to a file only the owner may read or write: the file is made
// empty with those rights first, so the key is never readable by others, not even briefly.
PKey createKey(const QString& path) {
    EVP_PKEY* made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!made) {
        return nullptr;
    }
    PKey key(made, PKeyFree());
    const Bio bio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
        1) {
        return nullptr;
    }
    char* data = nullptr;
    // data points into the BIO's own buffer, so bio has to live until the bytes are written.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data, size) != size || !file.flush()) {
        file.remove();
        return nullptr;
    }
    return key;
}

// The key of each data folder, read or made once per process.
PKey providerKey(const ServerContext& context) {
    static std::mutex mutex;
    static std::map<QString, PKey> keys;
    const QString path = keyPath(context);
    // Held while the key is read or made, so two threads asking first for the same folder cannot
    // each make a different key.
    const std::lock_guard lock(mutex);
    auto found = keys.find(path);
    if (found != keys.end()) {
        return found->second;
    }
    // A file that exists but cannot be read gives null and is not replaced, since a new key would
    // make every receipt signed with the old one fail.
    PKey key = QFile::exists(path) ? readKey(path) : createKey(path);
    // A failure is not remembered, so the next call tries again.
    if (key) {
        keys.emplace(path, key);
    }
    return key;
}

// The length counts UTF-16 units, not bytes: 128 pass, 129 do not.
bool validId(const QString& id) {
    return !id.isEmpty() && id.size() <= ProviderReceipts::kMaxIdLength;
}

// Used by both issue() and readPayload(), so a change here also decides which receipts already
// issued are still accepted.
bool validReceipt(const ProviderReceipt& receipt) {
    return validId(receipt.transactionId) && validId(receipt.originalTransactionId) &&
           validId(receipt.productId) && validId(receipt.storeAccount) && receipt.purchasedAt > 0;
}

QByteArray sign(EVP_PKEY* key, const QByteArray& message) {
    const MdContext context(EVP_MD_CTX_new());
    QByteArray signature(qsizetype(kSignatureLength), Qt::Uninitialized);
    // Goes in as the room in the buffer and comes back as the length written.
    size_t length = kSignatureLength;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size())) != 1 ||
        length != kSignatureLength) {
        return {};
    }
    return signature;
}

// OpenSSL may report an error with a negative value, so each result is compared with 1 and not
// merely tested for being non-zero.
bool signatureHolds(EVP_PKEY* key, const QByteArray& message, const QByteArray& signature) {
    const MdContext context(EVP_MD_CTX_new());
    return context && signature.size() == qsizetype(kSignatureLength) &&
           EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

std::optional<ProviderReceipt> readPayload(const QByteArray& payload) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue date = object.value(QLatin1String(kDateKey));
    for (const char* key : {kTransactionKey, kOriginalKey, kProductKey, kAccountKey}) {
        if (!object.value(QLatin1String(key)).isString()) {
            return std::nullopt;
        }
    }
    // Four strings and the date make five members, so a payload with any extra member is refused.
    if (object.size() != 5 || !date.isDouble()) {
        return std::nullopt;
    }
    ProviderReceipt receipt;
    receipt.transactionId = object.value(QLatin1String(kTransactionKey)).toString();
    receipt.originalTransactionId = object.value(QLatin1String(kOriginalKey)).toString();
    receipt.productId = object.value(QLatin1String(kProductKey)).toString();
    receipt.storeAccount = object.value(QLatin1String(kAccountKey)).toString();
    const double seconds = date.toDouble();
    receipt.purchasedAt = qint64(seconds);
    // Converting back catches fractions: 1700000000.5 is cut to 1700000000, which no longer equals
    // the number read.
    if (double(receipt.purchasedAt) != seconds || !validReceipt(receipt)) {
        return std::nullopt;
    }
    return receipt;
}

} // namespace

void ProviderReceipts::registerKeyTask(ApiRegistry& registry) {
    // Having the key ready at start spares the first issue() or verify() the file work; the task
    // reports false when the key can be neither read nor made.
    registry.addStartTask([](ServerContext& context) { return providerKey(context) != nullptr; });
}

QByteArray ProviderReceipts::issue(ServerContext& context, const ProviderReceipt& receipt) {
    const PKey key = providerKey(context);
    if (!key || !validReceipt(receipt)) {
        return {};
    }
    QJsonObject object;
    object.insert(QLatin1String(kTransactionKey), receipt.transactionId);
    object.insert(QLatin1String(kOriginalKey), receipt.originalTransactionId);
    object.insert(QLatin1String(kProductKey), receipt.productId);
    object.insert(QLatin1String(kAccountKey), receipt.storeAccount);
    // JSON numbers are doubles, which hold whole seconds exactly up to 2^53.
    object.insert(QLatin1String(kDateKey), double(receipt.purchasedAt));
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The signature covers the JSON bytes before encoding, so verify() can check what it decodes
    // without rebuilding the JSON.
    const QByteArray signature = sign(key.get(), payload);
    if (signature.isEmpty()) {
        return {};
    }
    return QByteArray(kMagic) + kSeparator + platform::Base64::encodeUrlSafe(payload).toLatin1() +
           kSeparator + platform::Base64::encodeUrlSafe(signature).toLatin1();
}

std::optional<ProviderReceipt> ProviderReceipts::verifyBase64(ServerContext& context,
                                                              const QByteArray& base64) {
    if (base64.isEmpty() || base64.size() > kMaxBase64) {
        return std::nullopt;
    }
    const auto receipt = platform::Base64::decode(base64);
    if (!receipt) {
        return std::nullopt;
    }
    return verify(context, *receipt);
}

std::optional<ProviderReceipt> ProviderReceipts::verify(ServerContext& context,
                                                        const QByteArray& receipt) {
    if (receipt.isEmpty() || receipt.size() > kMaxReceiptBytes) {
        return std::nullopt;
    }
    // The URL-safe alphabet has no dot, so a receipt from issue() splits into exactly three parts.
    const QList<QByteArray> parts = receipt.split(kSeparator);
    if (parts.size() != 3 || parts.at(0) != kMagic) {
        return std::nullopt;
    }
    const auto payload = platform::Base64::decodeUrlSafe(parts.at(1));
    // A 64-byte signature takes 86 characters, which is 516 bits for 512. The last character has
    // four spare bits, so different characters could stand for the same bytes; encoding again and
    // comparing settles on one.
    const auto signature = platform::Base64::decodeUrlSafe(parts.at(2));
    // The payload and signature must be written exactly as issue() writes them (no padding,
    // no blanks), so one receipt has one spelling.
    if (!payload || !signature ||
        platform::Base64::encodeUrlSafe(*payload).toLatin1() != parts.at(1) ||
        platform::Base64::encodeUrlSafe(*signature).toLatin1() != parts.at(2)) {
        return std::nullopt;
    }
    const PKey key = providerKey(context);
    if (!key || !signatureHolds(key.get(), *payload, *signature)) {
        return std::nullopt;
    }
    return readPayload(*payload);
}

} // namespace storeserver
