/*
 * Checks how text is broken into lines and pages inside a rectangle, and where those lines are
 * placed. A frame made over a layouter keeps its lines, while one made straight from a string only
 * measures and reports the range that fits. Both modes have to end at the same character, or
 * pagination would lose or repeat text; an element marked page-break-before is the one case here
 * where they differ on purpose. Helpers build styled strings and kept frames, and many tests
 * derive the frame width from measured text so that a chosen character falls right at the edge.
 * Flags on a frame are set before its lines or visible range are first asked for.
 */
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/Operation.h"
#include "platform/core/OperationQueue.h"
#include "platform/text/Hyphenator.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kxcoretextlayoutframetest {

using namespace platform;

namespace {

// The first factor widens the gap between lines and the second multiplies paragraph spacing. With
// both at 1 the positions come from the font and the paragraph style alone.
constexpr KXLineMarginScale kPlainScale{1, 1};

// When the named font can't be found, a default-constructed Font takes its place. Widths and
// heights are therefore measured at run time in the tests and not written down as fixed numbers.
Font latin(double size = 16) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

Font cjk(double size = 20) {
    return *Font::systemFont(size);
}

// Mind the order of the last two arguments: the space before the paragraph comes first, then the
// space after it. styleWith(Left, 30, 20) gives an indent of 30 and 20 above, while
// styleWith(Left, 0, 0, 24) gives only 24 below.
std::shared_ptr<const ParagraphStyle> styleWith(ParagraphAlignment alignment,
                                                double firstLineIndent = 0,
                                                double spacingBefore = 0, double spacingAfter = 0) {
    ParagraphStyle style;
    style.alignment = alignment;
    style.firstLineHeadIndent = firstLineIndent;
    style.paragraphSpacingBefore = spacingBefore;
    style.paragraphSpacing = spacingAfter;
    return std::make_shared<const ParagraphStyle>(style);
}

AttributeMap attributes(const Font& font, std::shared_ptr<const ParagraphStyle> style) {
    return {{TextAttributeName::font, font}, {TextAttributeName::paragraphStyle, std::move(style)}};
}

AttributedString justifiedText(const QString& text, const Font& font) {
    return AttributedString(text, attributes(font, styleWith(ParagraphAlignment::Justified)));
}

// A keeping-mode frame over the whole string.
struct KeptFrame {
    // The layouter is handed to the frame by reference, so it is held here for as long as the
    // frame is in use. Members are destroyed in reverse order, which releases the frame before the
    // layouter it was made from.
    std::shared_ptr<KXCoreTextLayouter> layouter;
    std::shared_ptr<KXCoreTextLayoutFrame> frame;
};

// The range {0, 0} stands for the whole string, because a zero length means everything from that
// location on. The caller must bind both members, even when only the frame is looked at, so that
// the layouter lives to the end of the test.
KeptFrame keptFrame(const AttributedString& string, const QRectF& rect,
                    KXLineMarginScale scale = kPlainScale) {
    auto layouter = std::make_shared<KXCoreTextLayouter>(string);
    auto frame = KXCoreTextLayoutFrame::initWithFrame(rect, *layouter, TextRange{0, 0}, scale);
    return {layouter, frame};
}

// Works because a line's range counts from the start of the string that was laid out. The result
// includes trailing spaces and the newline when the line has taken them.
QString lineText(const AttributedString& string, const KXCoreTextLayoutLine& line) {
    return string.string().mid(line.stringRange().location, line.stringRange().length);
}

// Sets the text as one unwrapped line with a font and no paragraph style, so neither indent nor
// justification enters the width. Callers add 0.5 or 1 to it so that rounding can't push the last
// glyph out of a frame meant to fit it exactly.
double widthOf(const QString& text, const Font& font) {
    Typesetter typesetter(AttributedString(text, {{TextAttributeName::font, font}}));
    return typesetter.createLine(TextRange{0, 0})->width();
}

} // namespace

// The string has 7 characters. A range that starts inside it is cut to what is left, so {4, 100}
// becomes {4, 3}, while a start at 7 or beyond gives a null frame instead of an empty one. An
// empty string gives null as well, so callers have to test the pointer.
TEST(KXCoreTextLayoutFrame, CreationClipsTheRangeAndRefusesEmptyInput) {
    const AttributedString text(QStringLiteral("abc\ndef"), {{TextAttributeName::font, latin()}});
    KXCoreTextLayouter layouter(text);
    const QRectF rect(0, 0, 300, 300);
    struct Case {
        TextRange range;
        bool made;
        TextRange requested;
    };
    const Case cases[] = {
        {{0, 0}, true, {0, 7}},   // zero length: the rest of the string
        {{2, 3}, true, {2, 3}},   // inside
        {{4, 100}, true, {4, 3}}, // past the end: the rest
        {{7, 1}, false, {}},      // at the end
        {{9, 0}, false, {}},      // past the end
    };
    for (const Case& c : cases) {
        const auto frame =
            KXCoreTextLayoutFrame::initWithFrame(rect, layouter, c.range, kPlainScale);
        ASSERT_EQ(frame != nullptr, c.made) << c.range.location;
        if (frame) {
            EXPECT_EQ(frame->requestedStringRange(), c.requested);
            EXPECT_TRUE(frame->isKeepingMode());
            EXPECT_FALSE(frame->shouldClearTextBlocksFrame());
        }
    }
    EXPECT_EQ(KXCoreTextLayoutFrame::initWithFrame(rect, AttributedString(), kPlainScale), nullptr);
    // Without a layouter the frame is in measuring mode: the visible range is worked out, but no
    // line is stored. Code that needs positions or glyph frames has to use the keeping form.
    const auto measuring = KXCoreTextLayoutFrame::initWithFrame(rect, text, kPlainScale);
    ASSERT_NE(measuring, nullptr);
    EXPECT_FALSE(measuring->isKeepingMode());
    EXPECT_TRUE(measuring->shouldClearTextBlocksFrame());
    EXPECT_EQ(measuring->visibleStringRange(), (TextRange{0, 7}));
    EXPECT_TRUE(measuring->lines().empty());
}

// A last paragraph without a newline is counted as if it had one, so its range ends one past the
// string. "ab\ncde" has 6 characters, yet its second range {3, 4} ends at 7, the same as for
// "ab\ncde\n". Clip the last range before using it to cut the string.
TEST(KXCoreTextLayoutFrame, ParagraphRangesIncludeTheirNewlines) {
    struct Case {
        QString text;
        std::vector<TextRange> ranges;
    };
    const Case cases[] = {
        {QStringLiteral("ab\ncde"), {{0, 3}, {3, 4}}},
        {QStringLiteral("ab\ncde\n"), {{0, 3}, {3, 4}}},
        {QStringLiteral("\n\nx"), {{0, 1}, {1, 1}, {2, 2}}},
        {QStringLiteral("x"), {{0, 2}}},
    };
    for (const Case& c : cases) {
        const auto frame = KXCoreTextLayoutFrame::initWithFrame(
            QRectF(0, 0, 100, 100), AttributedString(c.text), kPlainScale);
        EXPECT_EQ(frame->paragraphRanges(), c.ranges) << c.text.toStdString();
    }
}

// A width of zero gives a frame object with an empty result, not a null pointer. The height of 100
// is not carried into the resulting frame either, which equals an empty rectangle.
TEST(KXCoreTextLayoutFrame, AFrameWithoutWidthLaysOutNothing) {
    const AttributedString text(QStringLiteral("words"), {{TextAttributeName::font, latin()}});
    auto [layouter, frame] = keptFrame(text, QRectF(0, 0, 0, 100));
    EXPECT_TRUE(frame->lines().empty());
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, 0}));
    EXPECT_EQ(frame->frame(), QRectF());
}

TEST(KXCoreTextLayoutFrame, CjkPunctuationIsSqueezedIntoAJustifiedLine) {
    const Font font = cjk(20);
    // Ten characters fit; the eleventh is a comma that may not start a line.
    const QString squeezable = QStringLiteral("我们，今天去公园玩耍，然后回家吃饭睡觉了一整天");
    const auto string = justifiedText(squeezable, font);
    // Ten characters of 20 take 200, and the extra 0.5 absorbs rounding. The comma at index 10
    // would bring the line to 220, so it fits only if the two commas in the line give up some of
    // their width.
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 200.5, 400));
    const auto& lines = frame->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lineText(string, *lines[0]), squeezable.left(11));
    EXPECT_EQ(lines[0]->stringRange(), (TextRange{0, 11}));
    EXPECT_EQ(lineText(string, *lines[1]).at(0), QChar(0x7136)); // 然
    // The punctuation is kerned so that eleven characters take the room of ten.
    EXPECT_LE(lines[0]->width(), 200.5 + 0.01);
    // Asks the typeset line itself, whose natural width would be 11 * 20 = 220. A smaller value
    // shows that the glyphs were really kerned, and that the width reported by the layout line was
    // not merely clamped.
    EXPECT_LT(lines[0]->line()->typographicBounds(nullptr, nullptr, nullptr), 11 * 20);

    // A closing quote after the comma keeps the comma from joining the line.
    const QString quoted = QStringLiteral("我们，今天去公园玩耍，”然后回家吃饭睡觉了一整天");
    const auto quotedString = justifiedText(quoted, font);
    auto [quotedLayouter, quotedFrame] = keptFrame(quotedString, QRectF(0, 0, 200.5, 400));
    const auto& quotedLines = quotedFrame->lines();
    ASSERT_GE(quotedLines.size(), 2u);
    EXPECT_LE(quotedLines[0]->stringRange().length, 10);
    EXPECT_NE(lineText(quotedString, *quotedLines[0]).back(), QChar(0xFF0C));

    // Measuring mode cuts the same lines.
    const auto measuring =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 200.5, 60), string, kPlainScale);
    auto [shortLayouter, shortFrame] = keptFrame(string, QRectF(0, 0, 200.5, 60));
    EXPECT_EQ(measuring->visibleStringRange(), shortFrame->visibleStringRange());
}

TEST(KXCoreTextLayoutFrame, EnglishWordsAreHyphenatedAtTheLineEnd) {
    const Font font = latin(16);
    const QString prefix = QStringLiteral("The quick brown fox jumps over the ");
    const QString word = QStringLiteral("extraordinarily");
    // The points are fetched first so that absent hyphenation data fails here, with a clear cause,
    // and not later as a puzzling line break.
    const auto points = Hyphenator::hyphenationPoints(word, QStringLiteral("en_US"));
    ASSERT_FALSE(points.empty());
    const QString text = prefix + word + QStringLiteral(" lazy dog that sleeps in the sun all day");
    const auto string = justifiedText(text, font);
    // Room for the prefix, seven letters of the word and a hyphen.
    const double width = widthOf(prefix + word.left(7) + QStringLiteral("-"), font) + 0.5;
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, width, 400));
    const auto& lines = frame->lines();
    ASSERT_GE(lines.size(), 2u);
    // The end of a range is exclusive, so subtracting the 35 characters of the prefix leaves the
    // number of letters kept on the first line. The drawn hyphen is not a character of the string
    // and isn't counted: a line ending at 40 would have kept 5 letters. That number has to be one
    // of the hyphenation points, with at least two letters left for the next line.
    const qsizetype lettersKept = lines[0]->stringRange().end() - prefix.size();
    EXPECT_TRUE(lines[0]->hasHyphenate());
    EXPECT_GE(lettersKept, 1);
    EXPECT_NE(std::find(points.begin(), points.end(), lettersKept), points.end()) << lettersKept;
    EXPECT_GE(word.size() - lettersKept, 2);
    EXPECT_FALSE(lines[1]->hasHyphenate());

    // A word without a hyphenation point that fits moves to the next line whole.
    const QString solid = QStringLiteral("zzzzzzzzzzzzzz");
    ASSERT_TRUE(Hyphenator::hyphenationPoints(solid, QStringLiteral("en_US")).empty());
    const auto solidString =
        justifiedText(prefix + solid + QStringLiteral(" and more words here"), font);
    // The width is the one used above, so letters of the word could still fit on the first line.
    // With no hyphenation point the line must end at 35, after the space that follows "the", and
    // must not be flagged as hyphenated.
    auto [solidLayouter, solidFrame] = keptFrame(solidString, QRectF(0, 0, width, 400));
    const auto& solidLines = solidFrame->lines();
    ASSERT_GE(solidLines.size(), 2u);
    EXPECT_EQ(solidLines[0]->stringRange().end(), prefix.size());
    EXPECT_FALSE(solidLines[0]->hasHyphenate());
    EXPECT_TRUE(lineText(solidString, *solidLines[1]).startsWith(solid));
}

// A point after p letters can be used when p + 1 characters fit, the extra one being the hyphen.
// The answer is p - 1, the index of the last letter kept: with room for 7, the point at 6 needs
// exactly 7 and gives 5, while with room for 6 it falls back to the point at 2 and gives 1. A
// result of -1 means that no point fits, and 0 is returned for digits, a dash or an empty word, so
// callers must tell the two apart.
TEST(KXCoreTextLayoutFrame, HyphenationCountsLettersThatFitWithTheHyphen) {
    const QString word = QStringLiteral("hyphenation");
    const auto points = Hyphenator::hyphenationPoints(word, QStringLiteral("en_US"));
    // The expected values in the table are derived from these two points, so a change in the
    // hyphenation data has to stop the test here.
    ASSERT_EQ(points, (std::vector<qsizetype>{2, 6})); // hy-phen-ation
    struct Case {
        QString word;
        qsizetype room;
        qint64 expected;
    };
    const Case cases[] = {
        {word, 2, -1}, // "hy-" does not fit
        {word, 3, 1},  // "hy-": one less than two letters
        {word, 6, 1},  // "hyphen-" needs seven
        {word, 7, 5},  // "hyphen-"
        {word, 11, 5}, // never the word's end
        {QStringLiteral("2024"), 4, 0},
        {QStringLiteral("—"), 4, 0},
        {QString(), 4, 0},
    };
    for (const Case& c : cases) {
        // The second argument stands for the part of the word that fits. It is filled with x, so
        // the expected results follow from its length and not from its letters.
        EXPECT_EQ(KXCoreTextLayoutFrame::checkHyphnation(c.word, QString(c.room, QLatin1Char('x'))),
                  c.expected)
            << c.word.toStdString() << " " << c.room;
    }
}

// No space follows the closing quote, so the break has to fall between the quote and "more". The
// frame is exactly as wide as the 16 characters up to and including the quote. Breaking one
// character earlier would leave the quote alone at the start of the second line.
TEST(KXCoreTextLayoutFrame, AClosingQuoteStaysWithItsWord) {
    const Font font = latin(16);
    const QString prefix = QStringLiteral("aaa bbb ");
    const QString quoted = QStringLiteral("\u201Cquoted\u201D");
    const auto string =
        justifiedText(prefix + quoted + QStringLiteral("more words follow here"), font);
    const double width = widthOf(prefix + quoted, font) + 0.5;
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, width, 400));
    const auto& lines = frame->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lineText(string, *lines[0]), prefix + quoted);
    EXPECT_TRUE(lineText(string, *lines[1]).startsWith(QStringLiteral("more")));
}

// U+2019 serves both as a closing single quote and as an apostrophe, so the break allowed after a
// closing quote must not apply when letters follow within the word. Otherwise the line would end
// in "It’" and the next one would begin with a lone "s".
TEST(KXCoreTextLayoutFrame, AnApostropheInsideAWordIsNoPlaceToBreak) {
    const Font font = latin(16);
    const QString prefix = QStringLiteral("aaa bbb ");
    const auto string = justifiedText(
        prefix + QStringLiteral("It\u2019s the end of the day and it\u2019s late"), font);
    // The frame ends just after "It’": the whole word goes to the next line.
    const double width = widthOf(prefix + QStringLiteral("It\u2019"), font) + 0.5;
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, width, 400));
    const auto& lines = frame->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FALSE(lineText(string, *lines[0]).contains(QChar(0x2019)));
    EXPECT_TRUE(lineText(string, *lines[1]).startsWith(QStringLiteral("It\u2019s")));
}

TEST(KXCoreTextLayoutFrame, ALineTakesTheNewlineAfterIt) {
    const Font font = cjk(20);
    // The squeezed comma ends the paragraph: its newline joins the same line.
    const QString text = QStringLiteral("我们，今天去公园玩耍，\n然后回家吃饭睡觉了");
    const auto string = justifiedText(text, font);
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 200.5, 400));
    const auto& lines = frame->lines();
    // Eleven characters and the newline at index 11 make a first line of 12, and the second starts
    // at 12. If the newline were left over, it would form a line of its own and there would be
    // three.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->stringRange(), (TextRange{0, 12}));
    EXPECT_EQ(lines[1]->stringRange().location, 12);
    // The comma is still kerned to half width, so the line stays inside the frame.
    EXPECT_LE(lines[0]->width() - lines[0]->trailingWhitespaceWidth(), 200.5 + 0.01);
}

// The frame is 400 high and has ample room for the second paragraph, so only the attribute can end
// it. It ends after the newline of the marked paragraph: "First paragraph." is 16 characters and
// the newline makes 17, which leaves the next page to start cleanly at the second paragraph. Both
// modes have to honour this.
TEST(KXCoreTextLayoutFrame, PageBreakAfterEndsTheFrame) {
    const Font font = latin();
    AttributedString string;
    AttributeMap breaking = attributes(font, styleWith(ParagraphAlignment::Left));
    breaking[KXHTMLElement::kPageBreakAfterKey] = true;
    string.append(QStringLiteral("First paragraph.\n"), breaking);
    string.append(QStringLiteral("Second paragraph.\n"),
                  attributes(font, styleWith(ParagraphAlignment::Left)));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 400));
    EXPECT_EQ(frame->lines().size(), 1u);
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, 17}));
    const auto measuring =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 400), string, kPlainScale);
    EXPECT_EQ(measuring->visibleStringRange(), (TextRange{0, 17}));
}

// When a marked element doesn't fit whole, measuring gives up the lines already placed from it and
// ends the page in front of it, here after the 4 characters of "one\n". Keeping mode doesn't go
// back, because it is normally given a range that was measured already. If the element is the
// first thing on the page, going back would leave an empty page and pagination would never
// advance, so it is cut at the overflow instead.
TEST(KXCoreTextLayoutFrame, PageBreakBeforeEndsAMeasuredPageBeforeTheElement) {
    const Font font = latin();
    const auto left = styleWith(ParagraphAlignment::Left);
    const QString first = QStringLiteral("one\n");
    // Five short lines of an element marked page-break-before.
    const QString marked = QStringLiteral("aa bb cc dd ee\n");
    const auto build = [&](bool withFirst) {
        AttributedString string;
        if (withFirst) {
            string.append(first, attributes(font, left));
        }
        AttributeMap breaking = attributes(font, left);
        breaking[kKXPageBreakBefore] = true;
        string.append(marked, breaking);
        string.append(QStringLiteral("tail\n"), attributes(font, left));
        return string;
    };
    const double lineWidth = widthOf(QStringLiteral("one "), font) + 1;
    // Room for three lines, so the element overflows on its third line.
    const KeptFrame probe = keptFrame(build(true), QRectF(0, 0, lineWidth, 10000));
    const auto& probeLines = probe.frame->lines();
    ASSERT_GE(probeLines.size(), 4u);
    // Positions grow downwards, so baseline plus descent is the bottom of a line. The probe's
    // third line is the second line of the marked element, and one unit is added so that it still
    // fits while the line after it doesn't.
    const double height = probeLines[2]->baselineOrigin().y() + probeLines[2]->descent() + 1;

    const auto measured = KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, lineWidth, height),
                                                               build(true), kPlainScale);
    EXPECT_EQ(measured->visibleStringRange(), (TextRange{0, first.size()}));
    // Keeping mode ends at the overflow.
    auto [layouter, kept] = keptFrame(build(true), QRectF(0, 0, lineWidth, height));
    EXPECT_EQ(kept->visibleStringRange(), (TextRange{0, probeLines[2]->stringRange().end()}));
    // An element that starts the page ends it at the overflow as usual.
    const auto leading = KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, lineWidth, height),
                                                              build(false), kPlainScale);
    EXPECT_EQ(leading->visibleStringRange().location, 0);
    EXPECT_GT(leading->visibleStringRange().length, 0);
    EXPECT_LT(leading->visibleStringRange().length, marked.size());
}

// A page that starts in the middle of a paragraph must not look like the start of a new one. The
// first line therefore loses its indent of 30 and the 20 of space above it, while later paragraphs
// on the page keep their indent. Two ways lead there and must agree: an attribute on the first
// character of the string, or a flag on the frame.
TEST(KXCoreTextLayoutFrame, APageStartingInsideAParagraphHasNoIndentOrSpacing) {
    const Font font = latin();
    const auto indented = styleWith(ParagraphAlignment::Left, 30, 20);
    const QString text = QStringLiteral("continued text\nnext paragraph\n");
    const auto plain = AttributedString(text, attributes(font, indented));
    auto [plainLayouter, plainFrame] = keptFrame(plain, QRectF(0, 0, 300, 400));
    const auto plainFirst = plainFrame->lines().at(0);
    EXPECT_DOUBLE_EQ(plainFirst->baselineOrigin().x(), 30);

    AttributedString marked = plain;
    marked.addAttribute(kKXStartWithPageBreak, 1, TextRange{0, 1});
    auto [markedLayouter, markedFrame] = keptFrame(marked, QRectF(0, 0, 300, 400));
    const auto markedFirst = markedFrame->lines().at(0);
    EXPECT_DOUBLE_EQ(markedFirst->baselineOrigin().x(), 0);
    EXPECT_NEAR(markedFirst->baselineOrigin().y(), plainFirst->baselineOrigin().y() - 20, 1);
    // The next paragraph is indented as usual.
    EXPECT_DOUBLE_EQ(markedFrame->lines().at(1)->baselineOrigin().x(), 30);

    auto ignoring = KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 400), *plainLayouter,
                                                         TextRange{0, 0}, kPlainScale);
    // Set before the lines are asked for. The string under this layouter carries no mark, so the
    // flag alone has to give the same first baseline as the marked string.
    ignoring->setIgnorePageStartOffset(true);
    const auto ignoringFirst = ignoring->lines().at(0);
    EXPECT_DOUBLE_EQ(ignoringFirst->baselineOrigin().x(), 0);
    EXPECT_DOUBLE_EQ(ignoringFirst->baselineOrigin().y(), markedFirst->baselineOrigin().y());
}

// With the open height, the frame shrinks to its text after layout. The baselines include the
// frame's own y of 10, which is taken off again, then 1.5 is added and the sum rounded up: a last
// line ending at 47.2 gives 37.2 + 1.5 = 38.7, hence 39.
TEST(KXCoreTextLayoutFrame, OpenHeightGrowsToTheText) {
    const Font font = latin();
    const auto string = AttributedString(QStringLiteral("one line\nanother line\n"),
                                         attributes(font, styleWith(ParagraphAlignment::Left)));
    auto [layouter, frame] =
        keptFrame(string, QRectF(0, 10, 300, KXCoreTextLayoutFrame::kOpenHeight));
    const QRectF rect = frame->frame();
    ASSERT_EQ(frame->lines().size(), 2u);
    const auto& last = frame->lines().back();
    const double bottom = last->baselineOrigin().y() + last->descent();
    // The cast to float before rounding up matters for the exact comparison. A sum such as
    // 39.0000000001 becomes 39 as a float and stays 39, while in double precision it would be
    // raised to 40.
    EXPECT_DOUBLE_EQ(rect.height(), std::ceil(float(bottom - 10 + 1.5)));
    EXPECT_DOUBLE_EQ(rect.y(), 10);
}

// The scale multiplies only the part of the gap above a natural height, not the whole gap. With an
// ascent of 15 and a descent of 4, leading is 3.8 rounded up to 4, natural is 4 + 15 - 4 = 15 and
// target is 28.5 + 4 = 32.5. A scale of 1.4 then adds 0.4 * 17.5 = 7, giving about 39.5. The
// tolerance of 1 leaves room for rounded baselines.
TEST(KXCoreTextLayoutFrame, LineHeightScaleWidensTheLineGap) {
    const Font font = latin();
    const auto string = AttributedString(QStringLiteral("one\ntwo\nthree\n"),
                                         attributes(font, styleWith(ParagraphAlignment::Left)));
    auto [layouterA, plain] = keptFrame(string, QRectF(0, 0, 300, 400), {1.0, 1.0});
    auto [layouterB, wide] = keptFrame(string, QRectF(0, 0, 300, 400), {1.4, 1.0});
    const auto& a = plain->lines();
    const auto& b = wide->lines();
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    const double ascent = a[1]->ascent();
    const double descent = a[1]->descent();
    const double leading = std::ceil(float((ascent + descent) * 0.2));
    const double natural = leading + ascent - descent;
    const double target = 1.5 * (ascent + descent) + leading;
    const double gapA = a[2]->baselineOrigin().y() - a[1]->baselineOrigin().y();
    const double gapB = b[2]->baselineOrigin().y() - b[1]->baselineOrigin().y();
    EXPECT_NEAR(gapA, target, 1);
    EXPECT_NEAR(gapB - gapA, 0.4 * (target - natural), 1);
    EXPECT_GT(gapB, gapA);
}

// The line scale is the same in both frames, so the line gap cancels out in the subtraction and
// only the paragraph spacing of 24 is left. A factor of 0 removes that spacing without pulling the
// lines into each other.
TEST(KXCoreTextLayoutFrame, ParagraphMarginScaleScalesParagraphSpacing) {
    const Font font = latin();
    const auto spaced = styleWith(ParagraphAlignment::Left, 0, 0, 24);
    const auto string = AttributedString(QStringLiteral("one\ntwo\n"), attributes(font, spaced));
    auto [layouterA, plain] = keptFrame(string, QRectF(0, 0, 300, 400), {1.0, 1.0});
    auto [layouterB, none] = keptFrame(string, QRectF(0, 0, 300, 400), {1.0, 0.0});
    const double gapPlain =
        plain->lines()[1]->baselineOrigin().y() - plain->lines()[0]->baselineOrigin().y();
    const double gapNone =
        none->lines()[1]->baselineOrigin().y() - none->lines()[0]->baselineOrigin().y();
    EXPECT_NEAR(gapPlain - gapNone, 24, 1);
}

// A line taller than the page is still placed when it is the first one. Without this rule such a
// page would report an empty range, and a caller that moves on by the length of that range would
// stay at the same character forever. The result is "Big\n", 4 characters, and the second line is
// left for the next page.
TEST(KXCoreTextLayoutFrame, TheFirstLineIsPlacedEvenWhenTooTall) {
    const Font font = latin(40);
    const auto string = AttributedString(QStringLiteral("Big\nBigger\n"),
                                         attributes(font, styleWith(ParagraphAlignment::Left)));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 10));
    EXPECT_EQ(frame->lines().size(), 1u);
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, 4}));
    const auto measuring =
        KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 10), string, kPlainScale);
    EXPECT_EQ(measuring->visibleStringRange(), (TextRange{0, 4}));
}

TEST(KXCoreTextLayoutFrame, AFullScreenImageEndsItsFrame) {
    const Font font = latin();
    auto image = std::make_shared<KXTextAttachment>();
    image->setDisplaySize(QSizeF(100, 80));
    image->setIsFullScreen(true);
    // The delegate supplies the ascent, descent and width of the placeholder character, which has
    // no useful glyph size of its own. The lambdas hold the attachment by shared pointer, so it
    // stays alive with the delegate, and its sizes are read when asked for.
    const auto delegate = std::make_shared<const RunDelegate>(
        [image] { return image->ascentForLayout(); }, [image] { return image->descentForLayout(); },
        [image] { return image->displaySize().width(); });
    AttributedString string;
    string.append(QStringLiteral("before\n"),
                  attributes(font, styleWith(ParagraphAlignment::Left)));
    AttributeMap imageAttributes = attributes(font, styleWith(ParagraphAlignment::Left));
    imageAttributes[TextAttributeName::attachment] = image;
    imageAttributes[TextAttributeName::runDelegate] = delegate;
    string.append(QString(QChar(0xFFFC)), imageAttributes);
    string.append(QStringLiteral("\nafter\n"),
                  attributes(font, styleWith(ParagraphAlignment::Left)));
    auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 300, 1000));
    ASSERT_EQ(frame->lines().size(), 2u);
    // "before\n" is 7 characters, and the image and its newline make 9. The frame is 1000 high and
    // "after" would fit easily, so it is the full-screen flag that closes the frame after the
    // image's line.
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, 9}));
    // The image line uses the attachment's own height.
    EXPECT_DOUBLE_EQ(frame->lines()[1]->ascent(), image->ascentForLayout());
}

TEST(KXCoreTextLayoutFrame, APictureFollowedByANewlineIsVisibleInItsFrame) {
    // A cover picture as tall as the page, followed by the newline of its paragraph: the
    // newline's font must not push the line's frame below the frame it fitted in.
    const Font font = latin(17);
    auto image = std::make_shared<KXTextAttachment>();
    image->setDisplaySize(QSizeF(323, 451));
    const auto delegate = std::make_shared<const RunDelegate>(
        [image] { return image->ascentForLayout(); }, [image] { return image->descentForLayout(); },
        [image] { return image->displaySize().width(); });
    AttributedString string;
    AttributeMap imageAttributes = attributes(font, styleWith(ParagraphAlignment::Center));
    imageAttributes[TextAttributeName::attachment] = image;
    imageAttributes[TextAttributeName::runDelegate] = delegate;
    string.append(QString(QChar(0xFFFC)), imageAttributes);
    string.append(QStringLiteral("\n"), attributes(font, styleWith(ParagraphAlignment::Center)));
    // The open height lets the frame size itself around the picture, while 451 is exactly the
    // picture's height and leaves no slack. In that second case any descent added for the
    // newline's font would push the bottom of the line past the box.
    for (const double height : {KXCoreTextLayoutFrame::kOpenHeight, 451.0}) {
        SCOPED_TRACE(height);
        auto [layouter, frame] = keptFrame(string, QRectF(24, 54, 327, height));
        ASSERT_EQ(frame->lines().size(), 1u);
        const QRectF box = frame->frame();
        const QRectF line = frame->lines().front()->frame();
        EXPECT_LE(line.bottom(), box.bottom());
        EXPECT_DOUBLE_EQ(line.height(), 451);
        EXPECT_EQ(frame->linesVisibleInRect(box).size(), 1u);
    }
}

// With a multiple set, the distance between baselines is the multiple times the font size,
// whatever the font's own ascent and descent: 2 * 16 = 32 and 3 * 12 = 36. The text is one wrapped
// paragraph, so no paragraph spacing gets into the gaps.
TEST(KXCoreTextLayoutFrame, ALineHeightMultipleSpacesLinesByTheFontSize) {
    struct Case {
        double multiple;
        double size;
    };
    for (const Case c : {Case{1.0, 16}, Case{2.0, 16}, Case{2.0, 20}, Case{3.0, 12}}) {
        SCOPED_TRACE(c.multiple);
        ParagraphStyle style;
        style.lineHeightMultiple = c.multiple;
        const AttributedString string(
            QStringLiteral("one two three four five six seven eight nine ten eleven twelve\n"),
            {{TextAttributeName::font, latin(c.size)},
             {TextAttributeName::paragraphStyle, std::make_shared<const ParagraphStyle>(style)}});
        auto [layouter, frame] = keptFrame(string, QRectF(0, 0, 120, 2000));
        const auto& lines = frame->lines();
        ASSERT_GE(lines.size(), 3u);
        for (size_t i = 1; i < lines.size(); ++i) {
            const double gap = lines[i]->baselineOrigin().y() - lines[i - 1]->baselineOrigin().y();
            EXPECT_NEAR(gap, c.multiple * c.size, 1.0);
        }
    }
}

TEST(KXCoreTextLayoutFrame, AListItemsTextLinesUpWithItsWrappedLines) {
    // The builder's list item: the marker between tabs, a right stop where the marker ends
    // and a left stop where the text starts, both measured from the paragraph's edge.
    struct Case {
        double firstIndent;
        double headIndent;
        QString marker;
    };
    // Take the last case: the stops are at 42 and 47 from the paragraph's edge, so with the frame
    // at x 10 the marker ends at 52 and the text starts at 57. Measured from the first-line indent
    // of 20, the text would start at 77 and no longer line up with the wrapped lines.
    const Case cases[] = {
        {0, 27, QStringLiteral("•")},
        {0, 40, QStringLiteral("12.")},
        {20, 47, QStringLiteral("a.")},
    };
    const QRectF rect(10, 0, 220, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker.toStdString());
        ParagraphStyle style;
        style.firstLineHeadIndent = c.firstIndent;
        style.headIndent = c.headIndent;
        style.tabStops = {TextTab{ParagraphAlignment::Right, c.headIndent - 5},
                          TextTab{ParagraphAlignment::Left, c.headIndent}};
        const QString text = QStringLiteral("\t") + c.marker +
                             QStringLiteral("\tFirst item that is long enough to wrap\n");
        const AttributedString string(text, {{TextAttributeName::font, latin()},
                                             {TextAttributeName::paragraphStyle,
                                              std::make_shared<const ParagraphStyle>(style)}});
        auto [layouter, frame] = keptFrame(string, rect);
        ASSERT_GE(frame->lines().size(), 2u);
        const double textStop = rect.x() + c.headIndent;
        // Skips the leading tab, the marker and the second tab. For "12." the text starts at index
        // 5, and the marker's last character is at index 3, which equals the marker's size because
        // the leading tab takes index 0.
        const qsizetype first = c.marker.size() + 2;
        EXPECT_NEAR(frame->frameOfGlyphAtIndex(first).x(), textStop, 0.5);
        EXPECT_NEAR(frame->lines()[1]->frame().x(), textStop, 0.5);
        EXPECT_NEAR(frame->frameOfGlyphAtIndex(c.marker.size()).right(), textStop - 5, 0.5);
    }
}

TEST(KXCoreTextLayoutFrame, AMarkerWhoseStopsLieLeftOfTheTextHangsOutside) {
    // A list whose room went into its box (a margin, items without padding): the item's stops
    // lie left of its text edge, so the marker hangs into the margin as an outside marker does
    // and the text keeps the edge.
    const auto string = NSAttributedStringHTML::initWithHTMLData(
        QByteArrayLiteral("<ol style=\"margin-left:40pt; padding:0\"><li style=\"padding:0\">"
                          "Conventions used</li></ol>"),
        {});
    ASSERT_TRUE(string);
    const qsizetype text = string->string().indexOf(QStringLiteral("Conventions"));
    ASSERT_GT(text, 0);
    const QRectF rect(10, 0, 300, 1000);
    auto [layouter, frame] = keptFrame(*string, rect);
    ASSERT_EQ(frame->lines().size(), 1u);
    // The text edge is at 10 + 40 = 50. A tab stands just before the text, so text - 2 is the last
    // character of the marker; it must end about 5 to the left of the edge, and the 4.5 allows for
    // rounding. The character before that must still begin inside the frame.
    EXPECT_NEAR(frame->frameOfGlyphAtIndex(text).x(), rect.x() + 40, 0.5);
    EXPECT_LE(frame->frameOfGlyphAtIndex(text - 2).right(), rect.x() + 40 - 4.5);
    EXPECT_GE(frame->frameOfGlyphAtIndex(text - 3).x(), rect.x());
}

// Cancelling doesn't prevent a frame from being created, but its layout yields no lines and the
// range {0, 0}. A caller must read that as "not laid out" and must not take it for a page that
// holds nothing.
TEST(KXCoreTextLayoutFrame, ACancelledLayoutLeavesNoResult) {
    const auto string = AttributedString(QStringLiteral("one\ntwo\nthree\n"),
                                         attributes(latin(), styleWith(ParagraphAlignment::Left)));
    KXCoreTextLayouter layouter(string);
    std::shared_ptr<KXCoreTextLayoutFrame> kept;
    std::shared_ptr<KXCoreTextLayoutFrame> measured;
    OperationQueue queue;
    auto operation = Operation::fromBlock([&] {
        // Cancels the running operation from inside its own block, before any frame exists. The
        // lines and the range are then asked for within the block, so that layout runs while the
        // cancelled operation is the current one.
        Operation::current()->cancel();
        kept = KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 400), layouter,
                                                    TextRange{0, 0}, kPlainScale);
        kept->lines();
        measured =
            KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 300, 400), string, kPlainScale);
        measured->visibleStringRange();
    });
    queue.addOperation(operation);
    ASSERT_TRUE(operation->waitUntilFinished(10000));
    ASSERT_NE(kept, nullptr);
    // Asked again outside the operation, the frame still answers with the empty result. A
    // cancelled frame isn't laid out a second time, so a new one has to be made.
    EXPECT_TRUE(kept->lines().empty());
    EXPECT_EQ(kept->visibleStringRange(), (TextRange{0, 0}));
    EXPECT_EQ(measured->visibleStringRange(), (TextRange{0, 0}));
}

// Justifying can fail when a line has too little content to spread. The line must then be kept at
// its natural width and layout must go on, so both modes have to reach the end of the string and
// not stop at this line.
TEST(KXCoreTextLayoutFrame, ALineThatCannotBeJustifiedStaysAsSet) {
    // The second line is one letter and a long run of spaces: too little content to stretch.
    const QString text = QStringLiteral("aaa bbb ccc ddd eee fff ggg hhh ") + QStringLiteral("w") +
                         QString(80, QLatin1Char(' ')) +
                         QStringLiteral("following words of the same paragraph\n");
    const auto string = justifiedText(text, latin(16));
    const QRectF rect(0, 0, widthOf(QStringLiteral("aaa bbb ccc ddd"), latin(16)) + 1, 1000);
    auto [layouter, frame] = keptFrame(string, rect);
    const auto measuring = KXCoreTextLayoutFrame::initWithFrame(rect, string, kPlainScale);
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, string.length()}));
    EXPECT_EQ(measuring->visibleStringRange(), frame->visibleStringRange());
}

// Walks a text of 8 paragraphs page by page, as pagination does: measure the remaining text, then
// lay out exactly that many characters in keeping mode. If keeping held fewer than were measured,
// the characters between the two ends would appear on no page. The style has no indent or spacing,
// so a page starting inside a paragraph needs no special flag.
TEST(KXCoreTextLayoutFrame, MeasuringAndKeepingAgreeOnPageEnds) {
    const Font font = latin(16);
    QString text;
    for (int i = 0; i < 40; ++i) {
        text +=
            QStringLiteral("Pagination counts the characters that a page holds, extraordinarily "
                           "carefully, so that the reader shows them all. ");
        if (i % 5 == 4) {
            text += QLatin1Char('\n');
        }
    }
    const auto string = justifiedText(text, font);
    KXCoreTextLayouter layouter(string);
    qsizetype start = 0;
    int pages = 0;
    // The limit of 50 keeps a fault in page ends from looping for long. The check after the loop
    // shows that it ended because the text ran out and not because of the limit.
    while (start < string.length() && pages < 50) {
        const auto page = string.substring(TextRange{start, string.length() - start});
        const auto measured =
            KXCoreTextLayoutFrame::initWithFrame(QRectF(0, 0, 335, 560), page, kPlainScale);
        // This range counts from the start of the substring, while the kept frame works on the
        // whole string. Only the length is carried over, and the start is added for the
        // comparison.
        const TextRange fitted = measured->visibleStringRange();
        ASSERT_GT(fitted.length, 0);
        const auto kept = KXCoreTextLayoutFrame::initWithFrame(
            QRectF(0, 0, 335, 560), layouter, TextRange{start, fitted.length}, kPlainScale);
        EXPECT_EQ(kept->visibleStringRange(), (TextRange{start, fitted.length})) << pages;
        start += fitted.length;
        ++pages;
    }
    EXPECT_EQ(start, string.length());
    EXPECT_GT(pages, 2);
}

// Pagination lays every page of a chapter out as a range of one typesetter over the whole
// chapter. Each page must end where a frame over the page's own substring ends (the way pages
// were measured before): the same page ranges, also when the range is cut short of a full
// page, inside a paragraph, a word or a table.
TEST(KXCoreTextLayoutFrame, ARangeOfAChapterTypesetterEndsWhereItsSubstringEnds) {
    QByteArray html = "<html><body><h1>Chapter</h1>";
    // The loop mixes justified Latin and Chinese paragraphs, with a list and a table at 1, 5 and 9
    // and a heading at 2 and 7, so that page ends fall in different kinds of content.
    for (int i = 0; i < 12; ++i) {
        html += "<p style=\"text-indent:2em; text-align:justify\">Pagination counts the "
                "characters that a page holds, extraordinarily carefully, so that the reader "
                "shows them all; it’s patient work with “quotes” and hyphenation.</p>"
                "<p>中文的段落，也要在页面之间被正确地切开。标点符号：逗号、句号！问号？</p>";
        if (i % 4 == 1) {
            html += "<ul><li>first item of a list</li><li>second item</li></ul>"
                    "<table><tr><td>cell one</td><td>cell two with more words</td></tr></table>";
        }
        if (i % 5 == 2) {
            html += "<h2 style=\"page-break-before:auto\">Heading on a new page</h2>";
        }
    }
    html += "</body></html>";
    const auto converted = NSAttributedStringHTML::initWithHTMLData(html, {});
    ASSERT_TRUE(converted);
    const AttributedString& text = *converted;
    // One typesetter serves all three windows. Each window starts again at 0 after the one before
    // has released its paragraphs, so released text must be available again when it is asked for.
    const auto typesetter = std::make_shared<const Typesetter>(text);
    const QRectF page(0, 0, 335, 300);
    // The window limits how many characters a page is offered. The smaller two, 230 and 61, often
    // end a range before the page is full, which puts the cut inside a paragraph, a word or a
    // table.
    for (const qsizetype window : {qsizetype(2000), qsizetype(230), qsizetype(61)}) {
        SCOPED_TRACE(window);
        qsizetype start = 0;
        int pages = 0;
        while (start < text.length()) {
            const qsizetype length = std::min(window, text.length() - start);
            // A substring can't tell what stood before it, so whether the page continues a
            // paragraph is worked out from the preceding character of the whole text. Both frames
            // get the same flag; otherwise one would indent its first line and the two could end
            // at different places.
            const bool insideParagraph = start > 0 && text.string().at(start - 1) != u'\n';
            const auto alone = KXCoreTextLayoutFrame::initWithFrame(
                page, text.substring(TextRange{start, length}), kPlainScale);
            alone->setIgnorePageStartOffset(insideParagraph);
            const auto ranged = KXCoreTextLayoutFrame::initWithFrame(page, typesetter,
                                                                     {start, length}, kPlainScale);
            ranged->setIgnorePageStartOffset(insideParagraph);
            const TextRange expected = alone->visibleStringRange();
            // The substring's range is shifted by the page start: at 500, a result of {0, 180}
            // must match {500, 180}. The assertion stops at the first difference, because later
            // pages would start from a position that is already wrong.
            ASSERT_EQ(ranged->visibleStringRange(),
                      (TextRange{start + expected.location, expected.length}))
                << "page " << pages << " at " << start;
            // Moves on by at least one character, so an empty range can't hold the loop in place.
            start += std::max<qsizetype>(expected.length, 1);
            // Called after the start has moved, so that only text in front of the next page is
            // given up. That page may begin inside a paragraph, and its range must still come out
            // the same after the release.
            typesetter->releaseParagraphsBefore(start);
            ++pages;
        }
        EXPECT_GT(pages, 3);
    }
}

} // namespace kxcoretextlayoutframetest
