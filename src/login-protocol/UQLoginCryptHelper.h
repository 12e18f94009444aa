#pragma once
// Digests as lower-case hexadecimal text, and AES-128-CBC over texts with URL-safe Base64 on
// the enciphered side. The two-argument AES forms use a built-in IV: the first 16 characters
// of the MD5 hex of a seed text, which is a setting (the user default named by
// kIvSeedDefaultsKey) with a built-in default.

#include <QtCore/QString>

#include <optional>

class UQLoginCryptHelper {
public:
    static constexpr char kIvSeedDefaultsKey[] = "UQLoginAESIVSeed";
    static constexpr char kDefaultIvSeed[] = "zozuru.login.1";

    static QString md5(const QString& text);
    static QString sha1(const QString& text);
    static QString sha224(const QString& text);
    static QString sha256(const QString& text);
    static QString sha384(const QString& text);
    static QString sha512(const QString& text);

    // AES-128-CBC with PKCS#7 padding over the text's UTF-8 bytes, as Base64 with options 11.
    // Key and IV: the first 16 bytes of their texts' UTF-8 form, filled up with zero bytes.
    // Nothing when the cipher fails.
    static std::optional<QString> AESEncrypt(const QString& text, const QString& key,
                                             const QString& iv);
    // The reverse; nothing when the cipher fails or the result is not UTF-8 text.
    static std::optional<QString> AESDecrypt(const QString& base64, const QString& key,
                                             const QString& iv);
    static std::optional<QString> AESEncrypt(const QString& text, const QString& key);
    static std::optional<QString> AESDecrypt(const QString& base64, const QString& key);

    // The seed of the built-in IV: the setting, else the built-in default.
    static QString ivSeed();
    // The built-in IV text: the first 16 characters of md5(ivSeed()).
    static QString builtInIv();
};
