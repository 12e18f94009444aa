/*
 * Checks how a "font" declaration is replaced, in place, by its separate properties in a map of
 * declarations. The table test runs each value through expand and compares the whole result as one
 * line of text. The last test takes the same path through the stylesheet parser, where a later
 * rule has to override an earlier one.
 */
#include "epub/layout/KXCSSFontShorthand.h"

#include "epub/layout/KXCSSStylesheet.h"

#include <gtest/gtest.h>

namespace kxcssfontshorthandtest {

namespace {

// The longhands as "key=value" pairs joined by "; ", sorted by key.
std::string longhands(const QVariantMap& declarations) {
    QStringList pairs;
    // QVariantMap iterates in ascending key order, so the text is the same on every run without
    // sorting.
    for (auto it = declarations.constBegin(); it != declarations.constEnd(); ++it) {
        pairs.append(it.key() + QLatin1Char('=') + it.value().toString());
    }
    return pairs.join(QStringLiteral("; ")).toStdString();
}

TEST(KXCSSFontShorthand, ExpandsIntoLonghandsWithNormalDefaults) {
    // Style, variant and weight are always filled in when the value is accepted, while line-height
    // appears only after a slash. "Oblique Normal condensed Large / 2em Arial" shows that keywords
    // are lowered in case, the family name is not, and "condensed" is allowed but produces no
    // property.
    const struct {
        const char* value;
        const char* expected; // empty: the declaration is dropped
    } cases[] = {
        {"170% sans-serif", "font-family=sans-serif; font-size=170%; font-style=normal; "
                            "font-variant=normal; font-weight=normal"},
        {"bold 100% sans-serif", "font-family=sans-serif; font-size=100%; font-style=normal; "
                                 "font-variant=normal; font-weight=bold"},
        {"italic small-caps 600 12px/1.5 'Old Standard', Georgia, serif",
         "font-family='Old Standard', Georgia, serif; font-size=12px; font-style=italic; "
         "font-variant=small-caps; font-weight=600; line-height=1.5"},
        {"Oblique Normal condensed Large / 2em Arial",
         "font-family=Arial; font-size=large; font-style=oblique; font-variant=normal; "
         "font-weight=normal; line-height=2em"},
        {".8em serif", "font-family=serif; font-size=.8em; font-style=normal; "
                       "font-variant=normal; font-weight=normal"},
        // A weight number is no size: the size follows it.
        {"700 1em serif", "font-family=serif; font-size=1em; font-style=normal; "
                          "font-variant=normal; font-weight=700"},
        // No family, no size, a system font, or a word that is no font word: dropped.
        {"12px", ""},
        {"bold serif", ""},
        {"caption", ""},
        {"inherit", ""},
        {"12px/ serif", ""},
        {"heavy 12px serif", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The unrelated colour shows that expanding leaves other declarations alone, even when the
        // font value is dropped.
        QVariantMap declarations{{QStringLiteral("font"), QString::fromUtf8(c.value)},
                                 {QStringLiteral("color"), QStringLiteral("red")}};
        KXCSSFontShorthand::expand(declarations);
        // Taking the colour out leaves only what came from the font value. An empty expected text
        // thus also proves that the "font" key itself is gone.
        EXPECT_EQ(declarations.take(QStringLiteral("color")).toString(), QStringLiteral("red"));
        EXPECT_EQ(longhands(declarations), c.expected);
    }
}

TEST(KXCSSFontShorthand, ALonghandBesideItInTheSameBlockIsKept) {
    QVariantMap declarations{{QStringLiteral("font"), QStringLiteral("bold 2em serif")},
                             {QStringLiteral("font-weight"), QStringLiteral("normal")}};
    // The map keeps no order of declarations, so expand lets a separate property that is already
    // present win over the shorthand.
    KXCSSFontShorthand::expand(declarations);
    EXPECT_EQ(declarations.value(QStringLiteral("font-weight")).toString(),
              QStringLiteral("normal"));
    EXPECT_EQ(declarations.value(QStringLiteral("font-size")).toString(), QStringLiteral("2em"));
    // Without a shorthand nothing changes.
    QVariantMap plain{{QStringLiteral("font-weight"), QStringLiteral("bold")}};
    KXCSSFontShorthand::expand(plain);
    EXPECT_EQ(longhands(plain), "font-weight=bold");
}

TEST(KXCSSFontShorthand, ALaterShorthandPutsTheHeadingsWeightBackToNormal) {
    // The built-in sheet makes headings bold; a book's "h1 { font: 170% sans-serif }" after it
    // sets them in the regular weight, and its family list keeps its commas.
    KXCSSStylesheet sheet(QStringLiteral("h1 { font-weight: bold; font-style: italic }"));
    // The block has to be expanded before it is merged with the rules already held. Expanding
    // after the merge would find the earlier bold already present and keep it.
    sheet.parseStyleBlock(QStringLiteral("h1 { font: 170% Arial, sans-serif; color: #005A9C }"));
    const QVariantMap h1 = sheet.styles()[QStringLiteral("h1")];
    EXPECT_EQ(h1.value(QStringLiteral("font-weight")).toString(), QStringLiteral("normal"));
    EXPECT_EQ(h1.value(QStringLiteral("font-style")).toString(), QStringLiteral("normal"));
    EXPECT_EQ(h1.value(QStringLiteral("font-size")).toString(), QStringLiteral("170%"));
    EXPECT_EQ(h1.value(QStringLiteral("font-family")).toString(),
              QStringLiteral("Arial, sans-serif"));
    EXPECT_FALSE(h1.contains(QStringLiteral("font")));
}

} // namespace

} // namespace kxcssfontshorthandtest
