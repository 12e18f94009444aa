/*
 * Checks the geometry, string range, attachment, outline, drawing and text form of the glyph runs
 * in a laid-out line. Most tests call layoutLine, which typesets an attributed string into one
 * line and wraps it, and then read the runs from glyphRuns(). One test instead fills in a GlyphRun
 * by hand to control whether its position array is exposed. Y grows downward, so a run's top is
 * its baseline minus its ascent.
 */
#include "epub/layout/KXCoreTextGlyphRun.h"
#include "epub/layout/KXCoreTextLayoutLine.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace kxcoretextglyphruntest {

using namespace platform;

namespace {

// Falls back to a default Font when the name isn't found, so a missing font shows up as failed
// expectations rather than as access to an empty optional.
Font latin(double size = 17) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

// The zero-length range stands for the whole string: the tests below get runs for all of their
// text. The offset is where this text starts in a larger string.
std::shared_ptr<KXCoreTextLayoutLine> layoutLine(const AttributedString& string,
                                                 qint64 offset = 0) {
    return std::make_shared<KXCoreTextLayoutLine>(Typesetter(string).createLine(TextRange{0, 0}),
                                                  offset);
}

// Carries no data, because the attachment test compares pointers.
struct Picture : TextAttachment {};

} // namespace

TEST(KXCoreTextGlyphRun, FramesSitOnTheLinesBaseline) {
    AttributedString string(QStringLiteral("left right"), {{TextAttributeName::font, latin()}});
    // "left " takes characters 0 to 4, so colouring {5, 5} makes "right" a run of its own.
    string.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::red), TextRange{5, 5});
    const auto line = layoutLine(string);
    line->setBaselineOrigin(QPointF(30, 100));
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 2u);
    const auto& second = runs[1];
    // The offset counts from the start of the line; the line's own x of 30 is added in the frame.
    EXPECT_DOUBLE_EQ(second->offset(), runs[0]->width());
    const QRectF frame = second->frame();
    EXPECT_DOUBLE_EQ(frame.x(), 30 + runs[0]->width());
    EXPECT_DOUBLE_EQ(frame.y(), 100 - latin().ascent());
    EXPECT_DOUBLE_EQ(frame.width(), second->width());
    EXPECT_DOUBLE_EQ(frame.height(), latin().ascent() + latin().descent());
    // Each glyph frame starts where the previous one ends; the last ends at offset + width.
    double x = frame.x();
    // x carries the right edge of the previous glyph, so a gap or overlap fails at the index where
    // it occurs.
    for (qsizetype i = 0; i < second->numberOfGlyphs(); ++i) {
        const QRectF glyph = second->frameOfGlyphAtIndex(i);
        EXPECT_NEAR(glyph.x(), x, 1e-9) << i;
        EXPECT_DOUBLE_EQ(glyph.y(), frame.y());
        EXPECT_DOUBLE_EQ(glyph.height(), frame.height());
        x = glyph.x() + glyph.width();
    }
    EXPECT_NEAR(x, 30 + second->offset() + second->width(), 1e-9);
    // An index one past the end or below zero gives the special null rectangle. A default QRectF
    // is not that value, although Qt's own isNull() is true for it.
    EXPECT_TRUE(KXRectIsNull(second->frameOfGlyphAtIndex(second->numberOfGlyphs())));
    EXPECT_TRUE(KXRectIsNull(second->frameOfGlyphAtIndex(-1)));
    EXPECT_FALSE(KXRectIsNull(QRectF()));
}

TEST(KXCoreTextGlyphRun, GlyphFramesFromItsOwnCopyOfThePositions) {
    GlyphRun::Data data;
    data.font = latin();
    data.glyphs = {1, 2, 3};
    data.positions = {QPointF(0, 0), QPointF(7, 0), QPointF(15, 0)};
    data.advances = {7, 8, 9};
    data.stringIndices = {0, 1, 2};
    data.stringRange = TextRange{0, 3};
    data.ascent = 12;
    data.descent = 4;
    // Makes positionsPointer() return null, so the frames must come from positions the run has
    // copied for itself.
    data.keepsPositionArray = false;
    const KXCoreTextGlyphRun run(std::make_shared<const GlyphRun>(data), {}, 0);
    ASSERT_EQ(run.run()->positionsPointer(), nullptr);
    // Glyph 1 starts at x 7 with advance 8; the baseline is at 0, so the top is -12 and the height
    // 12 + 4 = 16.
    EXPECT_EQ(run.frameOfGlyphAtIndex(1), QRectF(7, -12, 8, 16));
    EXPECT_EQ(run.frameOfGlyphAtIndex(2), QRectF(15, -12, 9, 16));
    EXPECT_TRUE(KXRectIsNull(run.frameOfGlyphAtIndex(3)));
}

TEST(KXCoreTextGlyphRun, StringRangeCountsFromTheWholeString) {
    const auto line = layoutLine(
        AttributedString(QStringLiteral("abc"), {{TextAttributeName::font, latin()}}), 120);
    const auto& run = line->glyphRuns().front();
    // The range is shifted by the line's offset of 120, while the string indices stay relative to
    // the line.
    EXPECT_EQ(run->stringRange(), (TextRange{120, 3}));
    EXPECT_EQ(run->stringIndices(), (std::vector<qsizetype>{0, 1, 2}));
    EXPECT_EQ(run->numberOfGlyphs(), 3);
    EXPECT_FALSE(run->writingDirectionIsRightToLeft());
}

TEST(KXCoreTextGlyphRun, AttachmentIsTheRunsAttachmentAttribute) {
    const auto picture = std::make_shared<Picture>();
    // The three escaped bytes are the UTF-8 form of U+FFFC, a single character, so it sits at
    // index 1.
    AttributedString string(QString::fromUtf8("a\xEF\xBF\xBC"),
                            {{TextAttributeName::font, latin()}});
    string.addAttribute(TextAttributeName::attachment, picture, TextRange{1, 1});
    const auto line = layoutLine(string);
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->attachment(), nullptr);
    // Asked twice, since a lookup that found nothing must give null again.
    EXPECT_EQ(runs[0]->attachment(), nullptr);
    EXPECT_EQ(runs[1]->attachment(), picture);
    EXPECT_EQ(runs[1]->attributes().count(TextAttributeName::attachment), 1u);
}

TEST(KXCoreTextGlyphRun, OutlinesNeedTheFontAttribute) {
    const auto withFont =
        layoutLine(AttributedString(QStringLiteral("O"), {{TextAttributeName::font, latin(30)}}));
    const auto outline = withFont->glyphRuns().front()->newPathWithGlyphs();
    ASSERT_TRUE(outline.has_value());
    EXPECT_GT(outline->boundingRect().height(), 15);
    // The limit of 1 leaves room for a round letter dipping slightly below the baseline.
    EXPECT_LT(outline->boundingRect().bottom(), 1); // above the baseline, y down
    const auto withoutFont = layoutLine(AttributedString(QStringLiteral("O")));
    EXPECT_FALSE(withoutFont->glyphRuns().front()->newPathWithGlyphs().has_value());
}

TEST(KXCoreTextGlyphRun, DrawingAShearedRunLeavesThePainterUnchanged) {
    const auto line = layoutLine(AttributedString(
        QStringLiteral("lean"), {{TextAttributeName::font, latin(30).withSyntheticOblique()}}));
    const auto& run = line->glyphRuns().front();
    QImage image(120, 60, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the ink count needs a known white background.
    image.fill(Qt::white);
    QPainter painter(&image);
    run->drawInContext(&painter, QPointF(5, 40));
    EXPECT_TRUE(painter.transform().isIdentity());
    // A null painter must be accepted without a crash.
    run->drawInContext(nullptr, QPointF());
    painter.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 50);
}

TEST(KXCoreTextGlyphRun, DescriptionAndTextForms) {
    const auto line =
        layoutLine(AttributedString(QStringLiteral("abc"), {{TextAttributeName::font, latin()}}));
    const auto& run = line->glyphRuns().front();
    // Setting the frame by hand keeps the expected text independent of font metrics.
    run->setFrame(QRectF(1, 2.5, 3, 4));
    EXPECT_EQ(run->description(),
              QStringLiteral("<KXCoreTextGlyphRun glyphs=3 {{1, 2.5}, {3, 4}}>"));
    EXPECT_EQ(KXStringFromPoint(QPointF(-1, 0.25)), QStringLiteral("{-1, 0.25}"));
    EXPECT_EQ(KXStringFromRange(TextRange{120, 7}), QStringLiteral("{120, 7}"));
}

} // namespace kxcoretextglyphruntest
