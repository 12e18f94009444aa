/*
 * Checks the glyph runs a Typesetter makes from an attributed string: where the text splits, how
 * positions, advances, widths and bounds agree, and what drawing leaves in an image. Apart from
 * one test that fills GlyphRun::Data by hand, the tests get a line from lineOf and query or draw
 * its runs. Expected numbers come from the same font's metrics or from neighbouring runs, and the
 * drawing tests count or compare pixels.
 */
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyphruntest {

using namespace platform;

namespace {

Font latin(double size = 17) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

// The Typesetter is a temporary that is gone when this returns, so the line and its runs have to
// stay usable without it.
std::shared_ptr<const TextLine> lineOf(const AttributedString& string) {
    return Typesetter(string).createLine(TextRange{0, 0});
}

} // namespace

TEST(GlyphRun, RunsSplitWhereverAttributesChange) {
    AttributedString string(QStringLiteral("abcdefgh"), {{TextAttributeName::font, latin()}});
    // A range is a location and a length: red covers characters 2 to 4 and the next attribute 4
    // and 5, so both apply to character 4. The edges 0, 2, 4, 5, 6 and 8 therefore give five runs.
    string.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::red), TextRange{2, 3});
    string.addAttribute(QStringLiteral("KXUnderline"), true, TextRange{4, 2});
    const auto line = lineOf(string);
    const auto& runs = line->glyphRuns();
    // An ASSERT, since the loop and the checks after it index the runs and would read past the end
    // if there were fewer.
    ASSERT_EQ(runs.size(), 5u);
    const std::vector<TextRange> ranges = {{0, 2}, {2, 2}, {4, 1}, {5, 1}, {6, 2}};
    double pen = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]->stringRange(), ranges[i]);
        // A run's origin is the sum of the widths before it, measured from the start of the line;
        // after the last run that sum is the line's width.
        EXPECT_NEAR(runs[i]->originX(), pen, 1e-9) << i;
        pen += runs[i]->width();
    }
    EXPECT_NEAR(pen, line->width(), 1e-9);
    // A missing attribute answers null, so the dereferences below hold only for runs inside the
    // attribute's range.
    EXPECT_EQ(runs[0]->attribute(TextAttributeName::foregroundColor), nullptr);
    EXPECT_EQ(*runs[1]->attribute(TextAttributeName::foregroundColor)->color(), QColor(Qt::red));
    EXPECT_TRUE(runs[2]->attribute(QStringLiteral("KXUnderline"))->toBool());
    EXPECT_NE(runs[2]->attribute(TextAttributeName::foregroundColor), nullptr);
    EXPECT_EQ(runs[3]->attribute(TextAttributeName::foregroundColor), nullptr);
    // The last run lies outside both added ranges and keeps only the font.
    EXPECT_EQ(runs[4]->attributes().size(), 1u);
}

TEST(GlyphRun, PositionsAdvancesAndBoundsAgree) {
    const Font face = latin();
    const auto line =
        lineOf(AttributedString(QStringLiteral("Wavy text"), {{TextAttributeName::font, face}}));
    const auto& run = line->glyphRuns().front();
    // One glyph for each of the nine characters; the fixed indices below, up to positions[5], rely
    // on it.
    ASSERT_EQ(run->glyphCount(), 9);
    const auto positions = run->positions();
    for (qsizetype i = 0; i + 1 < run->glyphCount(); ++i) {
        EXPECT_NEAR(positions[size_t(i + 1)].x(),
                    positions[size_t(i)].x() + run->advances()[size_t(i)], 1e-9);
        EXPECT_EQ(positions[size_t(i)].y(), 0);
    }
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    // A length of 0 takes in everything from the first glyph to the end of the run, as with text
    // ranges.
    EXPECT_DOUBLE_EQ(run->typographicBounds(0, 0, &ascent, &descent, &leading), run->width());
    EXPECT_DOUBLE_EQ(ascent, face.ascent());
    EXPECT_DOUBLE_EQ(descent, face.descent());
    // Glyphs 2, 3 and 4 are measured, so their width is the distance from the position of glyph 2
    // to that of glyph 5.
    EXPECT_NEAR(run->typographicBounds(2, 3, nullptr, nullptr, nullptr),
                positions[5].x() - positions[2].x(), 1e-9);
    // Without a length the positions run to the end: 9 - 7 = 2 glyphs.
    EXPECT_EQ(run->positions(7).size(), 2u);
    EXPECT_EQ(run->positions(2, 3).front(), positions[2]);
    EXPECT_FALSE(run->isRightToLeft());
    EXPECT_FALSE(run->isDelegated());
}

TEST(GlyphRun, ARunDelegateSizesItsRun) {
    // The callbacks answer ascent, descent and width in this order, as the checks on the middle
    // run show.
    const auto delegate = std::make_shared<const RunDelegate>(
        [] { return 40.0; }, [] { return 5.0; }, [] { return 60.0; });
    // The three bytes are one character, U+FFFC, at index 1. The literal is split because "b" is a
    // hexadecimal digit and would otherwise be read as part of the escape before it.
    AttributedString string(QString::fromUtf8("a\xEF\xBF\xBC"
                                              "b"),
                            {{TextAttributeName::font, latin()}});
    string.addAttribute(TextAttributeName::runDelegate, delegate, TextRange{1, 1});
    const auto line = lineOf(string);
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[1]->isDelegated());
    EXPECT_DOUBLE_EQ(runs[1]->width(), 60);
    EXPECT_DOUBLE_EQ(runs[1]->ascent(), 40);
    EXPECT_DOUBLE_EQ(runs[1]->descent(), 5);
    // The tallest run sets the ascent of the whole line, here the delegate's 40 over the 17 point
    // text beside it.
    EXPECT_DOUBLE_EQ(line->ascent(), 40);
    EXPECT_DOUBLE_EQ(runs[2]->originX(), runs[0]->width() + 60);
    EXPECT_TRUE(runs[1]->glyphOutlines().isEmpty());
}

TEST(GlyphRun, PositionsCanBeCopiedWhenTheRunKeepsNoArray) {
    // Both runs get the same data except for the flag. Their width is the sum of the advances, 10
    // + 11 = 21, and not the last position.
    GlyphRun::Data data;
    data.font = latin();
    data.glyphs = {latin().glyphForCodePoint(U'a'), latin().glyphForCodePoint(U'b')};
    data.positions = {QPointF(0, 0), QPointF(10, 0)};
    data.advances = {10, 11};
    data.stringIndices = {0, 1};
    data.stringRange = TextRange{0, 2};
    const GlyphRun keeping(data);
    data.keepsPositionArray = false;
    const GlyphRun copying(data);
    EXPECT_NE(keeping.positionsPointer(), nullptr);
    // A null pointer here is a normal answer, not an empty run: callers then have to take the copy
    // that positions() returns.
    EXPECT_EQ(copying.positionsPointer(), nullptr);
    EXPECT_EQ(copying.positions(), keeping.positions());
    EXPECT_DOUBLE_EQ(copying.width(), 21);
}

TEST(GlyphRun, ObliqueRunsLeanAndLeaveThePainterAsTheyFoundIt) {
    const Font upright = latin(40);
    const Font oblique = upright.withSyntheticOblique();
    const auto uprightLine =
        lineOf(AttributedString(QStringLiteral("I"), {{TextAttributeName::font, upright}}));
    const auto obliqueLine =
        lineOf(AttributedString(QStringLiteral("I"), {{TextAttributeName::font, oblique}}));
    const auto& uprightRun = uprightLine->glyphRuns().front();
    const auto& obliqueRun = obliqueLine->glyphRuns().front();
    EXPECT_TRUE(uprightRun->textMatrix().isIdentity());
    EXPECT_FALSE(obliqueRun->textMatrix().isIdentity());
    // The top of the "I" moves right by a quarter of its height.
    const QRectF straight = uprightRun->imageBounds();
    const QRectF leaning = obliqueRun->imageBounds();
    // The foot of the letter stays in place, so the whole lean shows up as extra width: a letter
    // 28 high would come out about 7 wider.
    EXPECT_NEAR(leaning.width() - straight.width(), 0.25 * straight.height(), 0.5);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter starts with a transform that is not the identity, so a draw that merely reset it
    // would be noticed too.
    painter.translate(5, 5);
    const QTransform before = painter.transform();
    obliqueRun->draw(painter, QPointF(10, 60));
    EXPECT_EQ(painter.transform(), before);
}

TEST(GlyphRun, SyntheticBoldRunsDrawThickerInTheSameSpace) {
    const Font regular = latin(40);
    const Font bold = regular.withSyntheticBold();
    // Dark pixels of "Il" drawn in a font, and the run's width and ink bounds.
    const auto inkOf = [](const Font& font, double* width, QRectF* bounds) {
        const auto line =
            lineOf(AttributedString(QStringLiteral("Il"), {{TextAttributeName::font, font}}));
        const auto& run = line->glyphRuns().front();
        *width = run->width();
        *bounds = run->imageBounds();
        QImage image(100, 70, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            run->draw(painter, QPointF(10, 55));
        }
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    double regularWidth = 0;
    double boldWidth = 0;
    QRectF regularBounds;
    QRectF boldBounds;
    const int regularInk = inkOf(regular, &regularWidth, &regularBounds);
    const int boldInk = inkOf(bold, &boldWidth, &boldBounds);
    // Exactly equal, since synthetic bold leaves the advances alone: text set in either font
    // breaks and lines up the same way.
    EXPECT_EQ(boldWidth, regularWidth);
    // Two stems each thickened by a twenty-fourth of an em (1.7 of about 4.4 points).
    EXPECT_GT(boldInk, regularInk * 5 / 4);
    // The ink does grow, by the offset once for the whole run and not once for each letter.
    EXPECT_NEAR(boldBounds.width() - regularBounds.width(), bold.syntheticBoldOffset(), 1e-6);
}

TEST(GlyphRun, DrawsInItsForegroundColour) {
    AttributedString string(QStringLiteral("MM"), {{TextAttributeName::font, latin(40)}});
    string.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::blue), TextRange{0, 2});
    const auto line = lineOf(string);
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        line->glyphRuns().front()->draw(painter, QPointF(5, 45));
    }
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels blend blue with white, which raises red and green but keeps blue high.
            // They are not counted here, and they do not trip the check for black below either.
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                ++blue;
            }
            EXPECT_FALSE(c.red() < 100 && c.blue() < 100) << x << "," << y; // nothing black
        }
    }
    EXPECT_GT(blue, 100);
}

TEST(GlyphRun, DrawsOnSeveralThreadsAtOnce) {
    // Tiles of a page are drawn on worker threads while the main thread draws too: each thread
    // draws with fonts of its own, and every picture comes out as one thread alone draws it.
    const auto line = lineOf(AttributedString(QStringLiteral("Quartz glyphs, 漢字 and more."),
                                              {{TextAttributeName::font, latin(23)}}));
    const auto drawn = [&line] {
        QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(1.5, 1.5);
        for (const auto& run : line->glyphRuns()) {
            // Each run is given the line's origin rather than a pen moved along by the widths, as
            // a run knows its own offset in the line.
            run->draw(painter, QPointF(4, 30));
        }
        return image;
    };
    // The reference picture is drawn before any thread starts.
    const QImage alone = drawn();
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    // Each thread adds only to its own element, so the counters need no lock; they are read after
    // the threads are joined.
    std::vector<int> same(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while the thread runs.
        threads.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                same[size_t(i)] += drawn() == alone ? 1 : 0;
            }
        });
    }
    int sameOnMain = 0;
    for (int round = 0; round < kRounds; ++round) {
        sameOnMain += drawn() == alone ? 1 : 0;
    }
    // Destroying a thread that was not joined ends the program, so nothing between starting and
    // joining may leave the test early, as a failing ASSERT would.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(sameOnMain, kRounds);
    for (int count : same) {
        EXPECT_EQ(count, kRounds);
    }
}

} // namespace glyphruntest
