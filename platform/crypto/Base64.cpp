/*
 * Turns bytes into Base64 text through Qt and reads such text back with a decoder of its own. Both
 * decoders go through decodeText(), which hands the concrete string view to one template; that
 * maps each character to six bits or a marker and gathers groups of four into three bytes. The
 * first character that breaks the rules ends the decoding with nothing, so no partial output gets
 * out.
 */
#include "platform/crypto/Base64.h"

#include <type_traits>

namespace platform {

namespace {

constexpr int kWrapColumns = 64;
// The markers are negative so that they cannot collide with the values 0 to 63.
constexpr int kSkip = -1;
constexpr int kPad = -2;
constexpr int kInvalid = -3;

bool isWhitespace(char32_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// The 6-bit value of one character, or one of the markers above.
int valueOf(char32_t c, bool urlSafe) {
    if (c >= u'A' && c <= u'Z') {
        return int(c - u'A');
    }
    if (c >= u'a' && c <= u'z') {
        return int(c - u'a') + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return int(c - u'0') + 52;
    }
    if (c == (urlSafe ? u'-' : u'+')) {
        return 62;
    }
    if (c == (urlSafe ? u'_' : u'/')) {
        return 63;
    }
    if (c == u'=') {
        return kPad;
    }
    return isWhitespace(c) ? kSkip : kInvalid;
}

// One code unit of whichever string view the text came in.
template <typename Unit>
char32_t unitOf(Unit unit) {
    if constexpr (std::is_same_v<Unit, QChar> || std::is_same_v<Unit, QLatin1Char>) {
        return unit.unicode();
    } else {
        // Widening through the unsigned type keeps a char holding 0xC3 at 0xC3, where a signed
        // char would extend to 0xFFFFFFC3.
        return static_cast<std::make_unsigned_t<Unit>>(unit);
    }
}

template <typename View>
std::optional<QByteArray> decodeView(View text, bool urlSafe) {
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int pending = 0; // characters of the current group of four
    int padding = 0;
    for (const auto unit : text) {
        // Every byte of a UTF-8 sequence is 0x80 or above, so none of them decodes.
        const int value = valueOf(unitOf(unit), urlSafe);
        if (value == kSkip) {
            continue;
        }
        if (value == kInvalid) {
            return std::nullopt;
        }
        // Padding is only counted here; whether the count is right depends on the size of the last
        // group, which is known after the loop.
        if (value == kPad) {
            ++padding;
            continue;
        }
        if (padding > 0) {
            return std::nullopt; // data after the padding
        }
        bits = (bits << 6) | quint32(value);
        if (++pending == 4) {
            out.append(char(bits >> 16));
            out.append(char(bits >> 8));
            out.append(char(bits));
            bits = 0;
            pending = 0;
        }
    }
    switch (pending) {
    case 0:
        if (padding != 0) {
            return std::nullopt;
        }
        break;
    case 1:
        return std::nullopt;
    case 2:
        if (padding != 0 && padding != 2) {
            return std::nullopt;
        }
        // Two characters carry 12 bits, of which the top 8 are data: "TQ==" gives 19 and 16, so
        // bits is 1232, and 1232 >> 4 is 77, "M".
        out.append(char(bits >> 4));
        break;
    case 3:
        if (padding > 1) {
            return std::nullopt;
        }
        // Three characters carry 18 bits, of which the top 16 are data: "TWE=" makes bits 79236,
        // whose shifts by 10 and 2 leave 77 and 97, "Ma".
        out.append(char(bits >> 10));
        out.append(char(bits >> 2));
        break;
    }
    return out;
}

std::optional<QByteArray> decodeText(QAnyStringView text, bool urlSafe) {
    return text.visit([urlSafe](auto view) { return decodeView(view, urlSafe); });
}

} // namespace

QString Base64::encode(QByteArrayView data) {
    return QString::fromLatin1(data.toByteArray().toBase64());
}

QString Base64::encodeWrapped(QByteArrayView data) {
    const QString line = encode(data);
    QString out;
    out.reserve(line.size() + line.size() / kWrapColumns * 2);
    for (qsizetype at = 0; at < line.size(); at += kWrapColumns) {
        // The break goes before each line but the first, so 96 bytes become 128 characters with a
        // single CR LF between them and none at the end.
        if (at > 0) {
            out += QLatin1String("\r\n");
        }
        out += QStringView(line).mid(at, kWrapColumns);
    }
    return out;
}

QString Base64::encodeUrlSafe(QByteArrayView data) {
    return QString::fromLatin1(data.toByteArray().toBase64(QByteArray::Base64UrlEncoding |
                                                           QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> Base64::decode(QAnyStringView text) {
    return decodeText(text, false);
}

std::optional<QByteArray> Base64::decodeUrlSafe(QAnyStringView text) {
    return decodeText(text, true);
}

} // namespace platform
