// Any bytes as a reply of the login service, down every road the client reads a reply by: the
// decoder straight over them, the report reply (plain Base64), the enciphered reply (Base64,
// then the TEA decipher under a fixed key) and the decipher over the raw bytes. Two round
// trips must give the bytes back: the envelope (encipher, decipher) and the Base64 coder under
// every option set.

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"
#include "src/login-protocol/UQLoginTLVDecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QString kKey = QStringLiteral("0123456789abcdef");

void decode(const QByteArray& message) {
    const auto record = UQLoginTLVDecoder(message).getResponseInfo();
    if (record && message.size() < 31) {
        std::abort(); // a record from less than a header
    }
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    decode(bytes);

    const QString text = QString::fromUtf8(bytes);
    decode(UQLoginBase64::dataFromBase64String(text, UQLoginBase64::kStandardFlags));
    if (const auto message = UQLoginRequestCryptor::decryptMsg(text, kKey)) {
        decode(*message);
    }
    if (const auto message = UQLoginRequestCryptor::decipher(bytes, kKey)) {
        decode(*message);
    }

    // The padding and salt come from the input itself, so the fuzzer steers them too.
    const QByteArray noise = bytes.left(16).leftJustified(16, '\x5a');
    const auto cipher = UQLoginRequestCryptor::encipher(
        bytes, kKey, [&noise](qsizetype count) { return std::optional(noise.left(count)); });
    require(cipher && cipher->size() % 8 == 0);
    require(UQLoginRequestCryptor::decipher(*cipher, kKey) == bytes);

    for (qint32 flags = 0; flags < 16; ++flags) {
        const QString encoded = UQLoginBase64::base64StringFromData(bytes, flags);
        require(UQLoginBase64::dataFromBase64String(encoded, flags) == bytes);
    }
    return 0;
}
