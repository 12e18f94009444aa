/*
 * Reads text attributes back through the typed accessors, from an empty map, from the engine's own
 * keys, and from a stored paragraph style and font. The maps are built by hand, so an accessor is
 * tested against the key and value type it has to understand. Bold and italic have no key here:
 * they are worked out from the font.
 */
#include "epub/layout/NSDictionaryKXCoreText.h"
#include "tests/support/TestEnvironment.h"

#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

namespace nsdictionarykxcoretexttest {

namespace names = platform::TextAttributeName;

// A missing key is never an error. The foreground falls back to black, while the background,
// paragraph style and font descriptor come back empty, so a caller has to test those before use.
TEST(NSDictionaryKXCoreText, EmptyAttributesAnswerDefaults) {
    const platform::AttributeMap none;
    EXPECT_FALSE(NSDictionaryKXCoreText::isBold(none));
    EXPECT_FALSE(NSDictionaryKXCoreText::isItalic(none));
    EXPECT_FALSE(NSDictionaryKXCoreText::isUnderline(none));
    EXPECT_FALSE(NSDictionaryKXCoreText::isStrikethrough(none));
    EXPECT_EQ(NSDictionaryKXCoreText::headerLevel(none), 0);
    EXPECT_FALSE(NSDictionaryKXCoreText::hasAttachment(none));
    EXPECT_FALSE(NSDictionaryKXCoreText::paragraphStyle(none));
    EXPECT_FALSE(NSDictionaryKXCoreText::fontDescriptor(none));
    EXPECT_EQ(NSDictionaryKXCoreText::foregroundColor(none), QColor(Qt::black));
    EXPECT_FALSE(NSDictionaryKXCoreText::backgroundColor(none));
}

TEST(NSDictionaryKXCoreText, ReadsTheEngineKeys) {
    // The underline is stored as a number and the strike-out as a bool, so the two accessors must
    // cope with different value types.
    platform::AttributeMap attributes{
        {KXHTMLElement::kUnderlineKey, 1},
        {KXHTMLElement::kStrikeOutKey, true},
        {KXHTMLElement::kHeaderLevelKey, 3},
        {KXHTMLElement::kBackgroundColorKey, QColor(Qt::yellow)},
        {names::foregroundColor, QColor(Qt::red)},
        {names::attachment, std::make_shared<KXTextAttachment>()},
    };
    EXPECT_TRUE(NSDictionaryKXCoreText::isUnderline(attributes));
    EXPECT_TRUE(NSDictionaryKXCoreText::isStrikethrough(attributes));
    EXPECT_EQ(NSDictionaryKXCoreText::headerLevel(attributes), 3);
    EXPECT_EQ(NSDictionaryKXCoreText::backgroundColor(attributes), QColor(Qt::yellow));
    EXPECT_EQ(NSDictionaryKXCoreText::foregroundColor(attributes), QColor(Qt::red));
    EXPECT_TRUE(NSDictionaryKXCoreText::hasAttachment(attributes));

    // The keys stay in the map with zero and false, which shows that the value decides and not the
    // mere presence of the key.
    attributes[KXHTMLElement::kUnderlineKey] = 0;
    attributes[KXHTMLElement::kStrikeOutKey] = false;
    EXPECT_FALSE(NSDictionaryKXCoreText::isUnderline(attributes));
    EXPECT_FALSE(NSDictionaryKXCoreText::isStrikethrough(attributes));
}

TEST(NSDictionaryKXCoreText, ParagraphStyleIsAnEditableCopy) {
    platform::ParagraphStyle style;
    style.alignment = platform::ParagraphAlignment::Center;
    style.headIndent = 7;
    const platform::AttributeMap attributes{{names::paragraphStyle, style}};
    const auto read = NSDictionaryKXCoreText::paragraphStyle(attributes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->alignment(), platform::ParagraphAlignment::Center);
    EXPECT_DOUBLE_EQ(read->headIndent(), 7);
    // Changing the returned style must not reach the map, whose values may serve other text. A
    // second read therefore still gives the indent of 7, not 99.
    read->setHeadIndent(99);
    EXPECT_DOUBLE_EQ(NSDictionaryKXCoreText::paragraphStyle(attributes)->headIndent(), 7);
}

TEST(NSDictionaryKXCoreText, FontTraitsComeFromTheFont) {
    KXCoreTextFontDescriptor descriptor;
    descriptor.setPointSize(14);
    descriptor.setBoldTrait(true);
    const auto font = descriptor.newMatchingFont();
    // Matching depends on the installed fonts and may find none, so the test has to leave here
    // before the result is dereferenced below.
    if (!font) {
        ZOZURU_SKIP_WITHOUT_FONT("no font matches on this machine");
    }
    const platform::AttributeMap attributes{{names::font, *font}};
    const auto read = NSDictionaryKXCoreText::fontDescriptor(attributes);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->pointSize(), 14);
    // Compared with the trait of the font actually matched, not with the bold that was requested,
    // because a machine without a bold face may answer with a regular one.
    EXPECT_EQ(NSDictionaryKXCoreText::isBold(attributes), read->boldTrait());
    EXPECT_FALSE(NSDictionaryKXCoreText::isItalic(attributes));
}

} // namespace nsdictionarykxcoretexttest
