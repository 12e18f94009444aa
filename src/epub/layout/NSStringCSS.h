#pragma once
// Text-level CSS reading (the text extension CSS): declaration blocks into style dictionaries,
// lengths into points, text-shadow lists into shadow records, content escapes, and comments
// stripped from style sheets. Stateless; safe from any thread.

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

class NSStringCSS {
public:
    // Keys of a shadow record: "Offset" (QSizeF, points), "Blur" (float, points), "Color".
    static const QString kShadowOffsetKey;
    static const QString kShadowBlurKey;
    static const QString kShadowColorKey;

    // Property name (case kept) to trimmed value text; reading stops at the first declaration
    // that does not scan, keeping what came before.
    static QVariantMap dictionaryOfCSSStyles(const QString& block);
    // A number followed by "em", "px" or "pt" (lower case; white space may stand between).
    static bool isCSSLengthValue(const QString& value);
    // The length in points: "%" of the text size, em times the text size, pt times the scale,
    // px times the scale over 1.33 (1.7 on a pad); a bare number unchanged.
    static double pixelSizeOfCSSMeasureRelativeToCurrentTextSize(const QString& value,
                                                                 double textSize, double textScale);
    // A number, or a percentage of `parentSize`.
    static double pixelSizeOfCSSMeasureRelativeToParentSize(const QString& value,
                                                            double parentSize);
    // The leading floating-point number, in single precision; the unit ignored.
    static double CSSpixelSize(const QString& value);
    // text-shadow into shadow records, first shadow first; a shadow without a colour token
    // takes `currentColor`.
    static QVariantList arrayOfCSSShadowsWithCurrentTextSize(const QString& value, double textSize,
                                                             const QColor& currentColor);
    // Backslash escapes of a content value: up to four hex digits name a character (one that
    // is no character gives U+FFFD), "\\" gives a backslash, any other escaped unit stays with
    // its backslash.
    static QString stringByDecodingCSSContentAttribute(const QString& value);
    // HTML comments and /* */ comments removed (shortest matches; unterminated ones stay).
    static QString stringByTrimmingAnnotation(const QString& css);
    // Every match of an ICU-style, case-insensitive pattern removed.
    static QString stringByTrimmingStringThatMatchesPattern(const QString& text,
                                                            const QString& pattern);
    // The px divisor: 1.7 on a pad, 1.33 elsewhere.
    static double pixelDivisor();
};
