/*
 * Turns each three bytes into a 24-bit group written as four letters, and rebuilds the bytes from
 * the letters in reverse. Both directions choose their alphabet by the same flag bit, so a text
 * must be decoded with the alphabet it was written in. The decoder ignores the other option bits.
 */
#include "src/login-protocol/UQLoginBase64.h"

#include <array>

namespace {

constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafeAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Input bytes per line when lines are broken (76 characters of output).
constexpr qsizetype kBytesPerLine = 57;

const char* alphabet(qint32 flags) {
    return (flags & UQLoginBase64::kUrlSafe) ? kUrlSafeAlphabet : kStandardAlphabet;
}

} // namespace

QString UQLoginBase64::base64StringFromData(const QByteArray& data, qint32 flags) {
    const char* const letters = alphabet(flags);
    const char* const lineBreak = (flags & kCrLf) ? "\r\n" : "\n";
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4 + data.size() / kBytesPerLine * 2);
    for (qsizetype at = 0; at < data.size(); at += 3) {
        // 57 is a multiple of 3, so the offset meets every line's end exactly. The break goes
        // before the next group, so the text never ends with one.
        if (!(flags & kSingleLine) && at > 0 && at % kBytesPerLine == 0) {
            out.append(lineBreak);
        }
        const qsizetype count = std::min<qsizetype>(3, data.size() - at);
        quint32 group = 0;
        for (qsizetype i = 0; i < 3; ++i) {
            // Bytes missing from the last group count as zeros.
            group = (group << 8) | (i < count ? static_cast<quint8>(data.at(at + i)) : 0U);
        }
        // A group of n bytes needs n + 1 letters. The single byte "M" (77) gives the 6-bit values
        // 19 and 16, so "TQ", and then "==" unless padding is off.
        for (qsizetype i = 0; i <= count; ++i) {
            out.append(letters[(group >> (18 - 6 * i)) & 0x3F]);
        }
        if (!(flags & kNoPadding)) {
            out.append(3 - count, '=');
        }
    }
    return QString::fromLatin1(out);
}

QByteArray UQLoginBase64::dataFromBase64String(const QString& text, qint32 flags) {
    std::array<qint8, 128> values;
    values.fill(-1);
    const char* const letters = alphabet(flags);
    for (qint8 value = 0; value < 64; ++value) {
        values[static_cast<quint8>(letters[value])] = value;
    }
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 2);
    quint32 group = 0;
    int held = 0;
    for (const QChar c : text) {
        // The table has 128 entries, so this check also keeps the index inside it.
        if (c.unicode() >= 128) {
            return {};
        }
        const qint8 value = values[c.unicode()];
        if (value < 0) {
            continue;
        }
        group = (group << 6) | static_cast<quint32>(value);
        if (++held == 4) {
            // The casts keep the low 8 bits of each shifted value, so the group comes out as its
            // high, middle and low byte.
            out.append(static_cast<char>(group >> 16));
            out.append(static_cast<char>(group >> 8));
            out.append(static_cast<char>(group));
            group = 0;
            held = 0;
        }
    }
    // A last run of 3 characters holds 18 bits (2 bytes), of 2 characters 12 bits (1 byte).
    if (held == 3) {
        out.append(static_cast<char>(group >> 10));
        out.append(static_cast<char>(group >> 2));
    } else if (held == 2) {
        // The 4 lowest bits are only filling and are dropped: "TQ" holds 19 * 64 + 16 = 1232, and
        // 1232 >> 4 is 77, the byte "M". A single leftover letter has too few bits for a byte and
        // is dropped.
        out.append(static_cast<char>(group >> 4));
    }
    return out;
}
