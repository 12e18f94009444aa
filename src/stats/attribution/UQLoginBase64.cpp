/*
 * Converts between bytes and Base64 text, three bytes to four characters, in one of two alphabets.
 * Encoding first builds the whole character run and breaks it into lines afterwards, while
 * decoding gathers six bits per known character and writes bytes whenever four have come together.
 * Both directions must be given the same alphabet flag, but decoding does not depend on padding or
 * line breaks.
 */
#include "src/stats/attribution/UQLoginBase64.h"

#include <array>

namespace {

constexpr char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafeAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Characters per line of output (57 input bytes) when lines are broken.
constexpr qsizetype kLineLength = 76;
// Cannot be 0, which is the value of the letter A.
constexpr int kNotInAlphabet = -1;

const char* alphabet(int flags) {
    return flags & UQLoginBase64::kUrlSafe ? kUrlSafeAlphabet : kStandardAlphabet;
}

std::array<int, 256> decodingTable(int flags) {
    std::array<int, 256> table{};
    table.fill(kNotInAlphabet);
    const char* const letters = alphabet(flags);
    for (int value = 0; value < 64; ++value) {
        // The cast keeps the index from going negative where char is signed; the lookup in
        // decoding does the same.
        table[static_cast<unsigned char>(letters[value])] = value;
    }
    return table;
}

} // namespace

QString UQLoginBase64::base64StringFromData(const QByteArray& data, int flags) {
    const char* const letters = alphabet(flags);
    const bool padded = (flags & kNoPadding) == 0;
    const bool broken = (flags & kNoLineBreaks) == 0;
    const QByteArray lineEnd = flags & kCrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");

    QByteArray characters;
    characters.reserve((data.size() + 2) / 3 * 4);
    const auto* const in = reinterpret_cast<const unsigned char*>(data.constData());
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype left = data.size() - i;
        // Missing bytes of the last group count as zero. The single byte 0x4D gives the group
        // 0x4D0000, whose first two six-bit values, 19 and 16, are written as "TQ", followed by
        // "==" when padded.
        const unsigned group =
            (in[i] << 16) | (left > 1 ? in[i + 1] << 8 : 0) | (left > 2 ? in[i + 2] : 0);
        characters.append(letters[(group >> 18) & 63]);
        characters.append(letters[(group >> 12) & 63]);
        if (left > 1) {
            characters.append(letters[(group >> 6) & 63]);
        } else if (padded) {
            characters.append('=');
        }
        if (left > 2) {
            characters.append(letters[group & 63]);
        } else if (padded) {
            characters.append('=');
        }
    }
    if (!broken) {
        return QString::fromLatin1(characters);
    }
    // A line end after every full line except the last: never one at the end of the text.
    QByteArray lines;
    lines.reserve(characters.size() + characters.size() / kLineLength * lineEnd.size());
    // 58 bytes with padding make 80 characters: a line of 76, a line end, then the last 4. Exactly
    // 57 bytes fill one line and get no line end.
    for (qsizetype start = 0; start < characters.size(); start += kLineLength) {
        if (start > 0) {
            lines.append(lineEnd);
        }
        lines.append(characters.mid(start, kLineLength));
    }
    return QString::fromLatin1(lines);
}

QByteArray UQLoginBase64::dataFromBase64String(const QString& text, int flags) {
    // One character beyond ASCII refuses the whole text, whereas unknown ASCII characters are
    // merely skipped. The test has to come before toLatin1, which would replace characters it
    // cannot represent.
    for (const QChar character : text) {
        if (character.unicode() > 0x7F) {
            return {};
        }
    }
    const std::array<int, 256> table = decodingTable(flags);
    const QByteArray ascii = text.toLatin1();
    QByteArray out;
    out.reserve(ascii.size() / 4 * 3 + 2);
    unsigned group = 0;
    int collected = 0;
    for (const char character : ascii) {
        const int value = table[static_cast<unsigned char>(character)];
        // This passes over "=" and line ends, but also over the two letters found only in the
        // other alphabet. A letter dropped that way shifts the bits of all that follow, so the
        // alphabet has to match the text.
        if (value == kNotInAlphabet) {
            continue;
        }
        group = (group << 6) | static_cast<unsigned>(value);
        if (++collected == 4) {
            out.append(static_cast<char>((group >> 16) & 0xFF));
            out.append(static_cast<char>((group >> 8) & 0xFF));
            out.append(static_cast<char>(group & 0xFF));
            group = 0;
            collected = 0;
        }
    }
    // A final group of three characters gives two bytes, of two one byte, of one nothing.
    if (collected == 3) {
        // Three characters carry 18 bits; the shift moves them to where a full group has them, and
        // the lowest two bits are dropped.
        group <<= 6;
        out.append(static_cast<char>((group >> 16) & 0xFF));
        out.append(static_cast<char>((group >> 8) & 0xFF));
    } else if (collected == 2) {
        // "TQ" collects 0x4D0, which the shift turns into 0x4D0000, giving back the byte 0x4D.
        group <<= 12;
        out.append(static_cast<char>((group >> 16) & 0xFF));
    }
    return out;
}
