#pragma once
// The attribution kit's Base64 coding, with flags: bit 1 leaves out the "=" padding, bit 2 the
// line breaks, bit 4 ends lines with CR LF, bit 8 takes the URL- and filename-safe alphabet.
// Decoding reads only bit 8 and skips every character outside the chosen alphabet.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginBase64 {
public:
    static constexpr int kNoPadding = 1;
    static constexpr int kNoLineBreaks = 2;
    static constexpr int kCrLf = 4;
    static constexpr int kUrlSafe = 8;
    // What the one-argument forms use: URL-safe, no padding, no line breaks.
    static constexpr int kDefaultFlags = kNoPadding | kNoLineBreaks | kUrlSafe;

    static QString base64StringFromData(const QByteArray& data, int flags);
    static QByteArray dataFromBase64String(const QString& text, int flags);
    static QString base64StringFromData(const QByteArray& data) {
        return base64StringFromData(data, kDefaultFlags);
    }
    static QByteArray dataFromBase64String(const QString& text) {
        return dataFromBase64String(text, kDefaultFlags);
    }
};
