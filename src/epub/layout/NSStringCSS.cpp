/*
 * Turns the text of CSS blocks and values into Qt values. A block is split by NSScannerHTML into a
 * map of names and value texts, and the other methods then read single values out of such texts.
 * Both relative length methods share one number reader and differ in the units they know; the
 * shadow reader combines the colour scanner with the length method for text sizes. Nothing is kept
 * between calls except character sets and a compiled pattern that are built on first use.
 */
#include "epub/layout/NSStringCSS.h"

#include "epub/layout/KXNumberParsing.h"
#include "epub/layout/KXScanner.h"
#include "epub/layout/NSCharacterSetHTML.h"
#include "epub/layout/NSScannerHTML.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSizeF>

#include <cmath>

const QString NSStringCSS::kShadowOffsetKey = QStringLiteral("Offset");
const QString NSStringCSS::kShadowBlurKey = QStringLiteral("Blur");
const QString NSStringCSS::kShadowColorKey = QStringLiteral("Color");

namespace {

const QString kComma = QStringLiteral(",");
const QString kAnnotationPattern = QStringLiteral("(<!--[\\s\\S]*?-->)|(/\\*([\\S\\s]*?)\\*/)");
constexpr double kPhonePixelDivisor = 1.33;
constexpr double kPadPixelDivisor = 1.7;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr int kEscapeDigits = 4;

// The value has no sign; the sign is kept apart so that callers can apply it after the unit. `end`
// is the index behind the number and the blanks after it, where a unit would start.
struct LeadingNumber {
    double value = 0;
    bool negative = false;
    qsizetype end = 0;
};

// Digits, "." and "-" from the first unit on; the "-" may stand anywhere in the run.
LeadingNumber readLeadingNumber(QStringView text) {
    // For "-1.25em" the digits collect to 125 with two places after the point, giving 1.25,
    // negative, with `end` at 5, the "e". The text has to begin with the number: any other first
    // unit stops the loop at once with the value 0.
    LeadingNumber number;
    bool seenPoint = false;
    int places = 0;
    qsizetype at = 0;
    for (; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit >= u'0' && unit <= u'9') {
            number.value = number.value * 10 + (unit - u'0');
            if (seenPoint) {
                ++places;
            }
        } else if (unit == u'.') {
            seenPoint = true;
        } else if (unit == u'-') {
            number.negative = true;
        } else {
            break;
        }
    }
    if (seenPoint) {
        number.value /= std::pow(10.0, places);
    }
    // Blanks are passed over so that "12 px" finds its unit just as "12px" does.
    const auto& blanks = KXCharacterSet::blanks();
    while (at < text.size() && blanks.contains(text[at])) {
        ++at;
    }
    number.end = at;
    return number;
}

const KXCharacterSet& shadowStopSet() {
    static const KXCharacterSet set = KXCharacterSet::whitespaceAndNewline().unitedWith(
        KXCharacterSet::withCharacters(QStringLiteral(",")));
    return set;
}

bool isHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
           (unit >= u'A' && unit <= u'F');
}

// Expects a unit that isHexDigit accepts. Setting bit 0x20 turns an upper-case letter into its
// lower-case form, so "B" and "b" both give 11.
int hexDigitValue(char16_t unit) {
    if (unit <= u'9') {
        return unit - u'0';
    }
    return (unit | 0x20) - u'a' + 10;
}

void appendEscapedCharacter(QString& out, quint32 value) {
    // No upper limit is tested because four hex digits cannot exceed 0xFFFF.
    const bool valid = value > 0 && (value < 0xD800 || value > 0xDFFF);
    const char32_t codePoint = valid ? char32_t(value) : kReplacementCharacter;
    out += QString::fromUcs4(&codePoint, 1);
}

} // namespace

QVariantMap NSStringCSS::dictionaryOfCSSStyles(const QString& block) {
    QVariantMap styles;
    KXScanner scanner(block);
    QString name;
    QString value;
    while (NSScannerHTML::scanCSSAttribute(scanner, &name, &value)) {
        QString trimmed = KXCharacterSet::whitespaceAndNewline().trimming(value);
        // "right !important" is the value "right": the marker would make every keyword and
        // length of the declaration unreadable.
        if (trimmed.endsWith(QLatin1String("important"), Qt::CaseInsensitive)) {
            // 9 is the length of "important". The "!" may stand apart, so "red ! important" gives
            // "red", while a value that ends in the word without a "!" before it stays whole.
            const QString head = trimmed.left(trimmed.size() - 9).trimmed();
            if (head.endsWith(QLatin1Char('!'))) {
                trimmed = head.left(head.size() - 1).trimmed();
            }
        }
        // A name that comes twice keeps its later value, even when the earlier one was marked
        // important, because the marker is gone by now.
        styles.insert(name, trimmed);
    }
    return styles;
}

// What follows the unit is not looked at. A bare number and a percentage answer false here,
// although the length methods below accept both.
bool NSStringCSS::isCSSLengthValue(const QString& value) {
    KXScanner scanner(value);
    if (!scanner.scanCharactersFromSet(NSCharacterSetHTML::cssLengthValueCharacterSet())) {
        return false;
    }
    QString unit;
    if (!scanner.scanCharactersFromSet(NSCharacterSetHTML::cssLengthUnitCharacterSet(), &unit)) {
        return false;
    }
    return unit == QLatin1String("em") || unit == QLatin1String("px") ||
           unit == QLatin1String("pt");
}

double NSStringCSS::pixelDivisor() {
    return platform::DeviceProfile::current().isPad() ? kPadPixelDivisor : kPhonePixelDivisor;
}

// With a text size of 16 and a scale of 2, "1.5em" gives 24, "50%" gives 8, "10pt" gives 20 and,
// with the divisor 1.33, "13.3px" gives 20. A number with another unit is returned unscaled.
double NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(const QString& value,
                                                                   double textSize,
                                                                   double textScale) {
    const QStringView text(value);
    const LeadingNumber number = readLeadingNumber(text);
    double result = number.value;
    const qsizetype at = number.end;
    if (at < text.size()) {
        const char16_t unit = text[at].unicode();
        // The zero stands in for a missing second unit, so a text that ends after one letter is
        // not read past its end.
        const char16_t next = at + 1 < text.size() ? text[at + 1].unicode() : u'\0';
        if (unit == u'%') {
            result = textSize / 100 * result;
        } else if (unit == u'e' && next == u'm') {
            result = result * textSize;
        } else if (unit == u'p' && next == u't') {
            result = result * textScale;
        } else if (unit == u'p' && next == u'x') {
            result = result * textScale / pixelDivisor();
        }
    }
    return number.negative ? -result : result;
}

double NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(const QString& value,
                                                              double parentSize) {
    const QStringView text(value);
    const LeadingNumber number = readLeadingNumber(text);
    double result = number.value;
    // Only "%" is looked at, so "25%" of 320 gives 80 while "25px" gives 25.
    if (number.end < text.size() && text[number.end] == QLatin1Char('%')) {
        result = parentSize / 100 * result;
    }
    return number.negative ? -result : result;
}

double NSStringCSS::CSSpixelSize(const QString& value) {
    return double(KXNumberParsing::floatValue(value));
}

// Reads one shadow per round: two offsets, an optional blur and a colour that may stand first or
// last. With a text size of 10, "2em 1em #f00" gives the offset (20, 10), no blur and the colour
// #f00. The list relies on its commas, which scanCSSAttribute keeps for names holding "shadow".
QVariantList NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(const QString& value,
                                                               double textSize,
                                                               const QColor& currentColor) {
    QVariantList shadows;
    KXScanner scanner(value);
    const auto& stop = shadowStopSet();
    while (!scanner.isAtEnd()) {
        const qsizetype before = scanner.scanLocation();
        QColor color;
        bool hasColor = false;
        QString horizontal;
        QString vertical;
        QString blur;
        bool complete = false;
        if (NSScannerHTML::scanHTMLColor(scanner, &color)) {
            hasColor = true;
            complete = scanner.scanUpToCharactersFromSet(stop, &horizontal) &&
                       scanner.scanUpToCharactersFromSet(stop, &vertical);
            if (complete) {
                scanner.scanUpToCharactersFromSet(stop, &blur);
            }
        } else {
            complete = scanner.scanUpToCharactersFromSet(stop, &horizontal) &&
                       scanner.scanUpToCharactersFromSet(stop, &vertical);
            if (complete) {
                // The colour is tried before the blur; otherwise the "#f00" of "1px 2px #f00"
                // would be taken as the blur length.
                hasColor = NSScannerHTML::scanHTMLColor(scanner, &color);
                if (!hasColor && scanner.scanUpToCharactersFromSet(stop, &blur)) {
                    hasColor = NSScannerHTML::scanHTMLColor(scanner, &color);
                }
            }
        }
        if (complete) {
            // The scale of 1 leaves pt values as they are and reduces px values by the device's
            // divisor alone.
            const double x =
                pixelSizeOfCSSMeasureRelativeToCurrentTextSize(horizontal, textSize, 1.0);
            const double y =
                pixelSizeOfCSSMeasureRelativeToCurrentTextSize(vertical, textSize, 1.0);
            const double radius =
                blur.isEmpty()
                    ? 0.0
                    : pixelSizeOfCSSMeasureRelativeToCurrentTextSize(blur, textSize, 1.0);
            QVariantMap shadow;
            shadow.insert(kShadowOffsetKey, QSizeF(x, y));
            shadow.insert(kShadowBlurKey, float(radius));
            shadow.insert(kShadowColorKey, hasColor ? color : currentColor);
            shadows.append(shadow);
        }
        // Anything but a comma behind a shadow ends the list, and the shadows read so far are
        // returned. A part with fewer than two lengths adds no record.
        if (!scanner.scanString(kComma) || scanner.scanLocation() == before) {
            break;
        }
    }
    return shadows;
}

QString NSStringCSS::stringByDecodingCSSContentAttribute(const QString& value) {
    QString out;
    out.reserve(value.size());
    bool inEscape = false;
    quint32 collected = 0;
    int digits = 0;
    for (const QChar character : value) {
        const char16_t unit = character.unicode();
        // A full escape is written out only when the next unit arrives, and that unit is then read
        // afresh. In "\201Cabc" the "a" is therefore plain text although it is a hex digit.
        if (inEscape && digits == kEscapeDigits) {
            appendEscapedCharacter(out, collected);
            inEscape = false;
        }
        if (!inEscape) {
            if (unit == u'\\') {
                inEscape = true;
                collected = 0;
                digits = 0;
            } else {
                out += character;
            }
            continue;
        }
        if (isHexDigit(unit)) {
            collected = collected * 16 + quint32(hexDigitValue(unit));
            ++digits;
            continue;
        }
        // A short escape ends at the first other unit: its digits name the character, as CSS
        // reads them; a bare backslash keeps the unit it stands before.
        if (digits > 0) {
            appendEscapedCharacter(out, collected);
            inEscape = false;
            // The unit that ended the escape may itself begin one: "\41\42" gives "AB", while
            // "\41g" gives "Ag".
            if (unit == u'\\') {
                inEscape = true;
                collected = 0;
                digits = 0;
            } else {
                out += character;
            }
            continue;
        }
        if (unit == u'\\') {
            out += QLatin1Char('\\');
        } else {
            out += QLatin1Char('\\');
            out += character;
        }
        inEscape = false;
    }
    // Escapes are otherwise written when a further unit comes, so one that reaches the end of the
    // text has to be written here.
    if (inEscape) {
        if (digits > 0) {
            appendEscapedCharacter(out, collected);
        } else {
            // A backslash that ends the text has nothing to escape and stays.
            out += QLatin1Char('\\');
        }
    }
    return out;
}

QString NSStringCSS::stringByTrimmingAnnotation(const QString& css) {
    // Compiled once: every style sheet and style element goes through it.
    static const QRegularExpression annotation(kAnnotationPattern,
                                               QRegularExpression::CaseInsensitiveOption);
    QString result = css;
    result.remove(annotation);
    return result;
}

QString NSStringCSS::stringByTrimmingStringThatMatchesPattern(const QString& text,
                                                              const QString& pattern) {
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    // A pattern that does not compile leaves the text unchanged.
    if (!expression.isValid()) {
        return text;
    }
    QString result = text;
    result.remove(expression);
    return result;
}
