/*
 * Exercises a single laid-out line of text: its metrics and frame, the mapping between string
 * positions and x offsets, its glyph runs, and the justified copies, outlines and description made
 * from it. The cases typeset a string through the layoutLine helpers, which wrap the platform's
 * line together with a string offset, and set a baseline origin where geometry matters. Expected
 * values mostly come from the font or from the line's own runs and widths, so few glyph
 * measurements are written down. Several cases also replace a value the line works out for itself,
 * such as its ascent, runs or direction, and check that the replacement is what it then answers.
 */
#include "epub/layout/KXCoreTextLayoutLine.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kxcoretextlayoutlinetest {

using namespace platform;

namespace {

// When the named face is not found this yields a default-constructed Font, so the helper itself
// does not fail and the expectations have to notice the difference.
Font latin(double size = 17) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

// A range of length 0 asks the typesetter for everything from position 0 to the end. The offset
// does not skip any text; it is added to the string positions the line reports.
std::shared_ptr<KXCoreTextLayoutLine> layoutLine(const AttributedString& string,
                                                 qint64 offset = 0) {
    return std::make_shared<KXCoreTextLayoutLine>(Typesetter(string).createLine(TextRange{0, 0}),
                                                  offset);
}

std::shared_ptr<KXCoreTextLayoutLine> layoutLine(const QString& text, qint64 offset = 0) {
    return layoutLine(AttributedString(text, {{TextAttributeName::font, latin()}}), offset);
}

} // namespace

TEST(KXCoreTextLayoutLine, MetricsAndFrameFromTheBaseline) {
    // The two spaces at the end give a trailing whitespace width above 0, while the line's width
    // still includes them.
    const auto line = layoutLine(QStringLiteral("Metrics  "));
    line->setBaselineOrigin(QPointF(20, 50));
    EXPECT_DOUBLE_EQ(line->ascent(), latin().ascent());
    EXPECT_DOUBLE_EQ(line->descent(), latin().descent());
    EXPECT_DOUBLE_EQ(line->width(), line->line()->width());
    EXPECT_GT(line->trailingWhitespaceWidth(), 0);
    // The top edge is the baseline less the ascent, because y grows downwards, and the height is
    // ascent plus descent without any leading.
    EXPECT_EQ(line->frame(),
              QRectF(20, 50 - line->ascent(), line->width(), line->ascent() + line->descent()));
    // An ascent set by hand must also move the frame: a baseline at 50 less 30 puts the top at 20.
    line->setAscent(30);
    EXPECT_DOUBLE_EQ(line->ascent(), 30);
    EXPECT_DOUBLE_EQ(line->frame().y(), 20);
    // The stored frame is kept but not what `frame` answers.
    line->setFrame(QRectF(1, 2, 3, 4));
    EXPECT_NE(line->frame(), QRectF(1, 2, 3, 4));
}

TEST(KXCoreTextLayoutLine, ALineFromASubstringCountsFromItsOffset) {
    // Eleven characters counted from 120 occupy positions 120 to 130.
    const auto line = layoutLine(QStringLiteral("offset text"), 120);
    line->setBaselineOrigin(QPointF(10, 40));
    EXPECT_EQ(line->stringRange(), (TextRange{120, 11}));
    EXPECT_EQ(line->stringLocationOffset(), 120);
    // The sweep begins at x 0, left of the origin at 10, so points outside the text are covered
    // too. An answer below 120 would mean the offset was left out.
    for (double x = 0; x < 200; x += 7) {
        EXPECT_GE(line->stringIndexForPosition(QPointF(x, 40)), 120) << x;
    }
    // offsetForStringIndex measures from the start of the line, whereas stringIndexForPosition
    // takes a point in the outer coordinates, so the origin's 10 is added back. The extra half
    // point lands inside the character instead of on the border between two.
    EXPECT_EQ(line->stringIndexForPosition(QPointF(10 + line->offsetForStringIndex(126) + 0.5, 40)),
              126);
    EXPECT_DOUBLE_EQ(line->offsetForStringIndex(120), 0);
    const auto& runs = line->glyphRuns();
    EXPECT_EQ(runs.front()->stringRange().location, 120);
    EXPECT_EQ(line->glyphRunsWithRange(TextRange{125, 2}).size(), 1u);
    // Positions 0 and 1 would be inside the line if the range were compared before adding the
    // offset, so an empty answer shows that it is compared afterwards.
    EXPECT_TRUE(line->glyphRunsWithRange(TextRange{0, 2}).empty());
}

TEST(KXCoreTextLayoutLine, RunsAreMadeOnceWithTheirOffsets) {
    AttributedString string(QStringLiteral("one two three"), {{TextAttributeName::font, latin()}});
    // Colouring positions 4 to 6 splits the text into three runs of 4, 3 and 6 characters.
    string.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::red), TextRange{4, 3});
    const auto line = layoutLine(string);
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 3u);
    // Comparing addresses shows that the second call answers the same vector and does not build
    // the runs again.
    EXPECT_EQ(&line->glyphRuns(), &runs);
    EXPECT_DOUBLE_EQ(runs[0]->offset(), 0);
    EXPECT_DOUBLE_EQ(runs[1]->offset(), runs[0]->width());
    EXPECT_DOUBLE_EQ(runs[2]->offset(), runs[0]->width() + runs[1]->width());
    EXPECT_EQ(line->numberOfGlyphs(), 13);
    // Each character of this text gives one glyph, so the string indices are simply 0 to 12 in
    // order.
    std::vector<qsizetype> expected(13);
    for (qsizetype i = 0; i < 13; ++i) {
        expected[size_t(i)] = i;
    }
    EXPECT_EQ(line->stringIndices(), expected);
    // An empty list set by hand has to count as a value; if it were taken for runs not made yet,
    // they would be built again. Glyph lookups then answer an empty rectangle.
    line->setGlyphRuns({});
    EXPECT_TRUE(line->glyphRuns().empty());
    EXPECT_EQ(line->frameOfGlyphAtIndex(0), QRectF());
}

TEST(KXCoreTextLayoutLine, GlyphFramesPastTheEndAnswerTheLastGlyph) {
    const auto line = layoutLine(QStringLiteral("abc"));
    line->setBaselineOrigin(QPointF(5, 30));
    const QRectF last = line->frameOfGlyphAtIndex(2);
    EXPECT_EQ(line->frameOfGlyphAtIndex(3), last);
    EXPECT_EQ(line->frameOfGlyphAtIndex(100), last);
    // Without trailing spaces the last glyph ends where the line does, at the origin's 5 plus the
    // line's width.
    EXPECT_NEAR(last.x() + last.width(), 5 + line->width(), 1e-9);
}

TEST(KXCoreTextLayoutLine, SelectionStopsBeforeTrailingSpaces) {
    AttributedString string(QStringLiteral("select these   "),
                            {{TextAttributeName::font, latin()}});
    // The coloured run starts at 7 and holds five letters and three spaces, so the range selected
    // below is exactly the second run.
    string.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::red), TextRange{7, 8});
    const auto line = layoutLine(string);
    line->setBaselineOrigin(QPointF(10, 40));
    const QRectF selected = line->frameOfGlyphsWithRange(TextRange{7, 8});
    const QRectF frame = line->frame();
    EXPECT_NEAR(selected.right(), frame.right() - line->trailingWhitespaceWidth(), 1e-9);
    EXPECT_DOUBLE_EQ(selected.x(), line->glyphRuns()[1]->frame().x());
    EXPECT_DOUBLE_EQ(selected.height(), frame.height());
    // When no glyph falls in the range, x and y are the largest double rather than 0, so callers
    // must not take the result for a rectangle at the origin.
    const QRectF none = line->frameOfGlyphsWithRange(TextRange{100, 2});
    EXPECT_EQ(none.x(), std::numeric_limits<double>::max());
    EXPECT_EQ(none.y(), std::numeric_limits<double>::max());
}

TEST(KXCoreTextLayoutLine, HorizontalRulesSpanEverything) {
    AttributedString rule(QStringLiteral("\n"),
                          {{TextAttributeName::font, latin()}, {kKXHorizontalRuleStyle, true}});
    const auto line = layoutLine(rule);
    EXPECT_TRUE(line->isHorizontalRule());
    // The width is unbounded whatever the newline itself measures.
    EXPECT_EQ(line->frame().width(), std::numeric_limits<double>::max());
    // Longer text, or a character without the attribute, is no rule.
    AttributedString text(QStringLiteral("ab"),
                          {{TextAttributeName::font, latin()}, {kKXHorizontalRuleStyle, true}});
    EXPECT_FALSE(layoutLine(text)->isHorizontalRule());
    EXPECT_FALSE(layoutLine(QStringLiteral("\n"))->isHorizontalRule());
}

TEST(KXCoreTextLayoutLine, CalculatedLeadingRule) {
    // The face has no leading of its own: a fifth of its rounded height, rounded.
    const auto line = layoutLine(QStringLiteral("text"));
    // The rule below applies to a font without leading, so the case stops here if the face brings
    // its own.
    ASSERT_DOUBLE_EQ(latin().leading(), 0);
    // Ascent and descent are rounded separately before they are added, and the arithmetic stays in
    // 32-bit floats. An ascent of 15.8 and a descent of 4.0, for example, give 16 + 4 = 20, and a
    // fifth of that is 4.
    const float expected = std::round(
        (std::round(float(latin().ascent())) + std::round(float(latin().descent()))) * 0.2f);
    EXPECT_DOUBLE_EQ(line->calculatedLeading(), expected);
    // A last run that is only trailing spaces, or an attachment, adds nothing.
    struct Picture : TextAttachment {};
    AttributedString string(QStringLiteral("a  "), {{TextAttributeName::font, latin(40)}});
    // The spaces get a larger font than the letter, so counting their run would change the result.
    string.setAttributes({{TextAttributeName::font, latin(60)}}, TextRange{1, 2});
    EXPECT_DOUBLE_EQ(layoutLine(string)->calculatedLeading(),
                     std::round((std::round(float(latin(40).ascent())) +
                                 std::round(float(latin(40).descent()))) *
                                0.2f));
    AttributedString withPicture(QString::fromUtf8("\xEF\xBF\xBC"),
                                 {{TextAttributeName::font, latin()},
                                  {TextAttributeName::attachment, std::make_shared<Picture>()}});
    // The font is set here as well, so the 0 comes from the attachment and not from absent
    // metrics.
    EXPECT_DOUBLE_EQ(layoutLine(withPicture)->calculatedLeading(), 0);
    const auto empty = layoutLine(QStringLiteral("x"));
    empty->setGlyphRuns({});
    EXPECT_DOUBLE_EQ(empty->calculatedLeading(), 0);
}

TEST(KXCoreTextLayoutLine, WritingDirectionIsDetectedUntilSet) {
    const auto hebrew = layoutLine(QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));
    EXPECT_TRUE(hebrew->writingDirectionIsRightToLeft());
    // A direction set to false has to be kept apart from one never set, or detection would answer
    // true again.
    hebrew->setWritingDirectionIsRightToLeft(false);
    EXPECT_FALSE(hebrew->writingDirectionIsRightToLeft());
    EXPECT_FALSE(layoutLine(QStringLiteral("latin"))->writingDirectionIsRightToLeft());
}

TEST(KXCoreTextLayoutLine, JustifiedCopiesAndFlags) {
    // The offset of 40 and the two flags give the copy something it must not take over.
    const auto line = layoutLine(QStringLiteral("stretch these words"), 40);
    line->setHasHyphenate(true);
    line->setIsInFloatBlock(true);
    const double width = line->width() + 30;
    const auto justified = line->justifiedLineWithFactor(1.0, width);
    ASSERT_NE(justified, nullptr);
    EXPECT_NEAR(justified->width(), width, 1e-9);
    // The copy is a fresh line: no offset, no flags.
    EXPECT_EQ(justified->stringLocationOffset(), 0);
    EXPECT_FALSE(justified->hasHyphenate());
    EXPECT_FALSE(justified->isInFloatBlock());
    EXPECT_TRUE(line->hasHyphenate());
    EXPECT_TRUE(line->isInFloatBlock());
    // Stretching to three times the natural width is refused with null, so a caller needs the
    // unjustified line to fall back on.
    EXPECT_EQ(line->justifiedLineWithFactor(1.0, line->width() * 3), nullptr);
}

TEST(KXCoreTextLayoutLine, PathsImagesAndDescription) {
    const auto line = layoutLine(QStringLiteral("Ink"), 3);
    line->setBaselineOrigin(QPointF(100, 200));
    const QRectF path = line->newPathWithGlyphs().boundingRect();
    const QRectF image = line->imageBoundsInContext(nullptr);
    // The path is placed at the baseline origin while the image bounds are relative to it, so the
    // two differ by 100 across and 200 down.
    EXPECT_NEAR(path.x(), image.x() + 100, 1e-6);
    EXPECT_NEAR(path.bottom(), image.bottom() + 200, 1e-6);
    EXPECT_GT(path.height(), 5);
    EXPECT_TRUE(line->description().startsWith(
        QStringLiteral("<KXCoreTextLayoutLine origin={100, 200} frame={{100, ")));
    // The range printed is the shifted one: offset 3, then length 3.
    EXPECT_TRUE(line->description().endsWith(QStringLiteral("range={3, 3}")));
}

} // namespace kxcoretextlayoutlinetest
