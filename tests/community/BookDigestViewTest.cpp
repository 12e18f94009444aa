// The quoted-passage box: its height formulas, line-break folding, the lighter lead-in, the
// line limit and how a new width resizes it.

#include "src/community/posts/BookDigestView.h"

#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"

#include "tests/support/TestEnvironment.h"

#include <QtGui/QTextCharFormat>

#include <gtest/gtest.h>

namespace bookdigestviewtest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

constexpr qreal kWidth = 300;

// Latin words, so that every line takes the box's own font and line height.
QString words(int count) {
    // The final trimmed() drops the blank after the last repeat, so words(2) is "word word".
    return QStringLiteral("word ").repeated(count).trimmed();
}

// The colour of the label's text at `index`.
QColor colourAt(const platform::RichTextLabel& label, int index) {
    // The label's own colour counts where no format range sets a foreground. The loop doesn't stop
    // at a match, so where ranges overlap the last one in the list wins.
    QColor colour = label.textColor();
    for (const auto& range : label.attributedText().formats) {
        if (range.start <= index && index < range.start + range.length &&
            range.format.hasProperty(QTextFormat::ForegroundBrush)) {
            colour = range.format.foreground().color();
        }
    }
    return colour;
}

} // namespace

TEST(BookDigestView, AnEmptyPassageMeasuresNothingAndLineBreaksFoldIntoOneBlank) {
    // An empty passage must give exactly 0, with no padding added, in each overload, including the
    // one that takes a font size.
    EXPECT_EQ(BookDigestView::heightForText(QString(), kWidth, 3), 0);
    EXPECT_EQ(BookDigestView::heightForText(QString(), kWidth, 16.0, 3), 0);
    EXPECT_EQ(BookDigestView::heightWithoutMarginsForText(QString(), kWidth, 3), 0);
    struct Case {
        const char* given;
        const char* folded;
    };
    // A run of breaks of mixed kinds (CR, LF, U+2028) becomes one blank, even with no words around
    // it, while two typed blanks stay two.
    const Case cases[] = {
        {"one\n\ntwo", "one two"},
        {"one\r\n\u2028two", "one two"},
        {"\n\n", " "},
        {"a  b", "a  b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BookDigestView::foldedText(text(c.given)), text(c.folded)) << c.given;
        // Equal heights show that measuring folds the text itself, so a caller can pass the raw
        // passage.
        EXPECT_EQ(BookDigestView::heightForText(text(c.given), kWidth, 3),
                  BookDigestView::heightForText(text(c.folded), kWidth, 3))
            << c.given;
    }
    // A lone line break folds to " ", which isn't empty, so it still takes a height.
    EXPECT_GT(BookDigestView::heightForText(text("\n"), kWidth, 3), 0);
}

TEST(BookDigestView, TheFormulasGrowWithTheTextUpToTheLineLimit) {
    const qreal lineHeight = QEBConstants::timelineFontLineHeight();
    const QString shortText = words(2);
    const QString longText = words(100);
    const qreal one = BookDigestView::heightForText(shortText, kWidth, 3);
    const qreal three = BookDigestView::heightForText(longText, kWidth, 3);
    // From one line to three adds two line heights, within half a point. The next check is exact
    // because both of its heights are cut at their limit, 5 - 3 = 2 lines.
    EXPECT_NEAR(three - one, 2 * lineHeight, 0.5);
    EXPECT_EQ(BookDigestView::heightForText(longText, kWidth, 5) - three, 2 * lineHeight);
    platform::RichTextLabel probe;
    // The bottom margin is read from a label set up with font size 16 and the timeline line
    // height, so the probe must be set up before it is measured.
    RichTextLabelHelper::setFontAndLineHeight(
        probe, platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 16), lineHeight);
    EXPECT_EQ(BookDigestView::heightWithoutMarginsForText(longText, kWidth, 3),
              three - BookDigestView::kHeightPadding -
                  RichTextLabelHelper::textBottomMargin(probe));
}

TEST(BookDigestView, TheLeadInIsLighterOnlyAtTheStart) {
    BookDigestView box(QRectF(0, 0, kWidth, 10), 3);
    // The lead-in is five characters long, indexes 0 to 4, so index 5 is the first character of
    // the passage itself.
    box.resetText(text("做了划线｜天下大势"));
    EXPECT_EQ(colourAt(*box.label(), 0), QColor(165, 165, 165));
    EXPECT_EQ(colourAt(*box.label(), 4), QColor(165, 165, 165));
    EXPECT_EQ(colourAt(*box.label(), 5), QColor(115, 115, 115));
    // The same words now stand at indexes 4 to 8. Index 6 lies inside them and keeps the passage
    // colour, so a plain search for the words would fail here.
    box.resetText(text("天下大势做了划线｜"));
    EXPECT_EQ(colourAt(*box.label(), 0), QColor(115, 115, 115));
    EXPECT_EQ(colourAt(*box.label(), 6), QColor(115, 115, 115));
}

TEST(BookDigestView, ALongPassageIsCutAtTheLineLimit) {
    BookDigestView box(QRectF(0, 0, kWidth, 10), 3);
    box.resetText(words(100));
    const qreal threeLines = box.frame().height();
    EXPECT_EQ(threeLines, BookDigestView::topTextMargin() + box.label()->frame().height());
    EXPECT_EQ(box.label()->frame().height(), 3 * QEBConstants::timelineFontLineHeight());
    // The new limit takes effect at once, without another resetText: three lines become two.
    box.setNumofLines(2);
    EXPECT_EQ(box.frame().height(), threeLines - QEBConstants::timelineFontLineHeight());
    EXPECT_EQ(box.label()->frame().x(), BookDigestView::textLeftInset());
}

TEST(BookDigestView, TheSameWidthKeepsTheHeightGivenANewWidthTakesTheTexts) {
    BookDigestView box(QRectF(0, 0, kWidth, 10), 3);
    box.resetText(words(12));
    const qreal fitted = box.frame().height();
    // With the width unchanged, the height of 200 is taken as given, even though the text needs
    // less.
    box.setFrame(QRectF(0, 0, kWidth, 200));
    EXPECT_EQ(box.frame().height(), 200);
    // A changed width makes the box measure its text again and drop the 200 it was handed.
    box.setFrame(QRectF(0, 0, kWidth / 2, 200));
    EXPECT_GT(box.frame().height(), fitted) << "narrower: more lines";
    EXPECT_LT(box.frame().height(), 200);
    EXPECT_EQ(box.frame().width(), kWidth / 2);
    EXPECT_EQ(box.borderColor(), QColor(204, 204, 204));
    box.setBorderColor(Qt::red);
    EXPECT_EQ(box.borderColor(), QColor(Qt::red));
}

} // namespace bookdigestviewtest
