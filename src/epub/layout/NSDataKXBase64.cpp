/*
 * Decodes Base64 through a lookup table built at compile time, collecting four 6-bit values at a
 * time into three bytes, and leaves encoding to the platform helper.
 */
#include "epub/layout/NSDataKXBase64.h"

#include "platform/crypto/Base64.h"

#include <array>

namespace {

constexpr std::array<int, 128> alphabetValues() {
    std::array<int, 128> values{};
    // Zero is the value of "A", so characters outside the alphabet need -1 to be told apart.
    for (int& value : values) {
        value = -1;
    }
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = i;
        values['a' + i] = 26 + i;
    }
    for (int i = 0; i < 10; ++i) {
        values['0' + i] = 52 + i;
    }
    values['+'] = 62;
    values['/'] = 63;
    return values;
}

constexpr std::array<int, 128> kAlphabetValues = alphabetValues();

} // namespace

QByteArray NSDataKXBase64::dataFromBase64String(const QString& text) {
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    int group[4];
    int count = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        // Must precede the lookup, as the table has 128 entries; bytes decoded so far are dropped.
        if (unit >= 128) {
            return {};
        }
        const int value = kAlphabetValues[unit];
        if (value < 0) {
            continue;
        }
        group[count++] = value;
        if (count == 4) {
            out.append(char((group[0] << 2 | group[1] >> 4) & 0xFF));
            out.append(char((group[1] << 4 | group[2] >> 2) & 0xFF));
            out.append(char((group[2] << 6 | group[3]) & 0xFF));
            count = 0;
        }
    }
    // A single leftover character holds only 6 bits and yields nothing. "TWE=" leaves 19, 22 and
    // 4, which give bytes 77 and 97, "Ma".
    if (count >= 2) {
        out.append(char((group[0] << 2 | group[1] >> 4) & 0xFF));
    }
    if (count == 3) {
        out.append(char((group[1] << 4 | group[2] >> 2) & 0xFF));
    }
    return out;
}

QString NSDataKXBase64::base64EncodedString(const QByteArray& data) {
    return platform::Base64::encodeWrapped(data);
}
