#pragma once
// MD5 of a text as 32 upper-case hex digits (the text extension MD5).

#include <QtCore/QByteArray>
#include <QtCore/QString>

class NSStringMD5 {
public:
    // MD5 of the text's UTF-8 bytes up to the first zero byte, upper-case hex.
    static QString MD5String(const QString& text);
    // The UTF-8 bytes of `text` up to (without) the first zero byte: what the text digests
    // read.
    static QByteArray utf8UpToZero(const QString& text);
};
