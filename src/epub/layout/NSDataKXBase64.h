#pragma once
// Base64 as the layout engine reads and writes it (the data extension KXBase64): decoding that
// ignores everything outside the alphabet, encoding in lines of 64 characters separated by
// CR LF.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class NSDataKXBase64 {
public:
    // Bytes of every full group of four alphabet characters, and of a last group of two or
    // three; other characters ("=", blanks, line breaks, anything else ASCII) are skipped. Text
    // holding a character outside ASCII gives empty data.
    static QByteArray dataFromBase64String(const QString& text);
    // Standard alphabet with "=" padding, CR LF between lines of 64 characters.
    static QString base64EncodedString(const QByteArray& data);
};
