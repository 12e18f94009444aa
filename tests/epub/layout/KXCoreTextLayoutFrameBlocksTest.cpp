/*
 * Lays out attributed strings whose characters carry text blocks, and checks where lines, block
 * boxes, floats and table cells end up. The helpers build the attributes: inBlocks lists a
 * character's blocks from outermost to innermost, and inCell adds a row and column. Layout runs in
 * two ways: keptFrame goes through a layouter and gives a frame whose lines and blocks are
 * inspected, while handing the string straight to initWithFrame measures how much text fits. A
 * frame positions its own copies of the blocks, so results are read through laidOutBlock and not
 * from the shared blocks passed in.
 */
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kxcoretextlayoutframeblockstest {

using namespace platform;

namespace {

// With both factors at 1, the expected positions can be written in the same points as the margins
// and paddings.
constexpr KXLineMarginScale kPlainScale{1, 1};

Font latin(double size = 16) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

AttributeMap plainAttributes(const Font& font = latin()) {
    return {{TextAttributeName::font, font}, {TextAttributeName::paragraphStyle, ParagraphStyle()}};
}

// The order matters: the outermost block comes first and the innermost last, which is the one
// laidOutBlock returns. The attributes are taken by value, so the caller's map is not changed.
AttributeMap inBlocks(const std::vector<std::shared_ptr<KXTextBlock>>& blocks,
                      AttributeMap attributes = plainAttributes()) {
    attributes[KXHTMLElement::kTextBlocksKey] = makeSharedObjectList(blocks);
    return attributes;
}

// The cell is the innermost block, and its position is packed into a point with the row as x and
// the column as y.
AttributeMap inCell(const std::shared_ptr<KXTextBlock>& table,
                    const std::shared_ptr<KXTextBlock>& cell, int row, int column) {
    AttributeMap attributes = inBlocks({table, cell});
    attributes[kKXTableCellPositionAttribute] = QPointF(row, column);
    return attributes;
}

// Without an argument the width info is left as the block's own default, which the table test
// below counts as 100%.
std::shared_ptr<KXTextBlock> blockOfWidth(std::optional<KXSizeInfo> width = std::nullopt) {
    auto block = std::make_shared<KXTextBlock>();
    if (width) {
        block->setWidthInfo(*width);
    }
    return block;
}

// Keeps the layouter alive alongside its frame. Members are destroyed in reverse order, so the
// frame's reference is released before the layouter's.
struct KeptFrame {
    std::shared_ptr<KXCoreTextLayouter> layouter;
    std::shared_ptr<KXCoreTextLayoutFrame> frame;
};

// The zero-length range asks for everything from character 0 on; a tall enough frame then reports
// the full string as visible.
KeptFrame keptFrame(const AttributedString& string, const QRectF& rect) {
    auto layouter = std::make_shared<KXCoreTextLayouter>(string);
    return {layouter,
            KXCoreTextLayoutFrame::initWithFrame(rect, *layouter, TextRange{0, 0}, kPlainScale)};
}

// A picture floated left, `width` points wide and `height` high, followed by text.
AttributedString floatedPicture(const std::shared_ptr<KXTextBlock>& floating, double width,
                                double height, const QString& text) {
    auto image = std::make_shared<KXTextAttachment>();
    image->setDisplaySize(QSizeF(width, height));
    // The callbacks capture the image by value, so the delegate shares ownership and can still ask
    // for its size after this function returns. They supply the space the placeholder character
    // takes up in the line.
    const auto delegate = std::make_shared<const RunDelegate>(
        [image] { return image->ascentForLayout(); }, [image] { return image->descentForLayout(); },
        [image] { return image->displaySize().width(); });
    AttributedString string;
    AttributeMap pictureAttributes = inBlocks({floating});
    pictureAttributes[TextAttributeName::attachment] = image;
    pictureAttributes[TextAttributeName::runDelegate] = delegate;
    string.append(QString(QChar(0xFFFC)), pictureAttributes);
    // The line break belongs to the float too, which ends the picture's paragraph inside it. The
    // picture is character 0, the break character 1, and the text starts at 2.
    string.append(QStringLiteral("\n"), inBlocks({floating}));
    string.append(text, plainAttributes());
    return string;
}

// The frame's own copy of the innermost block at a character.
std::shared_ptr<KXTextBlock> laidOutBlock(KXCoreTextLayoutFrame& frame, qsizetype index) {
    const auto blocks = frame.textBlocksAtIndex(index);
    return blocks.empty() ? nullptr : blocks.back();
}

// Each word takes five characters with its space, and one line break ends the paragraph:
// manyWords(30) has 151 characters.
QString manyWords(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("word ");
    }
    return text + QStringLiteral("\n");
}

} // namespace

TEST(KXCoreTextLayoutFrameBlocks, AncestorsAndOutermostBlocks) {
    const auto outer = blockOfWidth();
    const auto middle = blockOfWidth();
    const auto inner = blockOfWidth();
    middle->setParentBlock(outer);
    inner->setParentBlock(middle);
    struct Case {
        std::shared_ptr<KXTextBlock> ancestor;
        std::shared_ptr<KXTextBlock> child;
        bool expected;
    };
    // Ancestry is found through any number of parents, but a block is not its own ancestor. A null
    // ancestor matches just a block without a parent: true for outer, false for inner. A null
    // child has no ancestors.
    const Case cases[] = {
        {outer, inner, true},    {middle, inner, true},  {inner, outer, false},
        {inner, inner, false},   {nullptr, outer, true}, {nullptr, inner, false},
        {outer, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KXCoreTextLayoutFrame::isAscentOfTextBlock(c.ancestor, c.child), c.expected);
    }
    // Follows the parents up to the one that has none, so a root block gives itself and null gives
    // null.
    EXPECT_EQ(KXCoreTextLayoutFrame::outtestTextBlock(inner), outer);
    EXPECT_EQ(KXCoreTextLayoutFrame::outtestTextBlock(outer), outer);
    EXPECT_EQ(KXCoreTextLayoutFrame::outtestTextBlock(nullptr), nullptr);
}

TEST(KXCoreTextLayoutFrameBlocks, ABlockIndentsItsLinesAndCarriesItsBox) {
    const auto shared = blockOfWidth();
    shared->margin(KXTextBlock::MarginLeft) = KXSizeInfo::points(20);
    shared->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(10);
    // The order is top, left, bottom, right, so the text's left edge is the margin of 20 plus the
    // padding of 7.
    shared->setPadding({5, 7, 9, 0});
    AttributedString string;
    string.append(QStringLiteral("inside the block\n"), inBlocks({shared}));
    string.append(QStringLiteral("after the block\n"), plainAttributes());
    auto [layouter, frame] =
        keptFrame(string, QRectF(0, 0, 300, KXCoreTextLayoutFrame::kOpenHeight));
    const auto& lines = frame->lines();
    ASSERT_EQ(lines.size(), 2u);
    const auto block = laidOutBlock(*frame, 0);
    // The layout must place its own copy; the block in the string stays without an origin and can
    // be laid out again.
    EXPECT_FALSE(shared->hasSetOrigin());
    // Margin, then padding, to the left of the text.
    EXPECT_DOUBLE_EQ(lines[0]->baselineOrigin().x(), 27);
    EXPECT_DOUBLE_EQ(lines[1]->baselineOrigin().x(), 0);
    // The origin is the corner of the box inside the margin, so the top margin of 10 counts here
    // and the top padding of 5 does not.
    EXPECT_DOUBLE_EQ(block->origin().y(), 10);
    EXPECT_GT(block->boxHeight(), lines[0]->ascent());
    // The following text starts below the block's box.
    EXPECT_GT(lines[1]->frame().top(), block->origin().y() + block->boxHeight() - 1);
    // The frame was given the open height, and must end up with one that reaches past the last
    // baseline.
    EXPECT_GT(frame->frame().height(), lines[1]->baselineOrigin().y());
}

TEST(KXCoreTextLayoutFrameBlocks, OpenHeightAddsTheLastBlocksBottomPadding) {
    const auto block = blockOfWidth();
    block->setPadding({0, 0, 7, 0});
    const AttributedString string(QStringLiteral("boxed\n"), inBlocks({block}));
    auto [layouter, frame] =
        keptFrame(string, QRectF(0, 0, 300, KXCoreTextLayoutFrame::kOpenHeight));
    ASSERT_EQ(frame->lines().size(), 1u);
    const auto& line = frame->lines().front();
    // The 7 is the block's bottom padding, which no following line would otherwise account for.
    // The sum becomes a float before it is rounded up, so a tiny double error such as 40.00000001
    // gives 40 and not 41.
    EXPECT_DOUBLE_EQ(frame->frame().height(),
                     std::ceil(float(line->baselineOrigin().y() + line->descent() + 1.5 + 7)));
}

TEST(KXCoreTextLayoutFrameBlocks, LayoutsLeaveSharedBlocksUntouched) {
    // Percentages have to be resolved against the frame width during layout. Writing the resolved
    // points back into this shared block would change what the next layout starts from.
    const auto block = blockOfWidth(KXSizeInfo::percent(0.5));
    block->margin(KXTextBlock::MarginLeft) = KXSizeInfo::percent(0.1);
    const AttributedString string(manyWords(30), inBlocks({block}));
    const auto frame =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 100), string, kPlainScale);
    EXPECT_GT(frame->visibleStringRange().length, 0);
    EXPECT_FALSE(block->hasSetOrigin());
    EXPECT_FALSE(block->hasAnySubFrame());
    EXPECT_TRUE(block->margins()[KXTextBlock::MarginLeft].isPercent());
    // A second measurement gives the same result.
    const auto again =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 100), string, kPlainScale);
    EXPECT_EQ(again->visibleStringRange(), frame->visibleStringRange());
    // Keeping frames too: a page laid out twice gives the same lines.
    auto [layouter, kept] = keptFrame(string, QRectF(0, 0, 300, 100));
    EXPECT_EQ(kept->visibleStringRange(), frame->visibleStringRange());
    auto [secondLayouter, keptAgain] = keptFrame(string, QRectF(0, 0, 300, 100));
    ASSERT_EQ(keptAgain->lines().size(), kept->lines().size());
    for (size_t i = 0; i < kept->lines().size(); ++i) {
        // Equal visible ranges could hide lines that have moved, so the baselines are compared one
        // by one as well.
        EXPECT_EQ(keptAgain->lines()[i]->baselineOrigin(), kept->lines()[i]->baselineOrigin());
    }
    EXPECT_FALSE(block->hasSetOrigin());
    // The left margin of 10% resolves to 30 in a frame 300 wide.
    EXPECT_DOUBLE_EQ(laidOutBlock(*kept, 0)->origin().x(), 30);
}

TEST(KXCoreTextLayoutFrameBlocks, SiblingBlocksCollapseTheirMargins) {
    const auto firstShared = blockOfWidth();
    const auto secondShared = blockOfWidth();
    firstShared->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(12);
    firstShared->margin(KXTextBlock::MarginBottom) = KXSizeInfo::points(8);
    secondShared->margin(KXTextBlock::MarginTop) = KXSizeInfo::points(30);
    AttributedString string;
    string.append(QStringLiteral("first\n"), inBlocks({firstShared}));
    string.append(QStringLiteral("second\n"), inBlocks({secondShared}));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 400));
    ASSERT_EQ(frame->lines().size(), 2u);
    const auto first = laidOutBlock(*frame, 0);
    // "first" and its line break take characters 0 to 5, so index 6 is the first character of the
    // second block.
    const auto second = laidOutBlock(*frame, 6);
    EXPECT_DOUBLE_EQ(first->origin().y(), 12);
    // The expected gap between the two boxes is 8, the first block's bottom margin, and neither
    // the second block's top margin of 30 nor the sum of 38.
    EXPECT_NEAR(second->origin().y(), first->origin().y() + first->boxHeight() + 8, 1);
}

// Five blocks nest here, each with 2 points of padding on the left and right, which leaves 180 of
// the 200 points for text.
TEST(KXCoreTextLayoutFrameBlocks, NestedBlocksLayOutWithoutStalling) {
    std::vector<std::shared_ptr<KXTextBlock>> chain;
    for (int depth = 0; depth < 5; ++depth) {
        auto block = blockOfWidth();
        block->setPadding({1, 2, 1, 2});
        if (!chain.empty()) {
            // The parent link is set in addition to the block's place in the list, so both
            // describe the same nesting.
            block->setParentBlock(chain.back());
        }
        chain.push_back(block);
    }
    const AttributedString string(manyWords(40), inBlocks(chain));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 200, 1000));
    // Every character must be placed; a layout that stopped making progress inside the nesting
    // would show a shorter range.
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, string.length()}));
    // Five left paddings of 2 add up to 10.
    EXPECT_DOUBLE_EQ(frame->lines().front()->baselineOrigin().x(), 10);
}

TEST(KXCoreTextLayoutFrameBlocks, ALeftFloatShiftsLinesUntilBelowIt) {
    const auto shared = blockOfWidth(KXSizeInfo::points(100));
    shared->setFloatStyle(KXTextBlock::FloatLeft);
    const auto string = floatedPicture(shared, 100, 60, manyWords(60));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& lines = frame->lines();
    ASSERT_GT(lines.size(), 5u);
    const auto floating = laidOutBlock(*frame, 0);
    EXPECT_TRUE(lines[0]->isInFloatBlock());
    EXPECT_FALSE(lines[1]->isInFloatBlock());
    EXPECT_DOUBLE_EQ(floating->origin().x(), 0);
    EXPECT_DOUBLE_EQ(lines[0]->baselineOrigin().x(), 0); // the picture itself
    const double floatBottom = floating->origin().y() + floating->boxHeight();
    bool sawBeside = false;
    bool sawBelow = false;
    // The first line after the float starts level with its top; the others flow beside it
    // while the line before them ends above the float's bottom.
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (i == 1 || lines[i - 1]->baselineOrigin().y() < floatBottom) {
            EXPECT_DOUBLE_EQ(line->baselineOrigin().x(), 100) << i;
            // The float leaves 300 - 100 = 200 points. Trailing spaces are left out because they
            // may hang past the edge.
            EXPECT_LE(line->width() - line->trailingWhitespaceWidth(), 200.01) << i;
            // Once a line has returned to the left edge, no later line may be indented again.
            EXPECT_FALSE(sawBelow) << i;
            sawBeside = true;
        } else {
            EXPECT_DOUBLE_EQ(line->baselineOrigin().x(), 0) << i;
            sawBelow = true;
        }
    }
    EXPECT_TRUE(sawBeside);
    EXPECT_TRUE(sawBelow);
    // The text beside the float starts level with its top.
    EXPECT_LT(lines[1]->frame().top(), floatBottom);
    // Measuring mode counts the same characters.
    const auto measuring =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 200), string, kPlainScale);
    // Same string and height as the measuring call, but with the lines kept; both must stop at the
    // same character, or a page measured in one mode would not match the one shown in the other.
    auto [shortLayouter, shortFrame] = keptFrame(string, QRectF(0, 0, 300, 200));
    EXPECT_EQ(measuring->visibleStringRange(), shortFrame->visibleStringRange());
}

TEST(KXCoreTextLayoutFrameBlocks, ARightFloatEndsTheLinesAtItsLeftMargin) {
    const auto shared = blockOfWidth(KXSizeInfo::points(100));
    shared->setFloatStyle(KXTextBlock::FloatRight);
    shared->margin(KXTextBlock::MarginLeft) = KXSizeInfo::points(10);
    const auto string = floatedPicture(shared, 100, 60, manyWords(40));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& lines = frame->lines();
    ASSERT_GT(lines.size(), 3u);
    const auto floating = laidOutBlock(*frame, 0);
    // The box ends at the frame's right edge: 300 - 100 = 200. Its left margin lies outside the
    // box and shortens the text beside it to 190.
    EXPECT_DOUBLE_EQ(floating->origin().x(), 200);
    EXPECT_DOUBLE_EQ(lines[0]->baselineOrigin().x(), 200);
    const double floatBottom = floating->origin().y() + floating->boxHeight();
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        EXPECT_DOUBLE_EQ(line->baselineOrigin().x(), 0) << i;
        const double content = line->width() - line->trailingWhitespaceWidth();
        if (i == 1 || lines[i - 1]->baselineOrigin().y() < floatBottom) {
            EXPECT_LE(content, 190.01) << i;
        } else if (i + 1 < lines.size()) { // the paragraph's last line may be short
            // The words are short, so a full line below the float gets past 190. This shows that
            // the width really is restored once the float has ended.
            EXPECT_GT(content, 190.01) << i;
        }
    }
}

TEST(KXCoreTextLayoutFrameBlocks, TextOutsideAFloatsContainerStaysBelowIt) {
    // A float inside block A, then text in A's sibling: the text never flows beside the float
    // and must not move up over it.
    const auto container = blockOfWidth();
    const auto shared = blockOfWidth(KXSizeInfo::points(100));
    shared->setFloatStyle(KXTextBlock::FloatLeft);
    auto image = std::make_shared<KXTextAttachment>();
    image->setDisplaySize(QSizeF(100, 60));
    AttributedString string;
    // The float is nested in the container by its place in this list. The sibling text below gets
    // a block of its own, outside that container.
    AttributeMap picture = inBlocks({container, shared});
    picture[TextAttributeName::attachment] = image;
    picture[TextAttributeName::runDelegate] = std::make_shared<const RunDelegate>(
        [image] { return image->ascentForLayout(); }, [] { return 0.0; },
        [image] { return image->displaySize().width(); });
    string.append(QString(QChar(0xFFFC)), picture);
    string.append(QStringLiteral("\n"), inBlocks({container, shared}));
    string.append(QStringLiteral("sibling text\n"), inBlocks({blockOfWidth()}));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& lines = frame->lines();
    ASSERT_EQ(lines.size(), 2u);
    const auto floating = laidOutBlock(*frame, 0);
    const double floatBottom = floating->origin().y() + floating->boxHeight();
    EXPECT_DOUBLE_EQ(lines[1]->baselineOrigin().x(), 0);
    // The line starts at the left edge, so it must lie wholly below the float or the two would
    // overlap.
    EXPECT_GE(lines[1]->frame().top(), floatBottom - 0.01);
    // Character 2 is the first after the picture and its line break. The sibling's box is checked
    // as well as its line, since a box could start too high while its text is in the right place.
    EXPECT_GE(laidOutBlock(*frame, 2)->origin().y(), floatBottom - 0.01);
}

TEST(KXCoreTextLayoutFrameBlocks, NeededWidthCountsTheFirstCharacterAndTheBlockExtras) {
    const auto shared = blockOfWidth();
    shared->setPadding({0, 3, 0, 4});
    shared->setBorder({0, 1, 0, 2});
    shared->margin(KXTextBlock::MarginLeft) = KXSizeInfo::points(5);
    AttributedString string;
    string.append(QStringLiteral("plain\n"), plainAttributes(latin(16)));
    string.append(QStringLiteral("boxed\n"), inBlocks({shared}, plainAttributes(latin(20))));
    const auto frame =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 300), string, kPlainScale);
    struct Case {
        qsizetype index;
        double indent;
        double expected;
    };
    // The base is the point size of the font at the index, 16 or 20, plus the indent. Index 6
    // starts "boxed", whose block adds the left margin 5, paddings 3 + 4 and borders 1 + 2, or 15
    // in all: 20 + 15 = 35 without an indent and 45 with an indent of 10.
    const Case cases[] = {
        {0, 0, 16},
        {0, 8, 24},
        {6, 0, 20 + 5 + 3 + 4 + 1 + 2},
        {6, 10, 30 + 5 + 3 + 4 + 1 + 2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(frame->needWidth(c.index, c.indent), c.expected) << c.index;
    }
}

TEST(KXCoreTextLayoutFrameBlocks, AFloatAsWideAsTheFrameLeavesNoRoom) {
    // The float takes the full 300 points, leaving a width of zero beside it. The text must then
    // go below at the left edge, not into an empty column.
    const auto shared = blockOfWidth(KXSizeInfo::points(300));
    shared->setFloatStyle(KXTextBlock::FloatLeft);
    const auto string = floatedPicture(shared, 300, 50, manyWords(10));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& lines = frame->lines();
    ASSERT_GE(lines.size(), 2u);
    const auto floating = laidOutBlock(*frame, 0);
    const double floatBottom = floating->origin().y() + floating->boxHeight();
    EXPECT_DOUBLE_EQ(lines[1]->baselineOrigin().x(), 0);
    EXPECT_GE(lines[1]->frame().top(), floatBottom - 1);
}

TEST(KXCoreTextLayoutFrameBlocks, ClearStartsBelowPendingFloats) {
    const auto shared = blockOfWidth(KXSizeInfo::points(100));
    shared->setFloatStyle(KXTextBlock::FloatLeft);
    // At 80 points the float is taller than two lines of this text, so without the clear the
    // second line would still be beside it.
    auto string = floatedPicture(shared, 100, 80, QStringLiteral("beside\n"));
    AttributeMap clearing = plainAttributes();
    // The clear value names the right side while the float is on the left; the line is expected
    // below the float all the same.
    clearing[KXHTMLElement::kBlockElementClearTypeKey] = qint64(KXHTMLElement::ClearRight);
    string.append(QStringLiteral("cleared\n"), clearing);
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& lines = frame->lines();
    ASSERT_EQ(lines.size(), 3u);
    const auto floating = laidOutBlock(*frame, 0);
    const double floatBottom = floating->origin().y() + floating->boxHeight();
    EXPECT_DOUBLE_EQ(lines[1]->baselineOrigin().x(), 100);
    EXPECT_DOUBLE_EQ(lines[2]->baselineOrigin().x(), 0);
    EXPECT_GE(lines[2]->frame().top(), floatBottom - 1);
}

TEST(KXCoreTextLayoutFrameTables, ColumnsShareTheWidthWhenNoneIsGiven) {
    // One table object serves all the cases, which works because layouts leave the blocks in the
    // string untouched.
    const auto table = blockOfWidth();
    struct Case {
        std::optional<KXSizeInfo> a;
        std::optional<KXSizeInfo> b;
        std::optional<KXSizeInfo> c;
        double xb;
        double xc;
    };
    // Widths of zero give equal shares of 100. Otherwise the widths are scaled to fit: 300 + 150 +
    // 150 = 600 is halved to 150, 75 and 75, which puts the second and third cells at 150 and 225.
    const Case cases[] = {
        {KXSizeInfo::points(0), KXSizeInfo::points(0), KXSizeInfo::points(0), 100, 200},
        {std::nullopt, std::nullopt, std::nullopt, 100, 200}, // 100% each, scaled down
        {KXSizeInfo::points(300), KXSizeInfo::points(150), KXSizeInfo::points(150), 150, 225},
    };
    for (const Case& c : cases) {
        const auto a = blockOfWidth(c.a);
        const auto b = blockOfWidth(c.b);
        const auto d = blockOfWidth(c.c);
        AttributedString string;
        string.append(QStringLiteral("one\n"), inCell(table, a, 0, 0));
        string.append(QStringLiteral("two\n"), inCell(table, b, 0, 1));
        string.append(QStringLiteral("three\n"), inCell(table, d, 0, 2));
        string.append(QStringLiteral("after\n"), plainAttributes());
        auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
        const auto& lines = frame->lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_DOUBLE_EQ(laidOutBlock(*frame, 0)->origin().x(), 0);
        // "one" and "two" take four characters each with their line breaks, so the cells start at
        // characters 0, 4 and 8.
        EXPECT_DOUBLE_EQ(laidOutBlock(*frame, 4)->origin().x(), c.xb);
        EXPECT_DOUBLE_EQ(laidOutBlock(*frame, 8)->origin().x(), c.xc);
        // Text starts at least 3 points into its cell.
        EXPECT_DOUBLE_EQ(lines[0]->baselineOrigin().x(), 3);
        EXPECT_DOUBLE_EQ(lines[1]->baselineOrigin().x(), c.xb + 3);
        // The text after the table starts below it.
        EXPECT_GT(lines[3]->frame().top(), frame->table_max_Y() - 1);
        EXPECT_GE(lines[0]->frame().top(), 6 - 0.01);
    }
}

TEST(KXCoreTextLayoutFrameTables, ARowThatDoesNotFitMovesWhole) {
    const auto table = blockOfWidth();
    AttributedString string;
    for (int row = 0; row < 6; ++row) {
        string.append(QStringLiteral("left %1\n").arg(row), inCell(table, blockOfWidth(), row, 0));
        string.append(QStringLiteral("right %1\n").arg(row), inCell(table, blockOfWidth(), row, 1));
    }
    string.append(QStringLiteral("after\n"), plainAttributes());
    // A layout with ample height comes first, so the cut can be taken from real line positions
    // instead of assumed font metrics.
    auto [probeLayouter, probe] = keptFrame(string, QRectF(0, 0, 300, 1000));
    const auto& all = probe->lines();
    ASSERT_EQ(all.size(), 13u);
    // Room for three rows and a half.
    const double height = (all[4]->baselineOrigin().y() + all[6]->baselineOrigin().y()) / 2;
    const auto measured =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, height), string, kPlainScale);
    // A row takes 7 + 8 = 15 characters, so the fourth one starts at 45. The visible range must
    // stop there, with neither cell of that row included.
    const qsizetype threeRows = all[6]->stringRange().location;
    EXPECT_EQ(measured->visibleStringRange(), (TextRange{0, threeRows}));
    auto [layouter, kept] = keptFrame(string, QRectF(0, 0, 300, height));
    EXPECT_EQ(kept->lines().size(), 6u);
    EXPECT_EQ(kept->visibleStringRange(), (TextRange{0, threeRows}));

    // A row that is the frame's first content stays, even when too tall.
    const auto tiny =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 5), string, kPlainScale);
    // The range covers the first row's 15 characters. An empty range would leave a caller that
    // pages through the string stuck at the same place.
    EXPECT_EQ(tiny->visibleStringRange(), (TextRange{0, all[2]->stringRange().location}));
}

TEST(KXCoreTextLayoutFrameTables, OpenHeightCoversTheLastRow) {
    const auto table = blockOfWidth();
    AttributedString string;
    string.append(QStringLiteral("cell\n"), inCell(table, blockOfWidth(), 0, 0));
    // The string ends inside the last cell, without a line break or any text after the table, so
    // the open height has to take the table's bottom edge into account by itself.
    string.append(QStringLiteral("cell"), inCell(table, blockOfWidth(), 0, 1));
    auto [layouter, frame] =
        keptFrame(string, QRectF(0, 0, 300, KXCoreTextLayoutFrame::kOpenHeight));
    ASSERT_EQ(frame->lines().size(), 2u);
    EXPECT_GT(frame->table_max_Y(), 6);
    EXPECT_GE(frame->frame().height(), frame->table_max_Y());
}

} // namespace kxcoretextlayoutframeblockstest
