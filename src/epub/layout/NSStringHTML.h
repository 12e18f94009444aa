#pragma once
// Text operations the HTML and CSS code shares (the text extension HTML): character references
// decoded and written, white space normalised, small number readers and identifiers.

#include "epub/layout/KXCharacterSet.h"

#include <QtCore/QString>

class NSStringHTML {
public:
    // Named references of HTML 4.01 (without shy, zwnj, zwj, lrm, rlm; with apos) and numeric
    // ones, decimal "&#65;" or hexadecimal "&#x41;". A numeric reference that names no
    // character (zero, a surrogate, beyond U+10FFFF) gives U+FFFD; characters beyond U+FFFF
    // give surrogate pairs. Unknown and malformed references stay as written.
    static QString stringByReplacingHTMLEntities(const QString& text);
    // Every character with a named reference written as that reference, U+2028 as "<br />",
    // every other unit above 255 as "&#%d;".
    static QString stringByAddingHTMLEntities(const QString& text);
    // Each run of blanks (U+0009 to U+000D, U+0020, U+0085) becomes one space; nothing trimmed.
    static QString stringByNormalizingWhitespace(const QString& text);
    // Whether the first, respectively last, UTF-16 unit is in the set (false for empty text).
    static bool hasPrefixCharacterFromSet(const QString& text, const KXCharacterSet& set);
    static bool hasSuffixCharacterFromSet(const QString& text, const KXCharacterSet& set);
    // strtoul in base 16 of the UTF-8 form, cut to 32 bits; 0 when nothing converts.
    static quint32 integerValueFromHex(const QString& text);
    // True for empty text, else when every byte is a digit or ".".
    static bool isNumeric(const QString& text);
    // The leading number divided by 100; a text without a number reads as 1, giving 0.01.
    static float percentValue(const QString& text);
    // A new random UUID, upper-case, 8-4-4-4-12.
    static QString guid();
};
