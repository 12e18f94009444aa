/*
 * Checks the lookups of a laid-out frame: lines by rectangle, lines and paragraphs by character
 * index, glyphs by glyph index, and attachments. The fixture lays out three paragraphs in a frame
 * 200 wide, and the answers are compared with the frame's own lines. One test also paints the
 * frame and looks for dark pixels, which ties the reported geometry to what is drawn. Edge cases
 * that need other text or another height build their own frame with keepingFrame().
 */
#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/TextAttributeNames.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace kxcoretextlayoutframequeriestest {

using namespace platform;

namespace {

// Room in the line for the attachment, sized from it.
std::shared_ptr<const platform::RunDelegate>
attachmentRunDelegate(const std::shared_ptr<KXTextAttachment>& attachment) {
    // The attachment lives at least as long as the delegate, since the callbacks hold shared
    // pointers to it.
    return std::make_shared<const platform::RunDelegate>(
        [attachment] { return attachment->ascentForLayout(); },
        [attachment] { return attachment->descentForLayout(); },
        [attachment] { return attachment->displaySize().width(); });
}

// Two newlines make three paragraphs. The last has no newline, which makes the index just past the
// end a case of its own in the paragraph test.
const QString kParagraphs =
    QStringLiteral("The first paragraph runs over several lines of text in this narrow frame.\n"
                   "Second paragraph, also long enough to need more than a single line here.\n"
                   "Third and last, without a final newline");

Font latin(double size = 15) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

// The text is black because hasInk() looks for dark pixels on a white image.
AttributedString text(const QString& string) {
    return AttributedString(string, {{TextAttributeName::font, latin()},
                                     {TextAttributeName::foregroundColor, QColor(Qt::black)}});
}

std::shared_ptr<KXCoreTextLayoutFrame> keepingFrame(const AttributedString& string,
                                                    const QRectF& rect) {
    const auto layouter = KXCoreTextLayouter::create(string);
    return layouter->layoutFrameWithRect(rect, TextRange{0, 0}, KXLineMarginScale{1, 1});
}

class KXCoreTextLayoutFrameQueries : public ::testing::Test {
protected:
    void SetUp() override {
        frame = keepingFrame(text(kParagraphs),
                             QRectF(10, 20, 200, KXCoreTextLayoutFrame::kOpenHeight));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // frame and its first lines without checking again.
        ASSERT_NE(frame, nullptr);
        ASSERT_GE(frame->lines().size(), 6u);
    }
    std::shared_ptr<KXCoreTextLayoutFrame> frame;
};

bool hasInk(const QImage& image, const QRect& area) {
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Only pixels darker than mid-grey count, so the faint rim of an antialiased glyph is
            // not taken for ink.
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

QImage drawn(KXCoreTextLayoutFrame& frame, const QRectF& clip = QRectF()) {
    // The frame was laid out with an open height, so the image takes its height from the finished
    // frame plus 20, and at least 40. The width of 260 covers the frame's right edge at 210 with
    // room to spare.
    QImage image(260, qMax(40, int(frame.frame().bottom()) + 20), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The default rectangle is null and means no clipping.
    if (!clip.isNull()) {
        painter.setClipRect(clip);
    }
    frame.drawInContext(&painter, true);
    return image;
}

} // namespace

TEST_F(KXCoreTextLayoutFrameQueries, LinesInARectangleAreTheOnesDrawnThere) {
    const auto& lines = frame->lines();
    EXPECT_EQ(frame->linesVisibleInRect(frame->frame()).size(), lines.size());

    // Only the second line's middle: only that line, and drawing there inks only its band.
    const QRectF second = lines[1]->frame();
    // Two points around the middle of the line, thin enough not to touch its neighbours.
    const QRectF band(0, second.center().y() - 1, 260, 2);
    const auto visible = frame->linesVisibleInRect(band);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front(), lines[1]);

    const QImage image = drawn(*frame, QRectF(0, second.top(), 260, second.height()));
    EXPECT_TRUE(hasInk(image, second.toAlignedRect()));
    // The margins of one or two pixels here and below allow for coordinates that do not fall on
    // whole pixels.
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 260, int(second.top()) - 1)));
    EXPECT_FALSE(hasInk(image, QRect(0, int(second.bottom()) + 2, 260, image.height())));

    // Whole drawing: every line inks its own frame and nothing lies outside the lines.
    const QImage whole = drawn(*frame);
    // Starts as a null rectangle; united() then returns the other one, so the first line sets the
    // initial extent.
    QRectF covered;
    for (const auto& line : lines) {
        EXPECT_TRUE(hasInk(whole, line->frame().toAlignedRect()));
        covered = covered.united(line->frame());
    }
    EXPECT_FALSE(hasInk(whole, QRect(0, int(covered.bottom()) + 3, 260, whole.height())));
    EXPECT_FALSE(hasInk(whole, QRect(0, 0, 260, int(covered.top()) - 2)));

    // A glyph's frame is where its ink is drawn: "T" has ink, the space after "The" has none.
    EXPECT_TRUE(hasInk(whole, frame->frameOfGlyphAtIndex(0).toAlignedRect()));
    // Glyphs 0 to 2 are "The", so 3 is the space.
    const QRectF space = frame->frameOfGlyphAtIndex(3);
    // The frame is narrowed before and again after the outward rounding, so that ink of the
    // neighbouring letters at its edges is not counted.
    EXPECT_FALSE(hasInk(whole, space.adjusted(1, 0, -1, 0).toAlignedRect().adjusted(1, 0, -1, 0)));
}

TEST_F(KXCoreTextLayoutFrameQueries, ContainedLinesLieWhollyInside) {
    const auto& lines = frame->lines();
    // Widened by 100 to the right, so that the result depends on the top and bottom edges and not
    // on the line widths.
    const QRectF twoLines = lines[1]->frame().united(lines[2]->frame()).adjusted(0, 0, 100, 0);
    const auto contained = frame->linesContainedInRect(twoLines);
    ASSERT_EQ(contained.size(), 2u);
    EXPECT_EQ(contained[0], lines[1]);
    EXPECT_EQ(contained[1], lines[2]);
    // Cutting through a line leaves it out.
    const QRectF cut = twoLines.adjusted(0, 2, 0, 0);
    // Lowering the top by 2 cuts through lines[1], while lines[2] still lies wholly inside.
    EXPECT_EQ(frame->linesContainedInRect(cut).size(), 1u);
}

TEST(KXCoreTextLayoutFrameQueryEdges, ALinePartlyBelowTheBottomEdgeIsNotVisible) {
    // The first line is always placed, even taller than the frame.
    const auto frame = keepingFrame(text(QStringLiteral("Tall line")), QRectF(0, 0, 200, 5));
    ASSERT_EQ(frame->lines().size(), 1u);
    EXPECT_GT(frame->lines().front()->frame().bottom(), 5);
    // The rectangle covers the line completely, yet the line is not visible because it reaches
    // below the frame's own bottom at 5. linesContainedInRect() does not apply that limit.
    EXPECT_TRUE(frame->linesVisibleInRect(QRectF(0, 0, 200, 200)).empty());
    EXPECT_EQ(frame->linesContainedInRect(QRectF(-10, -10, 400, 400)).size(), 1u);
}

TEST_F(KXCoreTextLayoutFrameQueries, TheLineOfAnIndexIncludesItsNewline) {
    const qsizetype newline = kParagraphs.indexOf(QLatin1Char('\n'));
    const auto line = frame->lineContainingIndex(newline);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->stringRange().contains(newline));
    EXPECT_TRUE(frame->isLineLastInParagraph(*line));
    EXPECT_EQ(frame->lineContainingIndex(0), frame->lines().front());
    // An index beyond the string gives null and not the last line.
    EXPECT_EQ(frame->lineContainingIndex(kParagraphs.size() + 5), nullptr);

    const auto next = frame->lineContainingIndex(newline + 1);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(frame->isLineFirstInParagraph(*next));
    EXPECT_FALSE(frame->isLineLastInParagraph(*next));
    EXPECT_TRUE(frame->isLineFirstInParagraph(*frame->lines().front()));
    // The first paragraph wraps, so the second line continues it.
    EXPECT_FALSE(frame->isLineFirstInParagraph(*frame->lines()[1]));
}

TEST_F(KXCoreTextLayoutFrameQueries, GlyphIndexesCountLineByLine) {
    const auto& lines = frame->lines();
    qsizetype total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const qsizetype count = lines[i]->numberOfGlyphs();
        EXPECT_EQ(frame->lineIndexForGlyphIndex(total), qsizetype(i));
        EXPECT_EQ(frame->lineIndexForGlyphIndex(total + count - 1), qsizetype(i));
        // The frame's glyph frame is the line's own, where drawing puts the glyph.
        EXPECT_EQ(frame->frameOfGlyphAtIndex(total + 1), lines[i]->frameOfGlyphAtIndex(1));
        EXPECT_TRUE(lines[i]->frame().contains(frame->frameOfGlyphAtIndex(total + 1).center()));
        total += count;
    }
    // Past the last glyph the result is the number of lines, not a not-found value, so a caller
    // must compare it before using it as an index.
    EXPECT_EQ(frame->lineIndexForGlyphIndex(total), qsizetype(lines.size()));
    EXPECT_TRUE(KXRectIsNull(frame->frameOfGlyphAtIndex(total)));
    EXPECT_EQ(qsizetype(frame->stringIndices().size()), total);
}

TEST_F(KXCoreTextLayoutFrameQueries, ParagraphsOfTheString) {
    const qsizetype second = kParagraphs.indexOf(QLatin1Char('\n')) + 1;
    const qsizetype third = kParagraphs.indexOf(QLatin1Char('\n'), second) + 1;
    struct Case {
        qsizetype index;
        qsizetype paragraph;
    };
    // Both sides of each paragraph border are tried, then the end of the string and one index
    // beyond it.
    const Case cases[] = {
        {0, 0},
        {second - 1, 0}, // the newline belongs to its paragraph
        {second, 1},
        {third, 2},
        {kParagraphs.size() - 1, 2}, // the last paragraph reaches one past the end
        {kParagraphs.size(), 2},
        {kParagraphs.size() + 1, TextRange::kNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame->paragraphIndexContainingStringIndex(c.index), c.paragraph) << c.index;
    }
    // The result is the first paragraph and a count. An empty range still yields the one paragraph
    // it lies in. The next range, {3, second}, ends 3 characters into the second paragraph and so
    // gives two.
    EXPECT_EQ(frame->paragraphRangeContainingStringRange(TextRange{3, 0}), (TextRange{0, 1}));
    EXPECT_EQ(frame->paragraphRangeContainingStringRange(TextRange{3, second}), (TextRange{0, 2}));
    EXPECT_EQ(frame->paragraphRangeContainingStringRange(TextRange{second, third + 3 - second}),
              (TextRange{1, 2}));

    const auto lines = frame->linesInParagraphAtIndex(1);
    ASSERT_TRUE(lines.has_value());
    ASSERT_GE(lines->size(), 2u);
    EXPECT_EQ(lines->front()->stringRange().location, second);
    for (const auto& line : *lines) {
        EXPECT_LT(line->stringRange().location, third);
    }
    // A paragraph that does not exist gives no value, which differs from an empty list.
    EXPECT_FALSE(frame->linesInParagraphAtIndex(7).has_value());
}

TEST(KXCoreTextLayoutFrameQueryEdges, AttachmentsOfTheLinesInOrder) {
    AttributedString string = text(QStringLiteral("a \uFFFC b \uFFFC c"));
    std::vector<std::shared_ptr<KXTextAttachment>> attachments;
    // The two placeholders stand at indexes 2 and 6 of the string. They get different content
    // types so that the predicate below has something to tell apart.
    for (const qsizetype index : {2, 6}) {
        auto attachment = std::make_shared<KXTextAttachment>();
        attachment->setOriginalSize(QSizeF(20, 10));
        attachment->setContentType(index == 2 ? KXTextAttachment::Image : KXTextAttachment::Video);
        string.addAttribute(TextAttributeName::attachment, attachment, TextRange{index, 1});
        string.addAttribute(TextAttributeName::runDelegate, attachmentRunDelegate(attachment),
                            TextRange{index, 1});
        attachments.push_back(attachment);
    }
    const auto frame = keepingFrame(string, QRectF(0, 0, 300, KXCoreTextLayoutFrame::kOpenHeight));
    ASSERT_NE(frame, nullptr);
    // The vectors hold shared pointers, so this checks for the same objects in the order of the
    // text.
    EXPECT_EQ(frame->textAttachments(), attachments);
    const auto videos = frame->textAttachmentsWithPredicate(
        [](const KXTextAttachment& a) { return a.contentType() == KXTextAttachment::Video; });
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos.front(), attachments[1]);
}

} // namespace kxcoretextlayoutframequeriestest
