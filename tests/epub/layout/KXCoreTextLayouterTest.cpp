/*
 * Exercises the object that turns one attributed string into laid-out frames. It makes a
 * framesetter for its string, hands the same one to later callers, including callers on several
 * threads, and replaces it once the text differs or it is discarded. Frames are either returned
 * straight to the caller by layoutFrameWithRect or kept in a list by addTextFrameWithFrame and
 * read back by index. The remaining cases cover the suggested size for a given width and the null
 * answers for an absent string, a range past the end and an unknown index.
 */
#include "epub/layout/KXCoreTextLayouter.h"

#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace kxcoretextlayoutertest {

using namespace platform;

namespace {

Font latin(double size = 17) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

AttributedString text(const QString& string, double size = 17) {
    return AttributedString(string, {{TextAttributeName::font, latin(size)}});
}

// Trailing spaces are taken off the typeset width, which leaves the visible extent that the
// suggested width is compared with.
double lineWidth(const AttributedString& string) {
    const auto line = Typesetter(string).createLine(TextRange{0, 0});
    return line->width() - line->trailingWhitespaceWidth();
}

} // namespace

// An absent string gives null instead of a layouter over empty text, so callers of create have to
// check the result.
TEST(KXCoreTextLayouter, AMissingStringMakesNoLayouter) {
    EXPECT_EQ(KXCoreTextLayouter::create(std::nullopt), nullptr);
    const auto layouter = KXCoreTextLayouter::create(text(QStringLiteral("page")));
    ASSERT_NE(layouter, nullptr);
    EXPECT_EQ(layouter->attributedString().string(), QStringLiteral("page"));
}

TEST(KXCoreTextLayouter, FramesShareOneFramesetterUntilTheStringChanges) {
    const auto layouter = KXCoreTextLayouter::create(text(QStringLiteral("one string\nof text")));
    const auto framesetter = layouter->framesetter();
    ASSERT_NE(framesetter, nullptr);
    const auto first = layouter->layoutFrameWithRect(QRectF(0, 0, 200, 400), TextRange{0, 0},
                                                     KXLineMarginScale{1, 1});
    // This frame differs from the first in width, start position and line scale, none of which may
    // cause a new framesetter. Its length of 0 again means up to the end of the string.
    const auto second = layouter->layoutFrameWithRect(QRectF(0, 0, 100, 400), TextRange{4, 0},
                                                      KXLineMarginScale{1.4, 1});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->lines().empty());
    EXPECT_FALSE(second->lines().empty());
    EXPECT_EQ(layouter->framesetter(), framesetter);

    // The same text again keeps it; other text makes the next frame use a new one.
    layouter->setAttributedString(text(QStringLiteral("one string\nof text")));
    // The string passed in is a new object with equal content, so the comparison must go by
    // content and not by identity.
    EXPECT_EQ(layouter->framesetter(), framesetter);
    layouter->setAttributedString(text(QStringLiteral("another string")));
    const auto renewed = layouter->framesetter();
    // The old framesetter is still held here, so its address cannot have been reused and the
    // inequality is meaningful.
    EXPECT_NE(renewed, framesetter);
    EXPECT_EQ(renewed->string().string(), QStringLiteral("another string"));
    const auto third = layouter->layoutFrameWithRect(QRectF(0, 0, 200, 400), TextRange{0, 0},
                                                     KXLineMarginScale{1, 1});
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->attributedStringFragment().string(), QStringLiteral("another string"));

    layouter->discardFramesetter();
    EXPECT_NE(layouter->framesetter(), renewed);
}

TEST(KXCoreTextLayouter, AFrameForARangePastTheEndIsNothing) {
    const auto layouter = KXCoreTextLayouter::create(text(QStringLiteral("short")));
    // The text has positions 0 to 4, so 5 is the first start that leaves nothing to lay out.
    EXPECT_EQ(layouter->layoutFrameWithRect(QRectF(0, 0, 200, 400), TextRange{5, 0},
                                            KXLineMarginScale{1, 1}),
              nullptr);
}

TEST(KXCoreTextLayouter, SuggestedSizeRoundsUpToWholePoints) {
    // Find the size at which the line is 100.2 points wide.
    const QString word = QStringLiteral("Suggested");
    // Width grows roughly in step with font size, so scaling by the wanted width over the measured
    // width lands close to the target.
    double size = 17 * 100.2 / lineWidth(text(word, 17));
    // Repeating the correction removes what is left of the error where width and size are not
    // exactly proportional.
    for (int i = 0; i < 8; ++i) {
        size *= 100.2 / lineWidth(text(word, size));
    }
    const AttributedString string = text(word, size);
    const double width = lineWidth(string);
    // The width must lie strictly between two whole numbers, or rounding up could not be told from
    // leaving it alone. At 100.2, rounding to nearest would give 100 instead of the expected 101.
    ASSERT_GT(width, 100.0);
    ASSERT_LT(width, 101.0);
    const auto layouter = KXCoreTextLayouter::create(string);
    const QSizeF suggested = layouter->suggestedFrameSizeToFitEntireStringConstraintedToWidth(300);
    EXPECT_EQ(suggested.width(), 101);
    EXPECT_EQ(suggested.height(), std::ceil(suggested.height()));
    EXPECT_GT(suggested.height(), 0);

    // A narrow width wraps the text, so it grows taller than one line.
    const auto paragraph =
        KXCoreTextLayouter::create(text(QStringLiteral("many words that need several lines")));
    const QSizeF narrow = paragraph->suggestedFrameSizeToFitEntireStringConstraintedToWidth(80);
    const QSizeF wide = paragraph->suggestedFrameSizeToFitEntireStringConstraintedToWidth(1000);
    EXPECT_LE(narrow.width(), 80);
    EXPECT_GT(narrow.height(), wide.height());
}

TEST(KXCoreTextLayouter, KeepsTheFramesItAdds) {
    const auto layouter = KXCoreTextLayouter::create(text(QStringLiteral("kept frames")));
    EXPECT_EQ(layouter->numberOfFrames(), 0);
    // With nothing added yet, even index 0 answers null.
    EXPECT_EQ(layouter->layoutFrameAtIndex(0), nullptr);
    layouter->addTextFrameWithFrame(QRectF(0, 0, 300, 100));
    layouter->addTextFrameWithFrame(QRectF(0, 0, 50, 100));
    ASSERT_EQ(layouter->numberOfFrames(), 2);
    const auto first = layouter->layoutFrameAtIndex(0);
    ASSERT_NE(first, nullptr);
    // All 11 characters fit in 300 by 100, so the visible range covers the whole string.
    EXPECT_EQ(first->visibleStringRange(), (TextRange{0, 11}));
    // Frames added this way get a line height scale of 1, as no scale is passed in.
    EXPECT_EQ(first->mScale().lineHeightScale, 1);
    // Two frames have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(layouter->layoutFrameAtIndex(2), nullptr);
    EXPECT_TRUE(layouter->description().startsWith(QLatin1Char('(')));
}

TEST(KXCoreTextLayouter, ThreadsAskingAtOnceGetOneFramesetter) {
    const auto layouter = KXCoreTextLayouter::create(text(QStringLiteral("shared by threads")));
    // The vector has its full size before any thread starts, so each thread writes its own element
    // and nothing is reallocated under them.
    std::vector<std::shared_ptr<const Framesetter>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] { seen[i] = layouter->framesetter(); });
    }
    // The results may be read only after every thread has been joined.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& framesetter : seen) {
        EXPECT_EQ(framesetter, seen.front());
    }
}

} // namespace kxcoretextlayoutertest
