/*
 * Checks how a block turns its style into a box. caculateBox resolves width and margins against an
 * available width and keeps the result until it is asked to start over; resetOrigin places the
 * block; addSubFrame then lets lines widen and lengthen it. Other tests cover the state around
 * this: what a new block holds, what resetBoxFrame clears, how the wrap origin moves and what a
 * copy takes along. Expected values are mostly written as sums, so the share of each margin,
 * padding and border can be followed.
 */
#include "epub/layout/KXTextBlock.h"

#include <gtest/gtest.h>

namespace kxtextblocktest {

namespace {

// Filled by position in the cases, so the order of the fields matters. An empty minWidth means the
// block has no least width.
struct BlockSetup {
    KXSizeInfo width;
    KXSizeInfo left;
    KXSizeInfo right;
    bool floating;
    std::optional<KXSizeInfo> minWidth;
};

std::shared_ptr<KXTextBlock> makeBlock(const BlockSetup& setup) {
    auto block = std::make_shared<KXTextBlock>();
    block->setWidthInfo(setup.width);
    // margin() hands out a reference into the block, which is why it can be assigned to; margins()
    // is used for reading.
    block->margin(KXTextBlock::MarginLeft) = setup.left;
    block->margin(KXTextBlock::MarginRight) = setup.right;
    block->setFloatStyle(setup.floating ? KXTextBlock::FloatLeft : KXTextBlock::FloatNone);
    block->setMinWidthInfo(setup.minWidth);
    return block;
}

} // namespace

// A percentage is kept as a fraction, so 0.5 is written as 50.00%. Both forms show two decimals,
// and a size made without arguments is automatic with the value 0.
TEST(KXSizeInfo, DescribesItself) {
    EXPECT_EQ(KXSizeInfo().description(), QStringLiteral("0.00px isAuto"));
    EXPECT_EQ(KXSizeInfo::percent(0.5).description(), QStringLiteral("50.00%"));
    EXPECT_EQ(KXSizeInfo::points(12.345).description(), QStringLiteral("12.35px"));
    const KXSizeInfo fresh;
    EXPECT_TRUE(fresh.isAuto());
    EXPECT_FALSE(fresh.isPercent());
    EXPECT_EQ(fresh.value(), 0);
}

// The origin (-1, -1) marks a block not yet placed, and a calculated width of -1 one not yet
// resolved. contentWidth() reports 0 in that state, so the -1 does not reach its callers.
TEST(KXTextBlock, StartsUnplacedWithFullWidthAndRedBorders) {
    const KXTextBlock block;
    EXPECT_FALSE(block.hasSetOrigin());
    EXPECT_EQ(block.origin(), QPointF(-1, -1));
    EXPECT_EQ(block.widthInfo(), KXSizeInfo(1.0, true, true));
    EXPECT_EQ(block.caculatedContentWidth(), -1);
    EXPECT_EQ(block.contentWidth(), 0);
    for (const QColor& color : block.borderColor()) {
        EXPECT_EQ(color, QColor(Qt::red));
    }
    for (const KXSizeInfo& margin : block.margins()) {
        EXPECT_TRUE(margin.isAuto());
    }
    EXPECT_EQ(block.wrapOriginY(), 0);
    EXPECT_FALSE(block.parentBlock());
}

// Against a width of 300: a left margin of 10% takes 30 and leaves 270; a fixed 200 between
// automatic margins leaves 100, shared as 50 and 50, unless the block floats; a fixed 500 is cut
// to 300 - 10 - 20 = 270; a least width of 80% lifts 100 to 240. A margin of -10% resolves to -30
// but does not widen the content beyond 300.
TEST(KXTextBlock, ResolvesWidthsAgainstTheAvailableWidth) {
    const KXSizeInfo autoSize;
    struct Case {
        const char* name;
        BlockSetup setup;
        double contentWidth;
        double leftMargin;
        double rightMargin;
    };
    const Case cases[] = {
        {"percent width",
         {KXSizeInfo::percent(0.5), KXSizeInfo::points(0), KXSizeInfo::points(0), false, {}},
         150,
         0,
         0},
        {"auto width, percent left margin",
         {KXSizeInfo(0, false, true), KXSizeInfo::percent(0.1), autoSize, false, {}},
         270,
         30,
         0},
        {"fixed width centred",
         {KXSizeInfo::points(200), autoSize, autoSize, false, {}},
         200,
         50,
         50},
        {"fixed width floating keeps margins",
         {KXSizeInfo::points(200), autoSize, autoSize, true, {}},
         200,
         0,
         0},
        {"fixed width too wide",
         {KXSizeInfo::points(500), KXSizeInfo::points(10), KXSizeInfo::points(20), false, {}},
         270,
         10,
         20},
        {"percent min width over fixed width",
         {KXSizeInfo::points(100), KXSizeInfo::points(0), KXSizeInfo::points(0), false,
          KXSizeInfo::percent(0.8)},
         240,
         0,
         0},
        {"negative percent margin counts as 0",
         {KXSizeInfo(0, false, true), KXSizeInfo::percent(-0.1), KXSizeInfo::points(0), false, {}},
         300,
         -30,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a block of its own, because a resolved block ignores further calls of
        // caculateBox.
        auto block = makeBlock(c.setup);
        block->setPadding({0, 0, 0, 0});
        block->caculateBox(300);
        EXPECT_EQ(block->contentWidth(), c.contentWidth);
        // After caculateBox the margins hold points, so a percentage or automatic margin reads
        // here as its resolved value.
        EXPECT_EQ(block->margins()[KXTextBlock::MarginLeft].value(), c.leftMargin);
        EXPECT_EQ(block->margins()[KXTextBlock::MarginRight].value(), c.rightMargin);
    }
}

// The insets run top, left, bottom, right, so only the second and fourth values count for the
// width. The content gets 300 - 20 - 10 - 6 = 264, and the box with its margins fills the 300
// again.
TEST(KXTextBlock, FixedWidthSubtractsPaddingAndBorders) {
    auto block = makeBlock(
        {KXSizeInfo::points(500), KXSizeInfo::points(10), KXSizeInfo::points(10), false, {}});
    block->setPadding({1, 5, 1, 5});
    block->setBorder({2, 3, 2, 3});
    block->caculateBox(300);
    EXPECT_EQ(block->contentWidth(), 300 - 20 - 10 - 6);
    EXPECT_EQ(block->boxWidth(), 300);
}

// An automatic width on a floating block cannot be settled in advance, so caculateBox leaves it
// unresolved. The content is then as wide as its widest line, 80, and as high as both lines
// together, from 20 to 50.
TEST(KXTextBlock, FloatingAutoWidthGrowsWithItsLines) {
    auto block = makeBlock({KXSizeInfo(), KXSizeInfo::points(0), KXSizeInfo::points(0), true, {}});
    // The lines below are given in the same coordinates as this origin, so the block must be
    // placed before they are added.
    block->resetOrigin({10, 20});
    block->caculateBox(300);
    EXPECT_FALSE(block->hasCaculatePercent());
    block->addSubFrame(QRectF(10, 20, 80, 15));
    block->addSubFrame(QRectF(10, 35, 40, 15));
    EXPECT_TRUE(block->hasAnySubFrame());
    EXPECT_EQ(block->contentWidth(), 80);
    EXPECT_EQ(block->remainHeight(), 30);
    EXPECT_EQ(block->boxHeight(), 30);
}

// The second call, with 100, changes nothing and the width stays at half of 300. Clearing the flag
// also drops the stored width, and only then does the 100 count and give 50.
TEST(KXTextBlock, ResolvesOnceUntilAskedAgain) {
    auto block = makeBlock(
        {KXSizeInfo::percent(0.5), KXSizeInfo::points(0), KXSizeInfo::points(0), false, {}});
    block->caculateBox(300);
    block->caculateBox(100);
    EXPECT_EQ(block->contentWidth(), 150);
    block->setHasCaculatePercent(false);
    EXPECT_EQ(block->caculatedContentWidth(), -1);
    block->caculateBox(100);
    EXPECT_EQ(block->contentWidth(), 50);
    block->caculateBox(0);
    EXPECT_EQ(block->contentWidth(), 50);
}

// contentOrigin() includes the margins, giving (25, 30), while contentOriginX() leaves the left
// margin of 7 out and gives 18. The two must not be swapped for each other.
TEST(KXTextBlock, GeometryFollowsMarginsPaddingAndBorders) {
    auto block = makeBlock(
        {KXSizeInfo::points(100), KXSizeInfo::points(7), KXSizeInfo::percent(0.2), false, {}});
    block->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(4);
    block->setPadding({1, 2, 3, 4});
    block->setBorder({5, 6, 7, 8});
    block->resetOrigin({10, 20});
    EXPECT_TRUE(block->hasSetOrigin());
    // The right margin is a percentage and caculateBox has not run, so it has no points yet and
    // counts as 0. An index that names no side, such as 7, gives 0 as well.
    EXPECT_EQ(block->pixelValueOfMargin(KXTextBlock::MarginRight), 0);
    EXPECT_EQ(block->pixelValueOfMargin(7), 0);
    EXPECT_EQ(block->contentOrigin(), QPointF(10 + 7 + 2 + 6, 20 + 4 + 1 + 5));
    EXPECT_EQ(block->contentOriginX(), 10 + 2 + 6);
    block->setRemainHeight(50);
    // Height of the lines plus top and bottom padding and borders: 66, without the top margin of
    // 4.
    EXPECT_EQ(block->contentHeight(), 50 + 1 + 5 + 3 + 7);
    EXPECT_EQ(block->frameOfBlock().topLeft(), QPointF(10, 20));
    EXPECT_EQ(block->widthIn(300), 100);
}

// resetBoxFrame undoes placing, resolving and added lines, so the same block can be laid out
// again, perhaps at another width.
TEST(KXTextBlock, ResetStartsANewLayout) {
    auto block = makeBlock(
        {KXSizeInfo::percent(0.5), KXSizeInfo::points(0), KXSizeInfo::points(0), false, {}});
    block->resetOrigin({0, 0});
    block->caculateBox(300);
    block->addSubFrame(QRectF(0, 0, 100, 10));
    block->resetBoxFrame();
    EXPECT_EQ(block->contentWidth(), 0);
    EXPECT_FALSE(block->hasSetOrigin());
    EXPECT_FALSE(block->hasAnySubFrame());
    EXPECT_FALSE(block->hasCaculatePercent());
    EXPECT_EQ(block->remainHeight(), 0);
    // Differs from a newly made block, whose wrap origin reads 0.
    EXPECT_EQ(block->wrapOriginY(), -1);
}

// The box reaches from 100 to 150. A value above the current one on the page, 110 after 120, is
// ignored, and 400 is held at the bottom edge, 150.
TEST(KXTextBlock, WrapOriginOnlyMovesDownWithinTheBox) {
    KXTextBlock block;
    block.resetOrigin({0, 100});
    block.setRemainHeight(50);
    block.setWrapOriginY(120);
    EXPECT_EQ(block.wrapOriginY(), 120);
    block.setWrapOriginY(110);
    EXPECT_EQ(block.wrapOriginY(), 120);
    block.setWrapOriginY(400);
    EXPECT_EQ(block.wrapOriginY(), 150);
    // Finishing the layout moves the wrap origin back to the top of the block. This happens only
    // when the flag changes: the second call below finds it already set and leaves 130 alone.
    block.setHasFinishedLayout(true);
    EXPECT_EQ(block.wrapOriginY(), 100);
    block.setWrapOriginY(130);
    block.setHasFinishedLayout(true);
    EXPECT_EQ(block.wrapOriginY(), 130);
}

// The block is placed and resolved before it is copied, so the checks show that the copy leaves
// this geometry behind and does not merely find none. The parent is not taken over either; whoever
// copies a block has to attach it again.
TEST(KXTextBlock, CopyKeepsStyleAndStartsFreshGeometry) {
    auto parent = std::make_shared<KXTextBlock>();
    auto block = makeBlock(
        {KXSizeInfo::points(200), KXSizeInfo::points(5), KXSizeInfo::points(6), true, {}});
    block->setParentBlock(parent);
    block->setBackgroundColor(QColor(Qt::blue));
    block->setPadding({1, 2, 3, 4});
    block->setBorderStyle({2, 2, 2, 2});
    block->setMaxWidthInfo(KXSizeInfo::percent(0.5));
    block->resetOrigin({3, 4});
    block->caculateBox(300);
    const auto copy = block->copy();
    EXPECT_EQ(copy->floatStyle(), KXTextBlock::FloatLeft);
    EXPECT_EQ(copy->widthInfo(), KXSizeInfo::points(200));
    EXPECT_EQ(copy->margins()[KXTextBlock::MarginLeft].value(), 5);
    EXPECT_EQ(copy->backgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(copy->padding(), platform::EdgeInsets({1, 2, 3, 4}));
    EXPECT_EQ(copy->borderStyle(), platform::EdgeInsets({2, 2, 2, 2}));
    EXPECT_TRUE(copy->maxWidthInfo().has_value());
    EXPECT_FALSE(copy->parentBlock());
    EXPECT_FALSE(copy->hasSetOrigin());
    EXPECT_FALSE(copy->hasCaculatePercent());
    EXPECT_EQ(copy->caculatedContentWidth(), -1);
}

} // namespace kxtextblocktest
