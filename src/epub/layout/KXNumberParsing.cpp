/*
 * Reads numbers from the start of a text and ignores whatever follows them. leadingFloat checks
 * the syntax itself, gathers the accepted characters in a plain string and leaves only the
 * conversion to the library; floatValue turns its empty result into 0. integerValue builds its
 * value digit by digit within the 64-bit range, and hexValue reads short plain input itself and
 * hands the rest to the C library.
 */
#include "epub/layout/KXNumberParsing.h"

#include "epub/layout/KXCharacterSet.h"

#include <QtCore/QByteArray>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Only the ten ASCII digits count. QChar::isDigit() would let in digits of other scripts, which
// the narrowing to char would garble.
bool isDigit(QChar unit) {
    return unit >= QLatin1Char('0') && unit <= QLatin1Char('9');
}

qsizetype skipWhitespace(QStringView text, qsizetype at) {
    const auto& space = KXCharacterSet::whitespaceAndNewline();
    while (at < text.size() && space.contains(text[at])) {
        ++at;
    }
    return at;
}

// The value of a hex digit, or -1.
int hexDigitValue(QChar unit) {
    const char16_t code = unit.unicode();
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (code >= u'a' && code <= u'f') {
        return code - u'a' + 10;
    }
    if (code >= u'A' && code <= u'F') {
        return code - u'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<float> KXNumberParsing::leadingFloat(QStringView text) {
    qsizetype at = skipWhitespace(text, 0);
    std::string number;
    // from_chars accepts a minus but no leading plus, so the plus is passed over without being
    // copied.
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        if (text[at] == QLatin1Char('-')) {
            number += '-';
        }
        ++at;
    }
    bool digits = false;
    while (at < text.size() && isDigit(text[at])) {
        number += char(text[at++].unicode());
        digits = true;
    }
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        number += '.';
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            number += char(text[at++].unicode());
            digits = true;
        }
    }
    // A lone sign or point ends here; "5." and ".5" both go on.
    if (!digits) {
        return std::nullopt;
    }
    // An exponent counts only when digits follow it.
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        qsizetype exponentAt = at + 1;
        std::string exponent = "e";
        if (exponentAt < text.size() &&
            (text[exponentAt] == QLatin1Char('+') || text[exponentAt] == QLatin1Char('-'))) {
            exponent += char(text[exponentAt++].unicode());
        }
        // "2e3" gives 2000, while "1em" has no digit after the e and gives 1.
        if (exponentAt < text.size() && isDigit(text[exponentAt])) {
            while (exponentAt < text.size() && isDigit(text[exponentAt])) {
                exponent += char(text[exponentAt++].unicode());
            }
            number += exponent;
        }
    }
    float value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unchanged on a range error, so the result is chosen here by the
    // exponent's sign: "1e60" gives infinity and "-1e-60" gives negative zero.
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as strtof gives them.
        const bool negative = number.front() == '-';
        const bool tiny =
            number.find('e') != std::string::npos && number.find("e-") != std::string::npos;
        if (tiny) {
            return negative ? -0.0f : 0.0f;
        }
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    }
    return value;
}

float KXNumberParsing::floatValue(QStringView text) {
    return leadingFloat(text).value_or(0.0f);
}

qint64 KXNumberParsing::integerValue(QStringView text) {
    qsizetype at = skipWhitespace(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    bool overflow = false;
    while (at < text.size() && isDigit(text[at])) {
        const quint64 digit = text[at++].unicode() - '0';
        // Lets value reach 2^63, one more than the positive limit, because the lowest negative
        // number needs that magnitude. With 922337203685477580 so far, a digit 8 still fits and a
        // 9 overflows.
        if (value > (limit + 1 - digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 + digit;
        }
    }
    if (overflow || value > limit + (negative ? 1 : 0)) {
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    // Subtracting in unsigned arithmetic also handles 2^63, which has no positive qint64 form to
    // negate.
    return negative ? qint64(0 - value) : qint64(value);
}

quint32 KXNumberParsing::hexValue(const QString& text) {
    // Plain hex digits (a colour's components) are read directly; anything else (spaces, a
    // sign, a "0x" prefix, trailing text) as strtoul reads it.
    if (!text.isEmpty() && text.size() <= 7) {
        // Seven digits fill at most 28 bits, so this cannot overflow; "1ff" builds up as 1, 31,
        // 511.
        quint32 value = 0;
        bool plain = true;
        for (const QChar character : text) {
            const int digit = hexDigitValue(character);
            if (digit < 0) {
                plain = false;
                break;
            }
            value = value * 16 + quint32(digit);
        }
        if (plain) {
            return value;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    return quint32(std::strtoul(utf8.constData(), nullptr, 16));
}
