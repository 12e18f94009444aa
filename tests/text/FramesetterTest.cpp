/*
 * Checks how a Framesetter breaks an attributed string into lines and what frame size and fitting
 * range it suggests. Expected values come from the metrics of the same font or from the
 * framesetter's own typesetter, so the tests fix no measured widths or heights. The range {0, 0}
 * is passed throughout and stands for the text from 0 to the end.
 */
#include "platform/text/Framesetter.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

namespace framesettertest {

using namespace platform;

namespace {

Font latin(double size = 17) {
    return Font::withName(QStringLiteral("DejaVuSans"), size).value_or(Font());
}

double lineHeight(const Font& face) {
    return face.ascent() + face.descent() + face.leading();
}

} // namespace

TEST(Framesetter, OneLineIsAsWideAsItsText) {
    const Framesetter framesetter(AttributedString(QStringLiteral("One line of text  "),
                                                   {{TextAttributeName::font, latin()}}));
    const auto line = framesetter.typesetter()->createLine(TextRange{0, 0});
    TextRange fit;
    const QSizeF size =
        framesetter.suggestFrameSize(TextRange{0, 0}, QSizeF(1000, Framesetter::kUnlimited), &fit);
    // The two spaces at the end add nothing to the width, yet the fitted range counts them: 16
    // characters of text plus 2 spaces make 18.
    EXPECT_DOUBLE_EQ(size.width(), line->width() - line->trailingWhitespaceWidth());
    EXPECT_DOUBLE_EQ(size.height(), lineHeight(latin()));
    EXPECT_EQ(fit, (TextRange{0, 18}));
}

TEST(Framesetter, LinesStackWithTheParagraphSettings) {
    ParagraphStyle style;
    style.lineHeightMultiple = 1.5;
    style.paragraphSpacing = 10;
    style.paragraphSpacingBefore = 4;
    style.firstLineHeadIndent = 20;
    const QString text = QStringLiteral("alpha beta gamma delta\nepsilon");
    const Framesetter framesetter(AttributedString(
        text, {{TextAttributeName::font, latin()}, {TextAttributeName::paragraphStyle, style}}));
    const auto& typesetter = *framesetter.typesetter();
    const double width = 150;
    // Count the lines the way the framesetter sets them: first lines are indented.
    int lines = 0;
    // suggestLineBreak answers a length, and a line includes the newline that ends it, so a start
    // just after "\n" opens a paragraph. Such lines have 150 - 20 = 130 to fill, the others 150.
    for (qsizetype start = 0; start < text.size(); ++lines) {
        const bool first = start == 0 || text.at(start - 1) == QLatin1Char('\n');
        start += typesetter.suggestLineBreak(start, width - (first ? 20 : 0));
    }
    ASSERT_GE(lines, 3);
    // The height of 1e9 keeps the limit out of play. The 4 before the first paragraph and the 10
    // after the last must not count, or the extra would be 28 instead of 14.
    const QSizeF size = framesetter.suggestFrameSize(TextRange{0, 0}, QSizeF(width, 1e9));
    // Spacing between the two paragraphs: after (10) plus before (4).
    EXPECT_NEAR(size.height(), lines * 1.5 * lineHeight(latin()) + 14, 1e-9);
    EXPECT_LE(size.width(), width);
}

TEST(Framesetter, StopsAtTheHeightLimit) {
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    const Framesetter framesetter(AttributedString(text, {{TextAttributeName::font, latin()}}));
    const double height = lineHeight(latin());
    TextRange fit;
    // Two lines fit into 2.5 line heights; the third would need 3, so it is left out whole.
    const QSizeF size =
        framesetter.suggestFrameSize(TextRange{0, 0}, QSizeF(80, 2.5 * height), &fit);
    EXPECT_DOUBLE_EQ(size.height(), 2 * height);
    EXPECT_EQ(fit.location, 0);
    EXPECT_GT(fit.length, 0);
    EXPECT_LT(fit.length, text.size());
    // The first line is placed even when it does not fit.
    const QSizeF tiny = framesetter.suggestFrameSize(TextRange{0, 0}, QSizeF(80, 1), &fit);
    EXPECT_DOUBLE_EQ(tiny.height(), height);
}

TEST(Framesetter, OneTypesetterServesEveryFrame) {
    const Framesetter framesetter(
        AttributedString(QStringLiteral("shared"), {{TextAttributeName::font, latin()}}));
    const auto first = framesetter.typesetter();
    framesetter.suggestFrameSize(TextRange{0, 0}, QSizeF(100, 100));
    EXPECT_EQ(framesetter.typesetter(), first);
    EXPECT_EQ(framesetter.string().string(), QStringLiteral("shared"));
    // The braces matter: with parentheses this line would declare a function, not an object.
    const Framesetter empty{AttributedString()};
    EXPECT_EQ(empty.suggestFrameSize(TextRange{0, 0}, QSizeF(100, 100)), QSizeF(0, 0));
}

} // namespace framesettertest
