/*
 * Checks how a label measures, wraps, truncates, shrinks and paints its text. Layout is read back
 * through `sizeThatFits`, `visibleText`, `numberOfVisibleLines` and `actualScaleFactor`, while
 * colours, alignment and reuse of a stored picture are judged from pixels drawn into an image.
 * Expected sizes are mostly worked out at run time from the same fonts the label uses, so they
 * hold whichever face is installed. Small tolerances absorb the rounding to whole points and the
 * blank margins around glyphs.
 */
#include "platform/views/Label.h"

#include "tests/support/ViewPicture.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace labeltest {

namespace {

using platform::boldSystemFont;
using platform::fontLineHeight;
using platform::Label;
using platform::LineBreakMode;
using platform::StyledText;
using platform::systemFont;
using platform::TextAlignment;

// One character, so the tests below can strip the ellipsis by dropping a single position.
const QChar kEllipsis(0x2026);

// The exact advance, often fractional. Label sizes are whole points, so callers round this up or
// allow some slack before comparing.
qreal textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The box around the pixels of `color` (within a tolerance) in an image.
QRect inkBox(const QImage& image) {
    // Starts out null, and uniting a null rectangle with another gives the other, so the first hit
    // becomes the box. A picture without ink returns an empty box, which callers assert against
    // first.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // More than half opaque counts, which leaves the faint antialiased rims of glyphs out
            // of the box.
            if (qAlpha(image.pixel(x, y)) > 128) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

// Draws at one pixel per point, so positions in the picture read directly as points in the label.
// The transparent fill matters: `inkBox` tells text from background by alpha alone.
QImage render(Label& label) {
    QImage image(label.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    label.render(painter);
    painter.end();
    return image;
}

TEST(LabelTest, DefaultsAreThePlatforms) {
    Label label;
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_EQ(label.lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(label.textColor(), QColor(0, 0, 0));
    EXPECT_EQ(platform::fontSize(label.font()), 17);
    EXPECT_FALSE(label.isUserInteractionEnabled());
    // Without text even the height is zero; an empty label does not keep room for a line.
    EXPECT_EQ(label.sizeThatFits(QSizeF()), QSizeF(0, 0));
}

TEST(LabelTest, OneLineFitsItsTextInWholePoints) {
    Label label;
    label.setFont(systemFont(15));
    label.setText(QStringLiteral("Reading list"));
    // A default `QSizeF` is -1 by -1, which here sets no limit.
    const QSizeF size = label.sizeThatFits(QSizeF());
    EXPECT_EQ(size.width(), std::ceil(textWidth(label.text(), label.font())));
    EXPECT_EQ(size.height(), std::ceil(fontLineHeight(label.font())));
    // A narrower limit caps the width of a one-line label.
    EXPECT_EQ(label.sizeThatFits(QSizeF(40, 0)).width(), 40);
}

TEST(LabelTest, LinesWrapUpToTheNumberOfLines) {
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    const QFont font = systemFont(14);
    const qreal line = fontLineHeight(font);
    // Just wide enough for "one two three". The ten words then need four lines, the count expected
    // both with no cap (0) and with a cap they don't reach (9).
    const qreal width = std::ceil(textWidth(QStringLiteral("one two three"), font)) + 1;
    struct Case {
        int lines;
        int expectedLines;
    };
    for (const Case c : {Case{0, 4}, Case{2, 2}, Case{1, 1}, Case{9, 4}}) {
        SCOPED_TRACE(c.lines);
        Label label;
        label.setFont(font);
        label.setText(text);
        label.setNumberOfLines(c.lines);
        // The zero height sets no limit either: four lines still come back.
        const QSizeF size = label.sizeThatFits(QSizeF(width, 0));
        EXPECT_LE(size.width(), width);
        // Taking off 1e-6 keeps `ceil` from going up a whole point when the product lands a hair
        // above an integer.
        EXPECT_NEAR(size.height(), std::ceil(c.expectedLines * line - 1e-6), 1);
    }
}

TEST(LabelTest, ChineseBreaksBetweenIdeographsButNeverBeforeAComma) {
    const QFont font = systemFont(16);
    // Room for four ideographs; the fifth character is a comma, which must not start a line.
    const QString text = QStringLiteral("我们一起，读书然后聊天");
    const qreal ideograph = textWidth(QStringLiteral("我"), font);
    // One point short of five ideographs: at 16 points each, 5 * 16 - 1 = 79 holds four. The comma
    // is the fifth character, so a plain break after four would put it at the head of the second
    // line; the character before it has to move down too.
    Label label(QRectF(0, 0, std::floor(ideograph * 5 - 1), 200));
    label.setFont(font);
    label.setNumberOfLines(0);
    label.setText(text);
    const QStringList lines = label.visibleText().split(QLatin1Char('\n'));
    // Eleven characters at no more than four a line need at least three lines.
    ASSERT_GE(lines.size(), 3);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("，"))) << line.toStdString();
        EXPECT_LE(line.size(), 4);
    }
    // Joined without a separator, the lines must give back the text exactly, so wrapping neither
    // drops nor adds a character.
    EXPECT_EQ(lines.join(QString()), text);
}

// One mode and what it should do to a text too long for its line. Modes without an ellipsis set
// `where` to -1, which skips the position checks.
struct TruncationCase {
    LineBreakMode mode;
    bool ellipsis;
    // Where the ellipsis goes: 0 start, 1 middle, 2 end.
    int where;
};

TEST(LabelTest, OneLineTruncationModes) {
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog");
    const std::vector<TruncationCase> cases = {
        {LineBreakMode::TruncateTail, true, 2},   {LineBreakMode::TruncateHead, true, 0},
        {LineBreakMode::TruncateMiddle, true, 1}, {LineBreakMode::Clip, false, -1},
        {LineBreakMode::WordWrap, false, -1},     {LineBreakMode::CharWrap, false, -1},
    };
    for (const TruncationCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Label label(QRectF(0, 0, 120, 30));
        label.setFont(systemFont(15));
        label.setLineBreakMode(c.mode);
        label.setText(text);
        const QString shown = label.visibleText();
        EXPECT_EQ(label.numberOfVisibleLines(), 1);
        EXPECT_EQ(shown.contains(kEllipsis), c.ellipsis) << shown.toStdString();
        if (c.where == 2) {
            EXPECT_TRUE(shown.endsWith(kEllipsis));
            // Without the ellipsis, what is left must be an untouched beginning of the text; the
            // other branches do the same for its end, or for both.
            EXPECT_TRUE(text.startsWith(shown.chopped(1)));
        } else if (c.where == 0) {
            EXPECT_TRUE(shown.startsWith(kEllipsis));
            EXPECT_TRUE(text.endsWith(shown.mid(1)));
        } else if (c.where == 1) {
            const qsizetype at = shown.indexOf(kEllipsis);
            // Strictly inside, so some text remains on either side of the ellipsis.
            EXPECT_GT(at, 0);
            EXPECT_LT(at, shown.size() - 1);
            EXPECT_TRUE(text.startsWith(shown.left(at)));
            EXPECT_TRUE(text.endsWith(shown.mid(at + 1)));
        }
        if (c.ellipsis) {
            // The ellipsis has to fit in the 120 points too; the half point allows for fractional
            // advances.
            EXPECT_LE(textWidth(shown, label.font()), 120.5);
        }
    }
    // Word wrapping on one line ends at a word.
    Label words(QRectF(0, 0, 120, 30));
    words.setFont(systemFont(15));
    words.setLineBreakMode(LineBreakMode::WordWrap);
    words.setText(text);
    EXPECT_TRUE(text.startsWith(words.visibleText()));
    // The length of the trimmed line is the index of the character after its last word. If "The
    // quick" were shown, that is 9, where the text has a space; a letter there would mean a word
    // was cut.
    EXPECT_TRUE(text.at(words.visibleText().trimmed().size()).isSpace());
}

TEST(LabelTest, ShortTextIsNotTruncated) {
    Label label(QRectF(0, 0, 200, 30));
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.visibleText(), QStringLiteral("Short"));
}

TEST(LabelTest, LastShownLineCarriesTheEllipsis) {
    // At 200 points high there is room for far more than two lines of this font, so only the line
    // count limits the text.
    Label label(QRectF(0, 0, 100, 200));
    label.setFont(systemFont(14));
    label.setNumberOfLines(2);
    label.setText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa"));
    EXPECT_EQ(label.numberOfVisibleLines(), 2);
    EXPECT_TRUE(label.visibleText().endsWith(kEllipsis));
}

TEST(LabelTest, LinesAreLimitedByTheHeight) {
    const QFont font = systemFont(14);
    const qreal line = fontLineHeight(font);
    // Two and a half lines high: with lines of 16 points that is 40, where a third would need 48.
    // A line that fits only in part is left out, and the ellipsis goes on the second.
    Label label(QRectF(0, 0, 80, std::floor(line * 2.5)));
    label.setFont(font);
    label.setNumberOfLines(0);
    label.setText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa"));
    EXPECT_EQ(label.numberOfVisibleLines(), 2);
    EXPECT_TRUE(label.visibleText().endsWith(kEllipsis));
}

TEST(LabelTest, LineFeedsBreakLines) {
    Label label(QRectF(0, 0, 300, 100));
    label.setNumberOfLines(0);
    label.setText(QStringLiteral("first\nsecond"));
    EXPECT_EQ(label.numberOfVisibleLines(), 2);
    EXPECT_EQ(label.visibleText(), QStringLiteral("first\nsecond"));
    // One line shows the first and says more follows.
    label.setNumberOfLines(1);
    // "first" fits the width easily; the ellipsis comes from the line that was dropped.
    EXPECT_EQ(label.visibleText(), QStringLiteral("first") + kEllipsis);
}

TEST(LabelTest, ShrinksToFitBeforeTruncating) {
    const QString text = QStringLiteral("A title that is too long");
    Label label(QRectF(0, 0, 100, 30));
    label.setFont(systemFont(17));
    label.setText(text);
    label.setAdjustsFontSizeToFitWidth(true);
    // A floor low enough that shrinking alone can make the title fit, so nothing is truncated yet.
    label.setMinimumScaleFactor(0.3);
    const qreal scale = label.actualScaleFactor();
    EXPECT_LT(scale, 1);
    EXPECT_GE(scale, 0.3);
    EXPECT_EQ(label.visibleText(), text);
    // `font()` still gives the font as set, at 17 points, so the drawn width is its width times
    // the scale.
    EXPECT_LE(textWidth(text, label.font()) * scale, 100.5);

    // When the floor is reached the text truncates at that size.
    label.setMinimumScaleFactor(0.9);
    // The layout was already read with the lower floor, so changing the floor has to lay the text
    // out again.
    EXPECT_DOUBLE_EQ(label.actualScaleFactor(), 0.9);
    EXPECT_TRUE(label.visibleText().endsWith(kEllipsis));

    // Text that fits is never shrunk.
    label.setText(QStringLiteral("Fits"));
    EXPECT_DOUBLE_EQ(label.actualScaleFactor(), 1);
}

TEST(LabelTest, StyledTextRunsAndLineSpacing) {
    const QFont font = systemFont(14);
    Label plain;
    plain.setFont(font);
    plain.setNumberOfLines(0);
    plain.setText(QStringLiteral("one\ntwo\nthree"));
    const qreal plainHeight = plain.sizeThatFits(QSizeF()).height();

    StyledText styled(QStringLiteral("one\ntwo\nthree"));
    styled.lineSpacing = 6;
    Label spaced;
    spaced.setFont(font);
    spaced.setNumberOfLines(0);
    spaced.setAttributedText(styled);
    // Spacing goes between lines only: three lines have two gaps, 2 * 6 = 12. Both heights are
    // rounded to whole points, hence the tolerance of 1.
    EXPECT_NEAR(spaced.sizeThatFits(QSizeF()).height(), plainHeight + 12, 1);
    EXPECT_EQ(spaced.text(), styled.text);

    // A larger font on one run makes its line taller and wider.
    QTextCharFormat big;
    big.setFont(systemFont(28));
    styled.lineSpacing = 0;
    // Covers the three letters of "one", so only the first line grows. The spacing is back at
    // zero, so any extra height comes from the font.
    styled.addFormat(0, 3, big);
    spaced.setAttributedText(styled);
    const QSizeF size = spaced.sizeThatFits(QSizeF());
    EXPECT_GT(size.height(), plainHeight + 5);
    EXPECT_GE(size.width(), std::floor(textWidth(QStringLiteral("one"), systemFont(28))));

    // Setting plain text drops the runs.
    spaced.setText(QStringLiteral("one"));
    EXPECT_FALSE(spaced.hasAttributedText());
}

TEST(LabelTest, TextIsCentredVerticallyAndAligned) {
    struct Case {
        TextAlignment alignment;
        int expectedSide; // -1 left, 0 centre, 1 right
    };
    for (const Case c : {Case{TextAlignment::Left, -1}, Case{TextAlignment::Center, 0},
                         Case{TextAlignment::Right, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Label label(QRectF(0, 0, 200, 60));
        label.setFont(systemFont(16));
        label.setTextAlignment(c.alignment);
        label.setText(QStringLiteral("Hello"));
        // Alignment is judged by where the ink lands in the 200 by 60 picture. Glyphs have blank
        // margins and "Hello" has no descenders, so its ink is near the edges and the centre
        // rather than exactly on them.
        const QRect ink = inkBox(render(label));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().y(), 30, 4);
        if (c.expectedSide < 0) {
            EXPECT_LT(ink.left(), 5);
        } else if (c.expectedSide > 0) {
            EXPECT_GT(ink.right(), 194);
        } else {
            EXPECT_NEAR(ink.center().x(), 100, 3);
        }
    }
}

TEST(LabelTest, DrawsInItsColours) {
    Label label(QRectF(0, 0, 100, 40));
    label.setFont(boldSystemFont(20));
    // Bold capital H has thick straight strokes, so the middle row of the ink crosses pixels that
    // are fully covered and show the pure colour.
    label.setText(QStringLiteral("HHH"));
    label.setTextColor(QColor(255, 0, 0));
    QImage image = render(label);
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    bool sawRed = false;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        const QColor pixel = image.pixelColor(x, ink.center().y());
        if (pixel.alpha() == 255 && pixel.red() > 200 && pixel.green() < 50) {
            sawRed = true;
        }
    }
    EXPECT_TRUE(sawRed);

    // Highlighted draws the highlighted colour when there is one.
    label.setHighlightedTextColor(QColor(0, 0, 255));
    label.setHighlighted(true);
    image = render(label);
    bool sawBlue = false;
    // The box from the red picture is used again, as highlighting changes the colour and not the
    // layout.
    for (int x = ink.left(); x <= ink.right(); ++x) {
        const QColor pixel = image.pixelColor(x, ink.center().y());
        if (pixel.alpha() == 255 && pixel.blue() > 200 && pixel.red() < 50) {
            sawBlue = true;
        }
    }
    EXPECT_TRUE(sawBlue);
}

} // namespace

TEST(LabelTest, CurlyQuotesOfLatinTextTakeTheLatinFace) {
    // Large enough that rounding each width to whole points hardly matters beside the limits
    // below, 32 and 20 points.
    constexpr qreal kSize = 40;
    const auto width = [&](const QString& text) {
        Label label;
        label.setFont(systemFont(kSize));
        label.setText(text);
        return label.sizeThatFits(QSizeF()).width();
    };
    // The same opening quote stands in both groups, so its face has to follow from the text around
    // it. Each text is paired with itself minus the quotes.
    const struct {
        QString text;
        QString without;
        bool fullWidth;
    } cases[] = {
        {QString::fromUtf8("Whale\u2019s Head"), QStringLiteral("Whales Head"), false},
        {QString::fromUtf8("\u201CThe"), QStringLiteral("The"), false},
        {QString::fromUtf8("\u201CThe end.\u201D"), QStringLiteral("The end."), false},
        {QString::fromUtf8("\u9CB8\u201C\u9C7C\u201D"), QString::fromUtf8("\u9CB8\u9C7C"), true},
        {QString::fromUtf8("\u201C\u9CB8\u9C7C"), QString::fromUtf8("\u9CB8\u9C7C"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const qsizetype quotes = c.text.size() - c.without.size();
        // The width one quote adds, averaged over the pair where there are two. For "The end." the
        // lengths are 10 and 8, so the difference is halved.
        const qreal perQuote = (width(c.text) - width(c.without)) / qreal(quotes);
        if (c.fullWidth) {
            EXPECT_GT(perQuote, 0.8 * kSize);
        } else {
            EXPECT_LT(perQuote, 0.5 * kSize);
        }
    }
}

TEST(LabelTest, RecolouredWordsKeepTheShapesOfTheWholeText) {
    // Arabic letters join across the coloured word's edges; a Devanagari conjunct and its vowel
    // sign stay one cluster when the colour starts inside it.
    const struct {
        const char* name;
        QString text;
        // Counted in UTF-16 units. The Devanagari range 2, 2 takes the last two of the four units
        // that form the first cluster.
        int start;
        int length;
    } cases[] = {
        {"Arabic", QString::fromUtf8("\u0633\u0644\u0627\u0645\u0639\u0644\u064a\u0643\u0645"), 2,
         3},
        {"Devanagari",
         QString::fromUtf8("\u0915\u094d\u0937\u093f\u0924\u093f \u0927\u0930"
                           "\u094d\u092e"),
         2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Label plain;
        plain.setFont(systemFont(30));
        plain.setText(c.text);
        const QSizeF size = plain.sizeThatFits(QSizeF());

        StyledText styled(c.text);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        styled.addFormat(c.start, c.length, red);
        Label coloured;
        coloured.setFont(systemFont(30));
        coloured.setTextColor(QColor(0, 0, 255));
        coloured.setAttributedText(styled);
        // If the colour split the text before shaping, letters at the edges would lose their
        // joined forms and the width could change.
        EXPECT_EQ(coloured.sizeThatFits(QSizeF()), size) << "shaped as one text";

        coloured.setFrame(QRectF(QPointF(), size));
        const QImage image = render(coloured);
        int redPixels = 0;
        int bluePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = QColor::fromRgba(image.pixel(x, y));
                if (pixel.alpha() > 200) {
                    redPixels += pixel.red() > 200 && pixel.blue() < 60;
                    bluePixels += pixel.blue() > 200 && pixel.red() < 60;
                }
            }
        }
        // Both colours must show up in number: red proves the run is applied, blue that it stops
        // at its ends. Twenty pixels rule out a few stray ones at glyph edges.
        EXPECT_GT(redPixels, 20) << "the word is drawn in its colour";
        EXPECT_GT(bluePixels, 20) << "the rest in the label's";
    }
}

// The label drawn at `at` (in points) at 2x into a fresh picture.
QImage renderAt(Label& label, const QPointF& at) {
    return testsupport::renderAt(label, at, QSize(480, 160));
}

TEST(LabelTest, DrawnAgainElsewhereOrChangedTheTextIsAsIfDrawnAnew) {
    // Builds equal labels, so one that has never been drawn can act as the reference for one that
    // may hold a stored picture.
    const auto make = [] {
        auto label = std::make_unique<Label>(QRectF(0, 0, 160, 30));
        label->setFont(systemFont(15));
        label->setText(QStringLiteral("Hello 你好，世界"));
        label->setTextColor(QColor(40, 40, 40));
        return label;
    };
    auto label = make();
    const QPointF first(10.25, 7.5);
    const QPointF moved(43.25, 27.5); // whole device pixels away: the stored picture serves
    const QImage before = renderAt(*label, first);
    QImage blank(before.size(), before.format());
    blank.fill(Qt::white);
    // Guards the comparisons below, which two blank pictures would pass as well.
    ASSERT_NE(before, blank);
    const QImage again = renderAt(*label, moved);
    auto fresh = make();
    EXPECT_EQ(again, renderAt(*fresh, moved));
    // Going back to the first place must give the first picture, whatever was drawn in between.
    EXPECT_EQ(before, renderAt(*label, first));

    // Another phase within a pixel, another colour and another text each draw anew.
    const QPointF between(10.5, 7.75);
    // At 2x, `first` lies at device position 20.5, 15 and `moved` at 86.5, 55, the same fractions
    // of a pixel. This point lies at 21, 15.5, so glyph edges fall differently and the stored
    // picture can't serve.
    EXPECT_EQ(renderAt(*label, between), renderAt(*make(), between));
    label->setTextColor(QColor(200, 0, 0));
    fresh->setTextColor(QColor(200, 0, 0));
    EXPECT_EQ(renderAt(*label, first), renderAt(*fresh, first));
    label->setText(QStringLiteral("World"));
    fresh->setText(QStringLiteral("World"));
    const QImage changed = renderAt(*label, first);
    // Shows that the text change reached the pixels; equality with `fresh` alone would also hold
    // if both labels went on drawing the old text.
    EXPECT_NE(changed, before);
    EXPECT_EQ(changed, renderAt(*fresh, first));
}

} // namespace labeltest
