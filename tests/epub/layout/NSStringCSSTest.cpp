/*
 * Covers the CSS helpers that work on whole strings: splitting a declaration block, measuring
 * lengths, reading shadow lists, decoding content escapes and removing comments. Lengths in px
 * depend on the device, so tests that measure them first pin a device profile. Shadow offsets and
 * blurs go through the same px divisor. Malformed input mostly gives a shorter, empty or unchanged
 * result, and the tables fix which of these it is.
 */
#include "epub/layout/NSStringCSS.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QSizeF>

#include <gtest/gtest.h>

namespace nsstringcsstest {

namespace {

TEST(NSStringCSS, DeclarationBlocks) {
    // Reading stops at the first declaration that cannot be read, and what came before is kept:
    // the empty one in "a:b;;c:d" hides c, and "*zoom" hides margin. Property names keep their
    // case, so "Color" and "color" are two keys, while a repeated name takes its last value. The
    // "!important" mark is cut off in either case and with a blank inside, but the quoted word
    // "important" is left alone.
    const struct {
        QString block;
        QVariantMap styles;
    } cases[] = {
        {QStringLiteral("color: red; font-size: 12px"),
         {{QStringLiteral("color"), QStringLiteral("red")},
          {QStringLiteral("font-size"), QStringLiteral("12px")}}},
        {QStringLiteral("a:b;;c:d"), {{QStringLiteral("a"), QStringLiteral("b")}}},
        {QStringLiteral("content:\"\"; color: red"),
         {{QStringLiteral("content"), QString()},
          {QStringLiteral("color"), QStringLiteral("red")}}},
        {QStringLiteral("font-family: 'Times New Roman'"),
         {{QStringLiteral("font-family"), QStringLiteral("Times New Roman")}}},
        {QStringLiteral("color: red; *zoom: 1; margin: 0"),
         {{QStringLiteral("color"), QStringLiteral("red")}}},
        {QStringLiteral("Color: red; color: blue; color: green"),
         {{QStringLiteral("Color"), QStringLiteral("red")},
          {QStringLiteral("color"), QStringLiteral("green")}}},
        {QStringLiteral("text-align: right !important; font-size: 1.1em ! IMPORTANT"),
         {{QStringLiteral("text-align"), QStringLiteral("right")},
          {QStringLiteral("font-size"), QStringLiteral("1.1em")}}},
        {QStringLiteral("content: \"important\""),
         {{QStringLiteral("content"), QStringLiteral("important")}}},
        {QStringLiteral("  "), {}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block.toStdString());
        EXPECT_EQ(NSStringCSS::dictionaryOfCSSStyles(c.block), c.styles);
    }
}

TEST(NSStringCSS, LengthValues) {
    // A length is an unsigned number, possibly a blank, and then em, pt or px in small letters.
    // Text after a blank is ignored, but the unit must match whole, so "3emx" fails. A bare number
    // and a percentage are not lengths here.
    const struct {
        const char* value;
        bool isLength;
    } cases[] = {
        {"12px solid", true}, {"0.5 em", true}, {"1.5pt", true},  {"em", false},   {"-3px", false},
        {"100%", false},      {"12", false},    {"1.5ex", false}, {"12PX", false}, {"3emx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NSStringCSS::isCSSLengthValue(QString::fromUtf8(c.value)), c.isLength);
    }
}

TEST(NSStringCSS, LengthsInPointsOnAPhone) {
    // Fixes the px divisor at 1.33 whatever machine runs the test. The object is named so that it
    // lives until the test ends.
    const platform::DeviceProfile::Override phone(QStringLiteral("phone"));
    // em and % are taken from the text size: 1.5em of 16 is 24. pt is multiplied by the text
    // scale, and px is multiplied by it and then divided by 1.33, so 7px at scale 1.33 stays 7.
    // "12PX" has no known unit and counts as a bare number, which is not scaled. A leading blank
    // gives 0, and in "1-2" the digits join and the minus applies to them all, giving -12.
    const struct {
        const char* value;
        double textSize;
        double textScale;
        double points;
    } cases[] = {
        {"1.5em", 16, 1, 24}, {"10pt", 16, 1.2, 12}, {"13.3px", 16, 1, 10}, {"50%", 20, 1, 10},
        {"12", 16, 3, 12},    {"12PX", 16, 2, 12},   {" 12px", 16, 1, 0},   {"-0.5em", 10, 1, -5},
        {"2 em", 10, 1, 20},  {"", 10, 1, 0},        {"1-2", 10, 1, -12},   {"7px", 10, 1.33, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(
                        QString::fromUtf8(c.value), c.textSize, c.textScale),
                    c.points, 1e-9);
    }
    EXPECT_DOUBLE_EQ(NSStringCSS::pixelDivisor(), 1.33);
}

TEST(NSStringCSS, PixelLengthsOnAPad) {
    // The same 13.3px that made 10 points on the phone makes about 7.82 here, because the divisor
    // is 1.7.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    EXPECT_DOUBLE_EQ(NSStringCSS::pixelDivisor(), 1.7);
    EXPECT_NEAR(NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(
                    QStringLiteral("13.3px"), 16, 1),
                13.3 / 1.7, 1e-9);
}

TEST(NSStringCSS, LengthsAgainstAParent) {
    // Only a percentage looks at the parent: 50% of 300 is 150, while "12em" gives its bare number
    // whatever the parent measures.
    EXPECT_DOUBLE_EQ(
        NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(QStringLiteral("50%"), 300), 150);
    EXPECT_DOUBLE_EQ(
        NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(QStringLiteral("12em"), 300), 12);
    EXPECT_DOUBLE_EQ(
        NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(QStringLiteral("-10 %"), 50), -5);
    // Unlike the reader that works from the text size, this one accepts a leading blank. It drops
    // the unit without converting.
    EXPECT_DOUBLE_EQ(NSStringCSS::CSSpixelSize(QStringLiteral(" 1.5em")), 1.5);
    EXPECT_DOUBLE_EQ(NSStringCSS::CSSpixelSize(QStringLiteral("abc")), 0);
    // The number passes through a float on its way, so the result is the double nearest to 0.1f
    // and not 0.1 itself.
    EXPECT_DOUBLE_EQ(NSStringCSS::CSSpixelSize(QStringLiteral("0.1px")), double(0.1f));
}

TEST(NSStringCSS, ShadowLists) {
    const platform::DeviceProfile::Override phone(QStringLiteral("phone"));
    const QColor current(Qt::blue);
    // Offsets are converted like other px lengths, here 2 / 1.33, about 1.5. A blur that is not
    // given is 0.
    QVariantList shadows = NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(
        QStringLiteral("2px 2px #000"), 16, current);
    ASSERT_EQ(shadows.size(), 1);
    QVariantMap shadow = shadows[0].toMap();
    EXPECT_NEAR(shadow[NSStringCSS::kShadowOffsetKey].toSizeF().width(), 2 / 1.33, 1e-9);
    EXPECT_NEAR(shadow[NSStringCSS::kShadowOffsetKey].toSizeF().height(), 2 / 1.33, 1e-9);
    EXPECT_FLOAT_EQ(shadow[NSStringCSS::kShadowBlurKey].toFloat(), 0);
    EXPECT_EQ(shadow[NSStringCSS::kShadowColorKey].value<QColor>(), QColor(Qt::black));

    // The colour may stand before the lengths. The second shadow names none and takes the colour
    // passed in.
    shadows = NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(
        QStringLiteral("#000 1px 1px, 2px 2px 3px"), 16, current);
    ASSERT_EQ(shadows.size(), 2);
    EXPECT_EQ(shadows[0].toMap()[NSStringCSS::kShadowColorKey].value<QColor>(), QColor(Qt::black));
    EXPECT_FLOAT_EQ(shadows[0].toMap()[NSStringCSS::kShadowBlurKey].toFloat(), 0);
    EXPECT_EQ(shadows[1].toMap()[NSStringCSS::kShadowColorKey].value<QColor>(), current);
    // The blur is kept as a float, hence a wider tolerance than for the offsets.
    EXPECT_NEAR(shadows[1].toMap()[NSStringCSS::kShadowBlurKey].toFloat(), 3 / 1.33, 1e-6);

    // Named colours are not colour tokens: the shadow takes the current colour.
    shadows = NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(QStringLiteral("1px 1px 2px red"),
                                                                16, current);
    ASSERT_EQ(shadows.size(), 1);
    EXPECT_EQ(shadows[0].toMap()[NSStringCSS::kShadowColorKey].value<QColor>(), current);

    // The commas inside rgba() must not split the list, so this is one shadow. 1em at a text size
    // of 10 gives a width of 10.
    shadows = NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(
        QStringLiteral("1em 0 rgba(255,0,0,0.5)"), 10, current);
    ASSERT_EQ(shadows.size(), 1);
    EXPECT_DOUBLE_EQ(shadows[0].toMap()[NSStringCSS::kShadowOffsetKey].toSizeF().width(), 10);
    EXPECT_NEAR(shadows[0].toMap()[NSStringCSS::kShadowColorKey].value<QColor>().alphaF(), 0.5,
                1e-3);

    // A shadow needs both offsets, so a single length yields no entry.
    EXPECT_TRUE(
        NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(QStringLiteral("1px"), 10, current)
            .isEmpty());
    EXPECT_TRUE(
        NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(QString(), 10, current).isEmpty());
}

TEST(NSStringCSS, ContentEscapes) {
    // An escape takes at most four hex digits, so "\00410" is U+0041 followed by a plain 0. A
    // blank after the digits is kept as text: "\41 B" gives "A B". An escaped backslash becomes
    // one backslash, but an escaped quote keeps its backslash, as does one at the very end.
    const struct {
        QString value;
        QString decoded;
    } cases[] = {
        {QStringLiteral("\\201C"), QStringLiteral("\u201C")},
        {QStringLiteral("\\2022 x"), QStringLiteral("\u2022 x")},
        {QStringLiteral("\\\""), QStringLiteral("\\\"")},
        {QStringLiteral("\\\\"), QStringLiteral("\\")},
        {QStringLiteral("a\\41"), QStringLiteral("aA")},
        {QStringLiteral("\\41 B"), QStringLiteral("A B")},
        {QStringLiteral("\\41\\42"), QStringLiteral("AB")},
        {QStringLiteral("\\00410"), QStringLiteral("A0")},
        {QStringLiteral("no escapes"), QStringLiteral("no escapes")},
        // Nothing that is no character comes out: NUL and surrogates become U+FFFD.
        {QStringLiteral("\\0"), QStringLiteral("\uFFFD")},
        {QStringLiteral("\\D800x"), QStringLiteral("\uFFFDx")},
        {QStringLiteral("end\\"), QStringLiteral("end\\")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(NSStringCSS::stringByDecodingCSSContentAttribute(c.value), c.decoded);
    }
}

TEST(NSStringCSS, CommentsRemoved) {
    const struct {
        QString css;
        QString trimmed;
    } cases[] = {
        {QStringLiteral("p{a:b}/* one */q{c:d}/* two\n lines */"), QStringLiteral("p{a:b}q{c:d}")},
        {QStringLiteral("<!-- p{} -->p{x:y}"), QStringLiteral("p{x:y}")},
        {QStringLiteral("p{}/* unterminated"), QStringLiteral("p{}/* unterminated")},
        {QStringLiteral("a/**/b/**/c"), QStringLiteral("abc")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringCSS::stringByTrimmingAnnotation(c.css), c.trimmed);
    }
    // The pattern ignores case, so both X and x are removed.
    EXPECT_EQ(NSStringCSS::stringByTrimmingStringThatMatchesPattern(QStringLiteral("aXbxc"),
                                                                    QStringLiteral("x")),
              QStringLiteral("abc"));
    // A lone parenthesis is no valid regular expression, and the text then comes back unchanged.
    EXPECT_EQ(NSStringCSS::stringByTrimmingStringThatMatchesPattern(QStringLiteral("a(b"),
                                                                    QStringLiteral("(")),
              QStringLiteral("a(b"));
}

} // namespace

} // namespace nsstringcsstest
