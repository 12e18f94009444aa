#pragma once
// DES in ECB mode over texts and data, with Base64 for the enciphered side: the cipher of the
// request bodies, their results and the session key. Keys come from the caller.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The crypto statuses a DES call can end with, by their numbers.
enum class DESStatus {
    ParamError = -4300,
    BufferTooSmall = -4301,
    MemoryFailure = -4302,
    Alignment = -4303,
    DecodeError = -4304,
    Unimplemented = -4305,
};

// What the text cipher gives: the text, or the crypto status that stopped it, or neither (the
// deciphered bytes were not UTF-8 text).
class DESResult {
public:
    static DESResult success(QString text);
    static DESResult failure(DESStatus status);
    static DESResult notText();

    bool ok() const { return text_.has_value(); }
    const std::optional<QString>& text() const { return text_; }
    std::optional<DESStatus> status() const { return status_; }
    // The status name for logs ("DECODE ERROR" and the like); empty when there is no status.
    QString statusText() const;

private:
    std::optional<QString> text_;
    std::optional<DESStatus> status_;
};

class DES {
public:
    // Actions of the text cipher and operations of the data cipher.
    static constexpr int kEncrypt = 0;
    static constexpr int kDecrypt = 1;
    // Option bits of the data cipher: PKCS#7 padding (1) and ECB (2).
    static constexpr int kOptionECB = 2;
    static constexpr int kOptionPKCS7ECB = 3;

    // Action 0: the UTF-8 bytes of `text` enciphered, as Base64 text. Action 1: `text` read as
    // Base64 and deciphered, as UTF-8 text. Key: the first 8 bytes of the key's UTF-8 form,
    // filled up with zero bytes. PKCS#7 padding.
    static DESResult doCipher(const QString& text, const QString& key, int action);
    // DES-ECB under the first 8 bytes of `key` (zero-filled) with the option bits `options`
    // (kOptionPKCS7ECB or kOptionECB); nothing when the cipher fails.
    static std::optional<QByteArray> doCipher(const QByteArray& data, const QByteArray& key,
                                              int operation, int options);

    // Enciphers with PKCS#7 padding; the answer is the Base64 characters as bytes.
    static std::optional<QByteArray> doEncryptWithData(const QByteArray& data,
                                                       const QByteArray& key);
    static std::optional<QByteArray> doEncryptWithString(const QString& text, const QString& key);
    static std::optional<QByteArray> doEncryptWithStringAndData(const QString& text,
                                                                const QByteArray& key);

    // Deciphers Base64 characters without removing the padding: the sender's padding bytes
    // stay at the end of the answer.
    static std::optional<QByteArray> doDecryptWithData(const QByteArray& base64,
                                                       const QByteArray& key);
    static std::optional<QByteArray> doDecryptWithString(const QString& base64, const QString& key);
    static std::optional<QByteArray> doDecryptWithStringAndData(const QString& base64,
                                                                const QByteArray& key);
    static std::optional<QByteArray> doDecryptWithData(const QByteArray& base64,
                                                       const QString& keyStr);

    // The log name of a status: "PARAM ERROR", "BUFFER TOO SMALL", ...
    static QString statusName(DESStatus status);
};
