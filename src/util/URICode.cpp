/*
 * Converts text to percent escapes and back. Both directions work on UTF-8 bytes, not characters,
 * so a character outside ASCII becomes several escapes: "é" gives "%C3%A9".
 */
#include "src/util/URICode.h"

#include <QtCore/QStringDecoder>

namespace {

constexpr char kUnreserved[] = "-._~";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative, so that it cannot be confused with the digit 0.
    return -1;
}

} // namespace

QString URICode::escapeURIComponent(const QString& text) {
    if (text.isNull()) {
        return {};
    }
    return percentEscape(text, QByteArray(kUnreserved));
}

std::optional<QString> URICode::unescapeURIComponent(const QString& text) {
    if (text.isNull()) {
        return std::nullopt;
    }
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A "+" is copied as it stands, not read as a space.
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        // Both digits must lie inside the text; "%4" at the end gives nothing.
        if (i + 2 >= in.size()) {
            return std::nullopt;
        }
        const int high = hexValue(in[i + 1]);
        const int low = hexValue(in[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Stateless, so a sequence cut off at the end, such as "%C3" alone, is an error and is not
    // held back for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(out);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

QString URICode::percentEscape(const QString& text, const QByteArray& keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray in = text.toUtf8();
    QString out;
    out.reserve(in.size());
    for (const char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte is escaped as "%00" even when `keep` contains one.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || (byte != 0 && keep.contains(c));
        if (plain) {
            out.append(QLatin1Char(c));
        } else {
            out.append(u'%');
            out.append(QLatin1Char(kHex[byte >> 4]));
            out.append(QLatin1Char(kHex[byte & 0x0F]));
        }
    }
    return out;
}
