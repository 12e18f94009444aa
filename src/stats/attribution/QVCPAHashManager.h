#pragma once
// The attribution client's text digests: lower-case hexadecimal of the digest of a text's UTF-8
// bytes. MD5 derives the cipher keys and digests the request signature; the others complete
// the set.

#include <QtCore/QString>
#include <QtCore/QVariant>

class QVCPAHashManager {
public:
    // Each digests the text's UTF-8 bytes; a null text is digested as the empty text.
    static QString md5(const QString& text);
    static QString sha1(const QString& text);
    static QString sha224(const QString& text);
    static QString sha256(const QString& text);
    static QString sha384(const QString& text);
    static QString sha512(const QString& text);

    // True for any text, the empty text included; false for nothing and other kinds of value.
    static bool validateString(const QVariant& value);
};
