/*
 * Formats text from a printf-like pattern and a list of typed arguments. format scans the pattern
 * once and fills a Conversion for each "%" sequence; convert turns the next argument into text by
 * the conversion letter, and pad then brings it to the width. Arguments are variants that carry
 * their own type, so a letter that does not match its argument is converted or gives a default.
 */
#include "src/util/PrintfFormat.h"

#include "src/util/Truncation.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Conversion {
    bool zeroPad = false;
    bool leftAlign = false;
    int width = 0;
    // -1 means that no precision was written. Only 'f' uses the value, with 6 decimals as its
    // default.
    int precision = -1;
    char letter = 0;
};

// A double loses its fraction, and a text counts as 0.
qint64 toInteger(const PrintfFormat::Argument& argument) {
    if (const auto* i = std::get_if<qint64>(&argument)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&argument)) {
        return truncatedToInt64(*d);
    }
    return 0;
}

QString pad(QString text, const Conversion& conversion) {
    const qsizetype missing = conversion.width - text.size();
    if (missing <= 0) {
        return text;
    }
    // Left alignment is tested first, so "-" wins over "0" when both flags are set.
    if (conversion.leftAlign) {
        return text + QString(missing, u' ');
    }
    if (conversion.zeroPad && conversion.letter != '@' && conversion.letter != 's') {
        // The zeros go between the sign and the digits: -5 with "%03d" gives "-05".
        const bool negative = text.startsWith(u'-');
        const QString digits = negative ? text.mid(1) : text;
        return (negative ? QStringLiteral("-") : QString()) + QString(missing, u'0') + digits;
    }
    return QString(missing, u' ') + text;
}

QString convert(const Conversion& conversion, const PrintfFormat::Argument& argument) {
    switch (conversion.letter) {
    case 'd':
    case 'i':
        return QString::number(toInteger(argument));
    case 'u':
        // Negative numbers wrap to 64 bits, so -1 prints as 18446744073709551615.
        return QString::number(quint64(toInteger(argument)));
    case 'x':
        return QString::number(quint64(toInteger(argument)), 16);
    case 'X':
        return QString::number(quint64(toInteger(argument)), 16).toUpper();
    case 'f': {
        double value = 0;
        if (const auto* d = std::get_if<double>(&argument)) {
            value = *d;
        } else if (const auto* i = std::get_if<qint64>(&argument)) {
            value = double(*i);
        }
        return PrintfFormat::fixed(value, conversion.precision < 0 ? 6 : conversion.precision);
    }
    case '@':
    case 's':
        if (const auto* s = std::get_if<QString>(&argument)) {
            return *s;
        }
        if (const auto* i = std::get_if<qint64>(&argument)) {
            return QString::number(*i);
        }
        // Text and integers are handled above, so a double is what remains; std::get throws if the
        // variant holds anything else.
        return PrintfFormat::fixed(std::get<double>(argument), 6);
    default:
        return {};
    }
}

} // namespace

QString PrintfFormat::fixed(double value, int precision) {
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    // The largest double has 309 digits before the point, so 400 characters plus the precision
    // leave room for the sign and the point.
    std::vector<char> buffer(size_t(400 + std::max(precision, 0)));
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::max(precision, 0));
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString PrintfFormat::format(const char* format, std::initializer_list<Argument> arguments) {
    const std::string text(format);
    std::string literal;
    QString out;
    auto next = arguments.begin();
    // Literal characters are gathered as bytes and decoded together, because one UTF-8 character
    // may span several of them.
    const auto flushLiteral = [&] {
        out += QString::fromUtf8(literal.data(), qsizetype(literal.size()));
        literal.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            literal.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            literal.push_back('%');
            ++i;
            continue;
        }
        Conversion conversion;
        size_t j = i + 1;
        for (; j < text.size() && (text[j] == '0' || text[j] == '-'); ++j) {
            (text[j] == '0' ? conversion.zeroPad : conversion.leftAlign) = true;
        }
        for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j) {
            conversion.width = conversion.width * 10 + (text[j] - '0');
        }
        if (j < text.size() && text[j] == '.') {
            conversion.precision = 0;
            for (++j; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j) {
                conversion.precision = conversion.precision * 10 + (text[j] - '0');
            }
        }
        // Length modifiers are skipped, as integers are held in 64 bits anyway: "%lld" and "%d"
        // give the same text.
        while (j < text.size() && (text[j] == 'l' || text[j] == 'h' || text[j] == 'q')) {
            ++j;
        }
        // The pattern ended inside a conversion, so its characters are kept as text: "50%" stays
        // "50%".
        if (j >= text.size()) {
            literal.append(text, i, std::string::npos);
            break;
        }
        conversion.letter = text[j];
        flushLiteral();
        // A conversion with no argument left writes nothing. An unknown letter still uses up its
        // argument, and surplus arguments are ignored.
        if (next != arguments.end()) {
            out += pad(convert(conversion, *next), conversion);
            ++next;
        }
        // Leaves i on the conversion letter; the loop's own step moves past it.
        i = j;
    }
    flushLiteral();
    return out;
}
