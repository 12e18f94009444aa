/*
 * Lays out small attributed strings, paints the resulting frames into a white image and checks the
 * pixels, so layout and drawing are tested together. Most tests build a string from plain() and
 * with(), turn it into a frame with keepingFrame(), paint it with drawFrame() and count pixels
 * near a colour. The rectangles searched for text come from the same frame's runs and lines, so
 * they follow the font's metrics. Tests of a single drawing method call it through paint() with
 * hand-made blocks and fixed coordinates instead. The debug drawing flag belongs to the class and
 * not to a frame, so a test that flips it has to flip it back.
 */
#include "epub/layout/KXCoreTextLayoutFrame.h"

#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kxcoretextlayoutframedrawingtest {

using namespace platform;

namespace {

// Room in the line for the attachment, sized from it.
std::shared_ptr<const platform::RunDelegate>
attachmentRunDelegate(const std::shared_ptr<KXTextAttachment>& attachment) {
    // The callbacks capture the shared pointer by value, so the delegate keeps the attachment
    // alive. Sizes are read when a callback runs, not when the delegate is built.
    return std::make_shared<const platform::RunDelegate>(
        [attachment] { return attachment->ascentForLayout(); },
        [attachment] { return attachment->descentForLayout(); },
        [attachment] { return attachment->displaySize().width(); });
}

// The default frame of keepingFrame() spans x 10 to 310, which leaves a strip of 10 pixels on
// either side where stray drawing would show.
constexpr int kCanvasWidth = 320;
constexpr int kCanvasHeight = 200;

// If the named font cannot be found, a default Font is used and the tests go on with its metrics.
Font latin(double size = 20) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

AttributeMap plain() {
    return {{TextAttributeName::font, latin()},
            {TextAttributeName::foregroundColor, QColor(Qt::black)}};
}

// Entries of `more` win over those already present, while other keys stay: adding a red foreground
// to plain() replaces the black and keeps the font. The first map is taken by value, so the
// caller's copy is unchanged.
AttributeMap with(AttributeMap attributes, const AttributeMap& more) {
    for (const auto& [key, value] : more) {
        attributes[key] = value;
    }
    return attributes;
}

// The empty range {0, 0} lays out the string to its end; tests rely on this when they expect a
// line for the last paragraph. The open height keeps the rectangle from cutting off lines.
std::shared_ptr<KXCoreTextLayoutFrame>
keepingFrame(const AttributedString& string,
             const QRectF& rect = QRectF(10, 10, 300, KXCoreTextLayoutFrame::kOpenHeight)) {
    const auto layouter = KXCoreTextLayouter::create(string);
    return layouter->layoutFrameWithRect(rect, TextRange{0, 0}, KXLineMarginScale{1, 1});
}

// A new QImage holds undefined pixels, so it must be filled before painting. Opaque white also
// gives antialiased edges a known colour to blend with.
QImage canvas() {
    QImage image(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Each call starts from a fresh canvas, so a test can draw one frame several times with different
// settings and compare the counts.
QImage drawFrame(KXCoreTextLayoutFrame& frame, bool drawImages = true) {
    QImage image = canvas();
    QPainter painter(&image);
    frame.drawInContext(&painter, drawImages);
    return image;
}

QImage paint(const std::function<void(QPainter&)>& draw) {
    QImage image = canvas();
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Compares channel by channel and ignores alpha. The tolerance decides how much of an antialiased
// edge counts: pure red over white needs about 77 percent coverage, since the green left over is
// then 255 * 0.23, or about 59, just within 60.
bool near(QRgb pixel, const QColor& color, int tolerance = 60) {
    return std::abs(qRed(pixel) - color.red()) <= tolerance &&
           std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The area is clipped first because QImage::pixel() must not be asked for a point outside the
// image. An area wholly off the canvas counts 0, so a test expecting 0 has to pick an area on the
// canvas. QRect's right() and bottom() are the last pixels inside, hence the inclusive loops.
int countNear(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            count += near(image.pixel(x, y), color) ? 1 : 0;
        }
    }
    return count;
}

// The rows in which `color` covers most of the span [left, right].
std::vector<int> fullRows(const QImage& image, int left, int right, const QColor& color) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // Nine tenths of the span must match, computed in whole numbers: of 40 pixels 36 are
        // enough, as 360 >= 360. Glyphs of the same colour leave gaps and so do not pass for a
        // line.
        if (countNear(image, QRect(left, y, right - left + 1, 1), color) * 10 >=
            (right - left + 1) * 9) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Compares the centre of a pixel row with y, allowing one pixel for rounding: for y = 30.5 the
// rows 29, 30 and 31 are accepted.
bool hasRowNear(const std::vector<int>& rows, double y) {
    for (const int row : rows) {
        if (std::abs(row + 0.5 - y) <= 1.0) {
            return true;
        }
    }
    return false;
}

// The run of the frame's first line that starts at `location`.
std::shared_ptr<KXCoreTextGlyphRun> runAt(KXCoreTextLayoutFrame& frame, qsizetype location) {
    // The search goes through the lines in order and does not stop after the first one. A location
    // in the middle of a run gives null, so callers pass an index at which the attributes change.
    for (const auto& line : frame.lines()) {
        for (const auto& run : line->glyphRuns()) {
            if (run->stringRange().location == location) {
                return run;
            }
        }
    }
    return nullptr;
}

// The padding makes the block larger than its text, so background shows around the glyphs.
std::shared_ptr<KXTextBlock> backgroundBlock(const QColor& color) {
    auto block = std::make_shared<KXTextBlock>();
    block->setBackgroundColor(color);
    block->setPadding(EdgeInsets(6, 6, 6, 6));
    return block;
}

} // namespace

// The same frame is drawn three times and only the handler changes: none, one that leaves
// drawDefault true, and one that sets it to false. Just the second shows the background.
TEST(KXCoreTextLayoutFrameDrawing, BlockBackgroundsNeedAHandlerThatLetsThemDraw) {
    const QColor yellow(250, 220, 0);
    const auto block = backgroundBlock(yellow);
    AttributedString string(QStringLiteral("Boxed paragraph\n"), plain());
    // The range takes in the newline, so the whole paragraph carries the block.
    string.addAttribute(KXHTMLElement::kTextBlocksKey,
                        makeSharedObjectList(std::vector<std::shared_ptr<KXTextBlock>>{block}),
                        TextRange{0, string.length()});
    const auto frame = keepingFrame(string);
    ASSERT_FALSE(frame->lines().empty());
    // The frame draws the block as its own layout placed it.
    const auto laidOut = frame->textBlocksAtIndex(0);
    ASSERT_EQ(laidOut.size(), 1u);
    ASSERT_TRUE(laidOut.front()->hasSetOrigin());
    // toAlignedRect() rounds outwards, so pixels the background covers only in part are inside the
    // area too.
    const QRect area = frame->_frameForTextBlock(*laidOut.front(), 0).toAlignedRect();

    EXPECT_EQ(countNear(drawFrame(*frame), area, yellow), 0);

    int calls = 0;
    QRectF handed;
    frame->setTextBlockHandler([&](const KXCoreTextLayoutFrame::TextBlockRef& handedBlock,
                                   const QRectF& rect, QPainter* context, bool* drawDefault) {
        ++calls;
        // This compares pointers: the handler must receive the very block that textBlocksAtIndex()
        // returned.
        EXPECT_EQ(handedBlock, laidOut.front());
        EXPECT_NE(context, nullptr);
        EXPECT_TRUE(*drawDefault);
        handed = rect;
    });
    // A third of the area is enough, because the black glyphs and the outward rounding take away
    // some yellow pixels.
    EXPECT_GT(countNear(drawFrame(*frame), area, yellow), area.width() * area.height() / 3);
    EXPECT_EQ(calls, 1); // each block once, however many runs it spans
    EXPECT_EQ(handed, frame->_frameForTextBlock(*laidOut.front(), 0));

    frame->setTextBlockHandler(
        [](const auto&, const QRectF&, QPainter*, bool* drawDefault) { *drawDefault = false; });
    EXPECT_EQ(countNear(drawFrame(*frame), area, yellow), 0);
}

TEST(KXCoreTextLayoutFrameDrawing, DecorationsSitWhereTheirRunIsDrawn) {
    const QColor red(220, 0, 0);
    struct Case {
        const char* name;
        int superscript;
    };
    // The three cases share one expectation: lines are placed relative to the run's rectangle
    // after it has been raised or lowered.
    for (const Case c : {Case{"plain", 0}, Case{"superscript", 1}, Case{"subscript", -1}}) {
        AttributedString string(QStringLiteral("xx "), plain());
        AttributeMap decorated = with(plain(), {{TextAttributeName::foregroundColor, red},
                                                {KXHTMLElement::kUnderlineKey, true},
                                                {KXHTMLElement::kStrikeOutKey, true}});
        if (c.superscript != 0) {
            decorated[TextAttributeName::superscript] = c.superscript;
        }
        string.append(QStringLiteral("mmmm"), decorated);
        string.append(QStringLiteral(" zz"), plain());
        const auto frame = keepingFrame(string);
        // "xx " takes indexes 0 to 2, so the decorated run starts at 3.
        const auto run = runAt(*frame, 3);
        ASSERT_NE(run, nullptr) << c.name;
        QRectF rect = run->frame();
        // run->frame() does not contain the superscript shift, so it is added here. Image y grows
        // downwards: with an ascent of 20 a superscript moves by -9.4 and a subscript by +5.
        if (c.superscript > 0) {
            rect.translate(0, -0.47 * run->ascent());
        } else if (c.superscript < 0) {
            rect.translate(0, 0.25 * run->ascent());
        }
        const QImage image = drawFrame(*frame);
        // The ends are left out by 2 pixels, so that fractional run edges do not lower the count.
        const auto rows = fullRows(image, int(rect.left()) + 2, int(rect.right()) - 2, red);
        // Worked through for top 10, height 24 and descent 5: the strike is round(10 + 12 + 1) +
        // 0.5 = 23.5, the centre of row 23. The underline is round(10 + 24 - 5 + 1) + 1 = 31, the
        // border between rows 30 and 31, and either row satisfies hasRowNear().
        const double strike = std::round(rect.top() + rect.height() * 0.5 + 1) + 0.5;
        const double underline = std::round(rect.top() + rect.height() - run->descent() + 1) + 1;
        EXPECT_TRUE(hasRowNear(rows, strike)) << c.name;
        EXPECT_TRUE(hasRowNear(rows, underline)) << c.name;
        // The plain neighbours carry no line.
        const QRectF before = runAt(*frame, 0)->frame();
        EXPECT_TRUE(fullRows(image, int(before.left()) + 1, int(before.left()) + 8, red).empty());
    }
}

TEST(KXCoreTextLayoutFrameDrawing, ARunBackgroundRisesWithASuperscript) {
    const QColor blue(0, 80, 240);
    AttributedString string(QStringLiteral("ab "), plain());
    string.append(QStringLiteral("mm"), with(plain(), {{KXHTMLElement::kBackgroundColorKey, blue},
                                                       {TextAttributeName::superscript, 1}}));
    string.append(QStringLiteral(" cd"), plain());
    const auto frame = keepingFrame(string);
    const auto run = runAt(*frame, 3);
    ASSERT_NE(run, nullptr);
    const QRectF raised = run->frame().translated(0, -0.47 * run->ascent());
    const QImage image = drawFrame(*frame);
    const int x = int(raised.center().x());
    // One row below the raised top is still above the low letters "mm", so the sample meets the
    // fill and not ink.
    EXPECT_TRUE(near(image.pixel(x, int(raised.top()) + 1), blue));
    // Below the raised rectangle, where the run would sit unraised, there is no fill.
    EXPECT_FALSE(near(image.pixel(x, int(raised.bottom()) + 3), blue));
}

// The flag is set by hand on a line that is already laid out. Drawing reads it at that moment, so
// the frame needs no new layout between the two pictures.
TEST(KXCoreTextLayoutFrameDrawing, AHyphenatedLineEndsWithADrawnHyphen) {
    const auto frame = keepingFrame(AttributedString(QStringLiteral("hyphen"), plain()));
    ASSERT_EQ(frame->lines().size(), 1u);
    const auto& line = frame->lines().front();
    const auto& run = line->glyphRuns().back();
    const QRect after(int(run->frame().x() + run->width()), int(run->frame().top()), 12,
                      int(run->frame().height()));
    // This first count shows that the 12 pixels after the last glyph are empty, so ink found there
    // later must be the hyphen.
    EXPECT_EQ(countNear(drawFrame(*frame), after, Qt::black), 0);
    line->setHasHyphenate(true);
    EXPECT_GT(countNear(drawFrame(*frame), after, Qt::black), 4);
}

// The shadows are offset in opposite diagonal directions so that neither copy covers the other,
// and both stay visible beside the black text.
TEST(KXCoreTextLayoutFrameDrawing, ARunWithTwoShadowsIsPaintedOncePerShadow) {
    const QColor red(230, 0, 0);
    const QColor blue(0, 0, 230);
    AttributedString string(
        QStringLiteral("Shadow"),
        with(plain(), {{KXHTMLElement::kShadowsKey, ShadowList{Shadow{red, QSizeF(5, 5), 0},
                                                               Shadow{blue, QSizeF(-5, -5), 0}}}}));
    const auto frame = keepingFrame(string);
    const QImage image = drawFrame(*frame);
    // Growing the line's frame by 8 leaves room for the offsets of 5 on all sides.
    const QRect area = frame->lines().front()->frame().adjusted(-8, -8, 8, 8).toAlignedRect();
    EXPECT_GT(countNear(image, area, red), 10);
    EXPECT_GT(countNear(image, area, blue), 10);
    EXPECT_GT(countNear(image, area, Qt::black), 10);
}

TEST(KXCoreTextLayoutFrameDrawing, ImagesAreDrawnOnlyWhenAsked) {
    const QColor green(0, 200, 0);
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(green);
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize(QSizeF(30, 20));
    attachment->setContents(picture);
    AttributedString string(QStringLiteral("a \uFFFC b"), plain());
    // The placeholder at index 2 needs both attributes: the attachment supplies the picture, the
    // run delegate reserves its room in the line.
    string.addAttribute(TextAttributeName::attachment, attachment, TextRange{2, 1});
    string.addAttribute(TextAttributeName::runDelegate, attachmentRunDelegate(attachment),
                        TextRange{2, 1});
    const auto frame = keepingFrame(string);
    const auto run = runAt(*frame, 2);
    ASSERT_NE(run, nullptr);
    const QRect area = run->frame().toAlignedRect();
    // The picture has 30 * 20 = 600 pixels; asking for more than 400 leaves a margin for edges
    // that do not fall on whole pixels.
    EXPECT_GT(countNear(drawFrame(*frame, true), area, green), 400);
    EXPECT_EQ(countNear(drawFrame(*frame, false), area, green), 0);
}

// Calls the block drawing directly with a fixed rectangle, so the frame's own text "x" plays no
// part. One block is reused throughout, and each step keeps whatever settings it does not change.
TEST(KXCoreTextLayoutFrameDrawing, BordersOfABlock) {
    const QColor red(220, 0, 0);
    const QColor yellow(250, 220, 0);
    const QRectF rect(40, 40, 100, 60);
    const auto frame = keepingFrame(AttributedString(QStringLiteral("x"), plain()));
    auto block = std::make_shared<KXTextBlock>();
    block->setBorderColor({red, red, red, red});

    // A uniform solid border around the background, both grown by the border width.
    block->setBorder(EdgeInsets(2, 2, 2, 2));
    // EdgeInsets carries one style number per side here, separate from the widths in setBorder().
    // The pictures below show 2 drawn as a solid line and 4 as a dashed one.
    block->setBorderStyle(EdgeInsets(2, 2, 2, 2));
    block->setBackgroundColor(yellow);
    QImage image =
        paint([&](QPainter& p) { frame->drawBackgroundAndBorderForTextBlock(*block, &p, rect); });
    // The rectangle covers x 40 to 140 and y 40 to 100. Grown by 2 it runs from 38 to 142 and from
    // 38 to 102, which is where the four edge samples lie; x = 33 is clearly outside.
    EXPECT_TRUE(near(image.pixel(90, 70), yellow));
    EXPECT_TRUE(near(image.pixel(38, 70), red)); // the left edge of the grown rectangle
    EXPECT_TRUE(near(image.pixel(90, 38), red));
    EXPECT_TRUE(near(image.pixel(142, 70), red));
    EXPECT_TRUE(near(image.pixel(90, 102), red));
    EXPECT_FALSE(near(image.pixel(33, 70), red));

    // Dashed: the top edge has gaps.
    block->setBorderStyle(EdgeInsets(4, 4, 4, 4));
    block->setBackgroundColor(std::nullopt);
    image =
        paint([&](QPainter& p) { frame->drawBackgroundAndBorderForTextBlock(*block, &p, rect); });
    // One pixel row of the top edge, 100 long. A solid line would fill nearly all of it, so a
    // count between 20 and 80 proves both dashes and gaps.
    const int dashed = countNear(image, QRect(40, 38, 100, 1), red);
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 80);

    // Only a top side: a line above the rectangle, nothing at the sides.
    block->setBorder(EdgeInsets(2, 0, 0, 0));
    block->setBorderStyle(EdgeInsets(2, 0, 0, 0));
    image =
        paint([&](QPainter& p) { frame->drawBackgroundAndBorderForTextBlock(*block, &p, rect); });
    // The area holds 200 pixels in two rows. Needing more than 150 means a line one pixel thick,
    // with at most 100, would fail.
    EXPECT_GT(countNear(image, QRect(40, 38, 100, 2), red), 150);
    EXPECT_EQ(countNear(image, QRect(30, 45, 9, 50), red), 0);
    // This area reaches down to y 114 and so covers the inside of the block and the place of the
    // bottom edge at 102.
    EXPECT_EQ(countNear(image, QRect(40, 45, 100, 70), red), 0);

    // A side without a colour is not drawn.
    block->setBorderColor({QColor(), red, red, red});
    // The colour list begins with the top side. That is the one side with a width here, so nothing
    // is drawn although the other three have colours.
    image =
        paint([&](QPainter& p) { frame->drawBackgroundAndBorderForTextBlock(*block, &p, rect); });
    EXPECT_EQ(countNear(image, image.rect(), red), 0);
}

TEST(KXCoreTextLayoutFrameDrawing, TableRowsDrawTheirGrid) {
    const auto frame = keepingFrame(AttributedString(QStringLiteral("x"), plain()));
    auto table = std::make_shared<KXTextBlock>();
    // Builds the block list of one cell, outermost first: the shared table, then the cell itself.
    auto makeCell = [&](QRectF box) {
        auto cell = std::make_shared<KXTextBlock>();
        cell->setBorder(EdgeInsets(1, 1, 1, 1));
        // A box of that size: its origin, content width and height inside the 1-point borders.
        cell->resetOrigin(box.topLeft());
        // The borders take 1 point on each side, so a box of 100 by 30 gets content of 98 by 28.
        // The check of frameOfBlock() confirms that the parts add up to the box again.
        cell->setCaculatedContentWidth(box.width() - 2);
        cell->setRemainHeight(box.height() - 2);
        EXPECT_EQ(cell->frameOfBlock(), box);
        return KXCoreTextLayoutFrame::TextBlockList{table, cell};
    };
    // The cells differ in height, 30 and 40, to show that the tallest one sets the height of the
    // row.
    const std::vector<KXCoreTextLayoutFrame::TextBlockList> first = {
        makeCell(QRectF(20, 20, 100, 30)), makeCell(QRectF(120, 20, 80, 40))};
    // The second row starts at 66: the first starts at 20, is 40 tall and has 6 points below it.
    const std::vector<KXCoreTextLayoutFrame::TextBlockList> last = {
        makeCell(QRectF(20, 66, 100, 30)), makeCell(QRectF(120, 66, 80, 30))};
    const QImage image = paint([&](QPainter& p) {
        p.setPen(Qt::black);
        // The flag is true for the last row, which closes the grid with a bottom line. The first
        // row drawn also sets firstRowFrame(), which the second call leaves as it is.
        frame->drawRowBlocks(first, &p, false);
        frame->drawRowBlocks(last, &p, true);
    });
    // The first row is 40 tall (its tallest cell) plus the 6 points below it.
    EXPECT_EQ(frame->firstRowFrame(), QRectF(19, 20, 200 - 20 + 1, 46));
    // Vertical lines run one point left of a cell's origin, so cells at 20 and 120 give 19 and
    // 119. The row's frame starts at 19 and is 181 wide, which puts its right side at 200.
    const int left = 19;
    const int separator = 119;
    // 35 lies in the first row and 80 in the second, so the vertical lines must show in both. The
    // span from x 60 to 99 is inside the first column and must stay empty.
    for (const int y : {35, 80}) {
        EXPECT_GT(countNear(image, QRect(left - 1, y, 3, 1), Qt::black), 0) << y;
        EXPECT_GT(countNear(image, QRect(separator - 1, y, 3, 1), Qt::black), 0) << y;
        EXPECT_GT(countNear(image, QRect(199, y, 3, 1), Qt::black), 0) << y;
        EXPECT_EQ(countNear(image, QRect(60, y, 40, 1), Qt::black), 0) << y;
    }
    // The last row ends at 66 + 30 = 96, the middle of the three pixel rows searched. One full row
    // gives 150 pixels, enough to exceed 140.
    EXPECT_GT(countNear(image, QRect(30, 95, 150, 3), Qt::black), 140); // the last row's bottom
}

TEST(KXCoreTextLayoutFrameDrawing, TheDebugFlagFlips) {
    const bool before = KXCoreTextLayoutFrame::shouldDrawDebugFrame();
    KXCoreTextLayoutFrame::reverseShouldDrawDebugFrame();
    EXPECT_NE(KXCoreTextLayoutFrame::shouldDrawDebugFrame(), before);
    const auto frame = keepingFrame(AttributedString(QStringLiteral("debug"), plain()));
    const QImage image = drawFrame(*frame);
    EXPECT_GT(countNear(image, image.rect(), QColor(255, 120, 120)), 0); // the run fill
    // The flag outlasts this test; left on, the debug fill would appear in frames drawn by later
    // tests. The checks above use EXPECT and not ASSERT, so a failed one still reaches this line.
    KXCoreTextLayoutFrame::reverseShouldDrawDebugFrame();
    EXPECT_EQ(KXCoreTextLayoutFrame::shouldDrawDebugFrame(), before);
}

TEST(KXCoreTextLayoutFrameDrawing, NothingIsDrawnWithoutAPainterOrLines) {
    const auto frame = keepingFrame(AttributedString(QStringLiteral("text"), plain()));
    // A null painter must simply be accepted; there is no picture to check.
    frame->drawInContext(nullptr, true);
    const QImage image = paint([&](QPainter& p) {
        // The single line sits near the top of the frame at y 10, while the clip covers y 150 to
        // 160, so the two do not meet.
        p.setClipRect(QRectF(0, 150, 50, 10));
        frame->drawInContext(&p, true);
    });
    EXPECT_EQ(countNear(image, image.rect(), Qt::black), 0);
}

TEST(KXCoreTextLayoutFrameDrawing, AHyphenatedJustifiedLineShowsItsHyphenAfterTheLastGlyph) {
    ParagraphStyle justified;
    justified.alignment = ParagraphAlignment::Justified;
    const AttributeMap attributes = with(plain(), {{TextAttributeName::paragraphStyle, justified}});
    const QString prefix = QStringLiteral("The quick fox saw the ");
    const QString text = prefix + QStringLiteral("extraordinarily lazy dog asleep in the sun");
    // Room for the prefix, seven letters of the long word and a hyphen.
    const auto measured =
        Typesetter(AttributedString(prefix + QStringLiteral("extraor-"), attributes))
            .createLine(TextRange{0, 0});
    // The half point is slack, so that a first line of exactly the measured width still fits.
    const double width = measured->width() + 0.5;
    const auto frame = keepingFrame(AttributedString(text, attributes),
                                    QRectF(10, 10, width, KXCoreTextLayoutFrame::kOpenHeight));
    ASSERT_GE(frame->lines().size(), 2u);
    const auto& line = frame->lines().front();
    // Here the layout itself sets the flag when it breaks the long word, whereas the earlier
    // hyphen test sets it by hand.
    ASSERT_TRUE(line->hasHyphenate());
    const QImage image = drawFrame(*frame);
    const auto& run = line->glyphRuns().back();
    const double end = run->frame().x() + run->width();
    // The hyphen sits on the x-height band just after the last glyph, inside the measure.
    const double baseline = line->baselineOrigin().y();
    EXPECT_GT(countNear(image, QRect(int(end), int(baseline - 10), 9, 8), Qt::black), 2);
    // Starting 14 pixels past the last glyph, nothing may be drawn: the hyphen follows the text
    // directly.
    EXPECT_EQ(countNear(image, QRect(int(end) + 14, int(baseline - 20), 20, 24), Qt::black), 0);
}

TEST(KXCoreTextLayoutFrameDrawing, AHorizontalRuleSpansTheFrame) {
    const QColor rule(0, 120, 0);
    AttributedString string(QStringLiteral("above\n"), plain());
    // The rule is a paragraph of its own, a single space and a newline, and takes its colour from
    // the background attribute. That gives the three lines checked below.
    string.append(QStringLiteral(" \n"),
                  with(plain(), {{kKXHorizontalRuleStyle, true},
                                 {KXHTMLElement::kBackgroundColorKey, rule}}));
    string.append(QStringLiteral("below"), plain());
    const auto frame = keepingFrame(string);
    ASSERT_EQ(frame->lines().size(), 3u);
    const QImage image = drawFrame(*frame);
    // The frame spans x 10 to 310. The searched span of 289 pixels lies inside it, and a row needs
    // 261 of them in the rule's colour.
    const auto rows = fullRows(image, 12, 300, rule);
    ASSERT_FALSE(rows.empty());
    const auto& line = frame->lines()[1];
    EXPECT_GE(rows.front(), int(line->frame().top()));
    EXPECT_LE(rows.back(), int(line->frame().bottom()) + 1);
    // Nothing past the frame's width.
    EXPECT_EQ(countNear(image, QRect(312, 0, 8, kCanvasHeight), rule), 0);
}

TEST(KXCoreTextLayoutFrameDrawing, ALaidOutTableDrawsItsGrid) {
    auto table = std::make_shared<KXTextBlock>();
    AttributedString string(QStringLiteral("Before\n"), plain());
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto cell = std::make_shared<KXTextBlock>();
            cell->setBorder(EdgeInsets(1, 1, 1, 1)); // widths without a style: only the grid
            AttributeMap attributes = plain();
            // The cells list the same table object first, which is what ties the four paragraphs
            // together as one table.
            attributes[KXHTMLElement::kTextBlocksKey] =
                makeSharedObjectList(std::vector<std::shared_ptr<KXTextBlock>>{table, cell});
            // The point holds the row in x and the column in y.
            attributes[kKXTableCellPositionAttribute] = QPointF(row, column);
            string.append(QStringLiteral("cell %1 %2\n").arg(row).arg(column), attributes);
        }
    }
    string.append(QStringLiteral("After"), plain());
    const auto frame = keepingFrame(string);
    const QImage image = drawFrame(*frame);
    // This has to be read after drawFrame(), because drawing the first row is what records its
    // frame.
    const QRectF grid = frame->firstRowFrame();
    ASSERT_GT(grid.width(), 0);
    // Equal columns: the separator sits in the middle of the 300-point frame.
    const int middle = int(10 + 150 - 1);
    // Sampling at half the height of the row keeps clear of its horizontal lines.
    const int y = int(grid.center().y());
    EXPECT_GT(countNear(image, QRect(middle - 1, y, 3, 1), Qt::black), 0);
    EXPECT_GT(countNear(image, QRect(int(grid.left()) - 1, y, 3, 1), Qt::black), 0);
    // 60 pixels of the top line, all within the first column, which ends at the separator at 159.
    EXPECT_GT(countNear(image, QRect(60, int(grid.top()) - 1, 60, 3), Qt::black), 50);
}

} // namespace kxcoretextlayoutframedrawingtest
