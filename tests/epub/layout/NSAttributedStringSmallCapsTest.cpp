/*
 * Checks small capitals made by converting lower case letters to upper case and setting them in a
 * smaller size of the same text's font. The conversion is first called directly with text and
 * attributes, then reached through an HTML element after being installed as its synthesizer. Sizes
 * are read back index by index, so the tests see where the change of font begins and ends. A
 * machine without a matching font skips the size test.
 */
#include "epub/layout/NSAttributedStringSmallCaps.h"
#include "tests/support/TestEnvironment.h"

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXHTMLElement.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

namespace nsattributedstringsmallcapstest {

namespace names = platform::TextAttributeName;

namespace {

std::optional<platform::Font> fontOfSize(double size) {
    KXCoreTextFontDescriptor descriptor;
    descriptor.setPointSize(size);
    const auto font = descriptor.newMatchingFont();
    return font ? std::optional<platform::Font>(*font) : std::nullopt;
}

// Gives 0 where no font is set, so a lost font shows up as a wrong size and not as a null access.
double pointSizeAt(const platform::AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(names::font, index);
    return value && value->font() ? value->font()->pointSize() : 0;
}

} // namespace

// With a 16 point font, "H", the space and "W" stay at 16, while "ello" (1 to 4) and "orld" (7 to
// 10) drop to 11. The colour must survive on both kinds of run.
TEST(NSAttributedStringSmallCaps, LowerCaseRunsBecomeSmallCapitals) {
    const auto font = fontOfSize(16);
    if (!font) {
        ZOZURU_SKIP_WITHOUT_FONT("no font matches on this machine");
    }
    const platform::AttributeMap attributes{{names::font, *font},
                                            {names::foregroundColor, QColor(Qt::red)}};
    const auto result = NSAttributedStringSmallCaps::synthesizedSmallCapsAttributedStringWithText(
        QStringLiteral("Hello World"), attributes);
    EXPECT_EQ(result.string(), QStringLiteral("HELLO WORLD"));
    const struct {
        qsizetype index;
        double size;
    } cases[] = {{0, 16}, {1, 11}, {4, 11}, {5, 16}, {6, 16}, {7, 11}, {10, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(pointSizeAt(result, c.index), c.size);
        EXPECT_EQ(*result.attribute(names::foregroundColor, c.index)->color(), QColor(Qt::red));
    }
    // The four letters of "ello" form one run starting at 1, rather than a run per letter.
    platform::TextRange run;
    result.attribute(names::font, 1, &run);
    EXPECT_EQ(run, (platform::TextRange{1, 4}));
}

// Capitals, digits, spaces and Chinese characters need no conversion, so the text stays in a
// single run. The attributes hold no font here, which must not matter, and empty text gives an
// empty result.
TEST(NSAttributedStringSmallCaps, TextWithoutLowerCaseIsUnchanged) {
    const platform::AttributeMap attributes{{names::foregroundColor, QColor(Qt::blue)}};
    const auto result = NSAttributedStringSmallCaps::synthesizedSmallCapsAttributedStringWithText(
        QStringLiteral("ABC 123 中文"), attributes);
    EXPECT_EQ(result.string(), QStringLiteral("ABC 123 中文"));
    EXPECT_EQ(result.runCount(), 1);
    EXPECT_TRUE(NSAttributedStringSmallCaps::synthesizedSmallCapsAttributedStringWithText(
                    QString(), attributes)
                    .isEmpty());
}

TEST(NSAttributedStringSmallCaps, InstalledForTheElement) {
    // Installing is repeated on purpose: a second call must leave the element's conversion working
    // just as after the first.
    NSAttributedStringSmallCaps::installAsElementSynthesizer();
    NSAttributedStringSmallCaps::installAsElementSynthesizer();
    auto element = std::make_shared<KXHTMLElement>();
    element->setTagName(QStringLiteral("span"));
    element->setTextScale(1);
    KXCoreTextFontDescriptor descriptor;
    descriptor.setPointSize(20);
    element->setFontDescriptor(descriptor);
    element->applyStyleDictionary({{QStringLiteral("font-variant"), QStringLiteral("small-caps")}},
                                  false);
    element->setText(QStringLiteral("Ab"));
    const auto text = element->attributedString();
    // A font with small capitals of its own does not need the synthesizer, so the text need not
    // turn into "AB" and the check below would not apply.
    std::optional<KXCoreTextFontDescriptor> used = element->fontDescriptor();
    if (used && used->supportsNativeSmallCaps()) {
        GTEST_SKIP() << "the matched font has small capitals of its own";
    }
    EXPECT_EQ(text.string(), QStringLiteral("AB"));
}

} // namespace nsattributedstringsmallcapstest
