/*
 * Checks the parsing of HTML colour values into colours and the writing of colours back as six
 * lower-case hex digits. Both directions can yield no value, so results are tested before they are
 * dereferenced or are compared as optionals.
 */
#include "epub/layout/UIColorHTML.h"

#include <gtest/gtest.h>

namespace uicolorhtmltest {

namespace {

// Keeps two failures apart in the table: "none" means the value did not parse, "?" means it parsed
// but the colour could not be written as hex.
QString hexOf(const QString& value) {
    const auto color = UIColorHTML::colorWithHTMLName(value);
    return color ? UIColorHTML::htmlHexString(*color).value_or(QStringLiteral("?"))
                 : QStringLiteral("none");
}

TEST(UIColorHTML, ReadsValuesByNameHexAndFunction) {
    // Short hex doubles its digits, so #f80 is ff8800. Pairs that are not hex count as 0, while a
    // wrong number of digits gives no colour. In rgb() the percent sign has no effect, so 100% is
    // 100, or 64 in hex, and 300 and -5 are clamped to 255 and 0. Names ignore case.
    const struct {
        QString value;
        QString hex; // "none" for no colour
        double alpha;
    } cases[] = {
        {QStringLiteral("#FFF"), QStringLiteral("ffffff"), 1},
        {QStringLiteral("#fff"), QStringLiteral("ffffff"), 1},
        {QStringLiteral("#ffffff"), QStringLiteral("ffffff"), 1},
        {QStringLiteral("#f80"), QStringLiteral("ff8800"), 1},
        {QStringLiteral("#ff"), QStringLiteral("none"), 0},
        {QStringLiteral("#fffffff"), QStringLiteral("none"), 0},
        {QStringLiteral("#zz0000"), QStringLiteral("000000"), 1},
        {QStringLiteral("rgb(255, 0, 0)"), QStringLiteral("ff0000"), 1},
        {QStringLiteral("rgba(0,0,0,0.5)"), QStringLiteral("000000"), 0.5},
        {QStringLiteral("rgb(1,2)"), QStringLiteral("none"), 0},
        {QStringLiteral("rgba(255,0,0)"), QStringLiteral("none"), 0},
        {QStringLiteral("rgb(100%,0,0)"), QStringLiteral("640000"), 1},
        {QStringLiteral("rgb(300,-5,0)"), QStringLiteral("ff0000"), 1},
        {QStringLiteral("Red"), QStringLiteral("ff0000"), 1},
        {QStringLiteral("RED"), QStringLiteral("ff0000"), 1},
        {QStringLiteral("grey"), QStringLiteral("808080"), 1},
        {QStringLiteral("gray"), QStringLiteral("808080"), 1},
        {QStringLiteral("lightslategrey"), QStringLiteral("778899"), 1},
        {QStringLiteral("mediumpurple"), QStringLiteral("9370d8"), 1},
        {QStringLiteral("palevioletred"), QStringLiteral("d87093"), 1},
        {QStringLiteral("transparent"), QStringLiteral("none"), 0},
        {QStringLiteral("currentColor"), QStringLiteral("none"), 0},
        {QString(), QStringLiteral("none"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(hexOf(c.value), c.hex);
        // Rows expecting "none" skip this check, so their alpha of 0 is a filler.
        if (const auto color = UIColorHTML::colorWithHTMLName(c.value)) {
            EXPECT_NEAR(UIColorHTML::alphaComponent(*color), c.alpha, 1e-4);
        }
    }
}

TEST(UIColorHTML, HexStringRoundTrip) {
    for (const QString& hex : {QStringLiteral("0080ff"), QStringLiteral("010203"),
                               QStringLiteral("fefdfc"), QStringLiteral("7f8081")}) {
        const auto color = UIColorHTML::colorWithHexString(hex);
        ASSERT_TRUE(color);
        EXPECT_EQ(UIColorHTML::htmlHexString(*color), hex);
    }
    EXPECT_EQ(
        UIColorHTML::htmlHexString(*UIColorHTML::colorWithHexString(QStringLiteral("0080FF"))),
        QStringLiteral("0080ff"));
}

TEST(UIColorHTML, HexStringOfOtherColours) {
    // Half of 255 is 127.5, and the expected 7f is 127: the component is cut down, not rounded up
    // to 80.
    EXPECT_EQ(UIColorHTML::htmlHexString(QColor::fromRgbF(0.5f, 0.5f, 0.5f)),
              QStringLiteral("7f7f7f"));
    EXPECT_EQ(UIColorHTML::htmlHexString(QColor::fromHsv(0, 255, 255)), QStringLiteral("ff0000"));
    // An invalid colour and a CMYK colour have no hex form, unlike the HSV one above, which is
    // converted.
    EXPECT_FALSE(UIColorHTML::htmlHexString(QColor()));
    EXPECT_FALSE(UIColorHTML::htmlHexString(QColor::fromCmyk(0, 0, 0, 255)));
}

} // namespace

} // namespace uicolorhtmltest
