/*
 * Keeps an RSA key in a file, writes its public half as text and turns enciphered blocks back into
 * text. The file decides which key is in use: once it can be read, every later call returns the
 * key in it. The other two methods take the key from the caller and touch no file.
 */
#include "tools/store-server/CpaRegisterKey.h"

#include "platform/crypto/Base64.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

namespace storeserver {

namespace cparegisterkey {

constexpr char kKeyFile[] = "cpa-register-key.der";
constexpr int kKeyBits = 1024;

} // namespace cparegisterkey

std::optional<platform::Rsa::PrivateKey> CpaRegisterKey::loadOrCreate(const QString& dataFolder) {
    using namespace cparegisterkey;
    const QString path = QDir(dataFolder).filePath(QString::fromLatin1(kKeyFile));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A readable file is final: if it holds no valid key the call gives nothing, and no new
        // key takes its place.
        return platform::Rsa::privateKeyFromDer(file.readAll());
    }
    const auto key = platform::Rsa::generatePrivateKey(kKeyBits);
    if (!key || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return std::nullopt;
    }
    // Set before the key's bytes are written, so they are not in the file under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray der = platform::Rsa::toDer(*key);
    if (file.write(der) != der.size() || !file.flush()) {
        // A partly written file would be read as the key on the next call.
        file.remove();
        return std::nullopt;
    }
    return key;
}

QString CpaRegisterKey::publicKeyText(const platform::Rsa::PrivateKey& key) {
    using namespace cparegisterkey;
    QByteArray der = platform::Rsa::toDer(key.publicKey());
    for (char& byte : der) {
        // A byte of 0x30 becomes 0xcf; the same step again restores it.
        byte = char(~byte);
    }
    return platform::Base64::encode(der);
}

std::optional<QString> CpaRegisterKey::decipher(const platform::Rsa::PrivateKey& key,
                                                const QString& blocks) {
    QByteArray plain;
    for (const QString& block : blocks.split(u'|')) {
        const auto cipher = platform::Base64::decode(block);
        if (!cipher) {
            return std::nullopt;
        }
        const platform::CryptoResult piece = platform::Rsa::decrypt(key, *cipher);
        if (!piece.ok()) {
            return std::nullopt;
        }
        QByteArray bytes = piece.data();
        // Takes off one zero byte at most.
        if (bytes.endsWith('\0')) {
            bytes.chop(1);
        }
        plain += bytes;
    }
    // Decoded only after joining, because a character of several bytes may be split between two
    // blocks. Stateless makes a character cut off at the very end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(plain);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace storeserver
