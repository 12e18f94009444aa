#pragma once
// The Base64 coder of the login protocol and its keychain items. Unlike the platform's coder,
// its decoder skips every character outside the chosen alphabet instead of refusing the text,
// and its option bits choose padding, line breaks and the alphabet.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginBase64 {
public:
    // Option bits.
    static constexpr qint32 kNoPadding = 1;  // no "=" at the end
    static constexpr qint32 kSingleLine = 2; // no line breaks (else one after every 76 characters)
    static constexpr qint32 kCrLf = 4;       // line breaks are CR LF (else LF)
    static constexpr qint32 kUrlSafe = 8;    // "-" and "_" for 62 and 63 (else "+" and "/")
    // URL-safe, one line, no "=": the forms without options, keychain items and tickets.
    static constexpr qint32 kDefaultFlags = kNoPadding | kSingleLine | kUrlSafe;
    // Standard Base64 on one line: the bodies of the protocol.
    static constexpr qint32 kStandardFlags = kSingleLine;

    static QString base64StringFromData(const QByteArray& data, qint32 flags = kDefaultFlags);
    // Every character outside the options' alphabet ("=" and line breaks included) is skipped;
    // a last run of 3 characters gives 2 bytes, of 2 one byte, of 1 nothing. Text holding any
    // character outside ASCII gives no bytes.
    static QByteArray dataFromBase64String(const QString& text, qint32 flags = kDefaultFlags);
};
