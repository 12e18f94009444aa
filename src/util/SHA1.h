#pragma once
// SHA-1 and HMAC-SHA1 digests of texts as Base64 text, for request signatures.

#include <QtCore/QString>

class SHA1 {
public:
    // The 28-character Base64 text of the SHA-1 of all of the text's UTF-8 bytes.
    static QString SHA1Digest(const QString& text);
    // The Base64 text of HMAC-SHA1 of the message under the key; each side is read up to its
    // first zero byte, as the servers' C implementations read them.
    static QString hmac_sha1(const QString& key, const QString& text);
};
