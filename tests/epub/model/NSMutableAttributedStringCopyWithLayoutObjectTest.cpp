// Copies of styled text with fresh text blocks, shared as the source shares them.

#include "src/epub/NSMutableAttributedStringCopyWithLayoutObject.h"

#include "src/epub/layout/KXHTMLElement.h"
#include "src/epub/layout/KXTextBlock.h"

#include <gtest/gtest.h>

namespace nsmutableattributedstringcopywithlayoutobjecttest {

using platform::AttributedString;
using platform::AttributeValue;

namespace {

// Checks that copying a styled text gives it new block objects while keeping the pattern in which
// the runs share them. One test builds three neighbouring runs whose lists have the outer block in
// common, copies the text and reads the lists back through blocksAt, which returns an empty list
// where the attribute is absent or holds no objects. It then changes a block of the copy to show
// that the source does not follow.
std::vector<std::shared_ptr<KXTextBlock>> blocksAt(const AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(KXHTMLElement::kTextBlocksKey, index);
    if (!value || !value->objects()) {
        return {};
    }
    return platform::sharedObjectsOf<KXTextBlock>(*value->objects());
}

} // namespace

TEST(NSMutableAttributedStringCopyWithLayoutObject, CopiesBlocksAndKeepsTheirSharing) {
    const auto outer = std::make_shared<KXTextBlock>();
    outer->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(8);
    const auto inner = std::make_shared<KXTextBlock>();
    AttributedString text(QStringLiteral("aaa\nbbb\nccc\nplain"));
    // Runs: [outer] over a, [outer, inner] over b, [outer] again over c, none over "plain".
    text.addAttribute(KXHTMLElement::kTextBlocksKey,
                      AttributeValue(platform::makeSharedObjectList<KXTextBlock>({outer})), {0, 4});
    text.addAttribute(KXHTMLElement::kTextBlocksKey,
                      AttributeValue(platform::makeSharedObjectList<KXTextBlock>({outer, inner})),
                      {4, 4});
    text.addAttribute(KXHTMLElement::kTextBlocksKey,
                      AttributeValue(platform::makeSharedObjectList<KXTextBlock>({outer})), {8, 4});
    text.addAttribute(KXHTMLElement::kUnderlineKey, AttributeValue(true), {1, 1});

    const AttributedString copy =
        NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(text);
    EXPECT_EQ(copy.string(), text.string());
    const auto first = blocksAt(copy, 0);
    const auto second = blocksAt(copy, 4);
    const auto third = blocksAt(copy, 8);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(third.size(), 1u);
    // These compare pointers, so a copy that kept the source's objects would fail here although
    // its margins match.
    EXPECT_NE(first[0], outer);
    EXPECT_NE(second[1], inner);
    // A copy made run by run would put a different outer block in each list and fail the next two
    // checks.
    EXPECT_EQ(second[0], first[0]);
    EXPECT_EQ(third[0], first[0]);
    EXPECT_EQ(first[0]->margins()[KXTextBlock::MarginTop].value(), 8);
    // The block runs end at 12, so index 13, the l of "plain", has no list.
    EXPECT_TRUE(blocksAt(copy, 13).empty());
    EXPECT_TRUE(copy.attribute(KXHTMLElement::kUnderlineKey, 1));

    // Changing the copy leaves the source alone.
    first[0]->margin(KXTextBlock::MarginTop).setValue(0);
    EXPECT_EQ(outer->margins()[KXTextBlock::MarginTop].value(), 8);
    EXPECT_EQ(blocksAt(text, 0).front(), outer);

    const AttributedString empty =
        NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(AttributedString());
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace nsmutableattributedstringcopywithlayoutobjecttest
