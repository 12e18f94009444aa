/*
 * Enciphers and deciphers with DES through one helper, `run`, which fits the key to length and
 * picks the padding. The text form of doCipher reports failures as a DESResult, while the data
 * form and the helpers built on it reduce any failure to an empty optional. The encrypting helpers
 * meet in doEncryptWithData and the decrypting ones in doDecryptWithData. No state is kept between
 * calls.
 */
#include "src/util/DES.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"

#include <QtCore/QStringDecoder>

#include <utility>

namespace {

constexpr char kParamError[] = "PARAM ERROR";
constexpr char kBufferTooSmall[] = "BUFFER TOO SMALL";
constexpr char kMemoryFailure[] = "MEMORY FAILURE";
constexpr char kAlignment[] = "ALIGNMENT";
constexpr char kDecodeError[] = "DECODE ERROR";
constexpr char kUnimplemented[] = "UNIMPLEMENTED";

constexpr int kKeySize = 8;

// A short key is filled up with zero bytes rather than read past its end.
QByteArray desKey(const QByteArray& key) {
    // The cut counts bytes, not characters, and leaves at most eight, so the fill below is never
    // negative: "abc" gets five zero bytes, while a ten-byte key loses its last two and gets none.
    QByteArray fixed = key.left(kKeySize);
    fixed.append(QByteArray(kKeySize - fixed.size(), '\0'));
    return fixed;
}

// Both key and IV errors become ParamError. Internal, and any value not listed, falls out of the
// switch to MemoryFailure.
DESStatus statusOf(platform::CryptoError error) {
    switch (error) {
    case platform::CryptoError::InvalidKey:
    case platform::CryptoError::InvalidIv:
        return DESStatus::ParamError;
    case platform::CryptoError::UnalignedInput:
        return DESStatus::Alignment;
    case platform::CryptoError::DecryptFailed:
        return DESStatus::DecodeError;
    case platform::CryptoError::InputTooLong:
        return DESStatus::BufferTooSmall;
    case platform::CryptoError::Unsupported:
        return DESStatus::Unimplemented;
    case platform::CryptoError::Internal:
        break;
    }
    return DESStatus::MemoryFailure;
}

platform::CryptoResult run(const QByteArray& data, const QByteArray& key, bool encrypting,
                           bool padding) {
    // Without padding, DES can only work on whole 8-byte blocks, so the data length must then be a
    // multiple of eight.
    const platform::Cipher cipher(platform::CipherAlgorithm::Des, platform::CipherMode::Ecb,
                                  padding ? platform::CipherPadding::Pkcs7
                                          : platform::CipherPadding::None);
    return encrypting ? cipher.encrypt(desKey(key), data) : cipher.decrypt(desKey(key), data);
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString. With `auto` it would be put off, and
    // hasError() below would be asked too early.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

DESResult DESResult::success(QString text) {
    DESResult result;
    result.text_ = std::move(text);
    return result;
}

DESResult DESResult::failure(DESStatus status) {
    DESResult result;
    result.status_ = status;
    return result;
}

// Leaves both fields empty, so a caller that finds ok() false must still check that status() holds
// a value before using it.
DESResult DESResult::notText() {
    return DESResult();
}

// Success and notText both give an empty string here, so this alone does not tell them apart.
QString DESResult::statusText() const {
    return status_ ? DES::statusName(*status_) : QString();
}

QString DES::statusName(DESStatus status) {
    switch (status) {
    case DESStatus::ParamError:
        return QString::fromLatin1(kParamError);
    case DESStatus::BufferTooSmall:
        return QString::fromLatin1(kBufferTooSmall);
    case DESStatus::MemoryFailure:
        return QString::fromLatin1(kMemoryFailure);
    case DESStatus::Alignment:
        return QString::fromLatin1(kAlignment);
    case DESStatus::DecodeError:
        return QString::fromLatin1(kDecodeError);
    case DESStatus::Unimplemented:
        return QString::fromLatin1(kUnimplemented);
    }
    // Reached only by a number cast to DESStatus that matches none of its names.
    return {};
}

DESResult DES::doCipher(const QString& text, const QString& key, int action) {
    // With other actions refused here, the code below can treat whatever is not kDecrypt as
    // encryption.
    if (action != kEncrypt && action != kDecrypt) {
        return DESResult::failure(DESStatus::ParamError);
    }
    QByteArray input;
    if (action == kDecrypt) {
        const auto decoded = platform::Base64::decode(text);
        if (!decoded) {
            // A failed decipher maps to the same status, so DecodeError does not tell which of the
            // two stages stopped.
            return DESResult::failure(DESStatus::DecodeError);
        }
        input = *decoded;
    } else {
        input = text.toUtf8();
    }
    // Padding is on in both directions. "hello" is 5 bytes and gets three bytes of value 3, making
    // one block; an empty text becomes a full block of padding.
    const platform::CryptoResult result = run(input, key.toUtf8(), action == kEncrypt, true);
    if (!result.ok()) {
        return DESResult::failure(statusOf(*result.error()));
    }
    if (action == kEncrypt) {
        return DESResult::success(platform::Base64::encode(result.data()));
    }
    if (auto plain = utf8Text(result.data())) {
        return DESResult::success(std::move(*plain));
    }
    return DESResult::notText();
}

std::optional<QByteArray> DES::doCipher(const QByteArray& data, const QByteArray& key,
                                        int operation, int options) {
    // The options are compared as whole values, not tested as bits: 2 and 3 pass, while 1 (padding
    // without ECB) and 0 are refused.
    if ((operation != kEncrypt && operation != kDecrypt) ||
        (options != kOptionPKCS7ECB && options != kOptionECB)) {
        return std::nullopt;
    }
    return run(data, key, operation == kEncrypt, options == kOptionPKCS7ECB).toOptional();
}

std::optional<QByteArray> DES::doEncryptWithData(const QByteArray& data, const QByteArray& key) {
    const auto cipher = doCipher(data, key, kEncrypt, kOptionPKCS7ECB);
    if (!cipher) {
        return std::nullopt;
    }
    // Base64 characters are all ASCII, so toLatin1 loses nothing.
    return platform::Base64::encode(*cipher).toLatin1();
}

std::optional<QByteArray> DES::doEncryptWithString(const QString& text, const QString& key) {
    return doEncryptWithData(text.toUtf8(), key.toUtf8());
}

std::optional<QByteArray> DES::doEncryptWithStringAndData(const QString& text,
                                                          const QByteArray& key) {
    return doEncryptWithData(text.toUtf8(), key);
}

std::optional<QByteArray> DES::doDecryptWithData(const QByteArray& base64, const QByteArray& key) {
    const auto cipher = platform::Base64::decode(base64);
    if (!cipher) {
        return std::nullopt;
    }
    // With padding left on, "hello" from doEncryptWithData comes back as 8 bytes, the last three
    // of value 3, and the caller has to cut them off. No padding is checked either, so a wrong key
    // yields other bytes rather than nothing.
    return doCipher(*cipher, key, kDecrypt, kOptionECB);
}

std::optional<QByteArray> DES::doDecryptWithString(const QString& base64, const QString& key) {
    return doDecryptWithData(base64.toUtf8(), key.toUtf8());
}

std::optional<QByteArray> DES::doDecryptWithStringAndData(const QString& base64,
                                                          const QByteArray& key) {
    return doDecryptWithData(base64.toUtf8(), key);
}

std::optional<QByteArray> DES::doDecryptWithData(const QByteArray& base64, const QString& keyStr) {
    return doDecryptWithData(base64, keyStr.toUtf8());
}
