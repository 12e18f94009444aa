// Hit-testing, sentences, ranges and selection of the book page view, on texts laid out by
// the real layout engine.

#include "src/controller/bookshelf/read/RXAttribtedTextView.h"

#include "tests/support/TestEnvironment.h"

#include "platform/text/Font.h"
#include "platform/text/TextAttributeNames.h"
#include "src/epub/layout/KXCoreTextLayoutFrame.h"
#include "src/epub/layout/KXTextAttachment.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace rxattribtedtextviewhittestingtest {

using platform::AttributedString;
using platform::TextRange;

namespace {

const QRectF kPage(0, 0, 375, 667);
const platform::EdgeInsets kInsets{40, 20, 40, 20};

platform::AttributeMap latin(double size = 18) {
    return {
        {platform::TextAttributeName::font,
         platform::Font::withName(QStringLiteral("DejaVuSans"), size).value_or(platform::Font())},
        {platform::TextAttributeName::foregroundColor, QColor(Qt::black)}};
}

// A page showing `text` (themed in the daily theme, so the text stays as given).
std::unique_ptr<RXAttribtedTextView> pageOf(const AttributedString& text) {
    auto page = std::make_unique<RXAttribtedTextView>(kPage, kInsets);
    page->setBackgroundOption(1);
    page->resetContent(0, 0, std::make_shared<const AttributedString>(text), 1);
    return page;
}

QPointF centreOf(const QRectF& box) {
    return box.center();
}

} // namespace

TEST(RXAttribtedTextViewHitTesting, ChineseSentenceRunsBetweenDelimiters) {
    const QString text = QStringLiteral("第一句话，第二句话。第三句\n");
    auto page = pageOf(AttributedString(text, latin()));
    // "第二句话" are characters 5 to 8.
    const QPointF point = centreOf(page->frameOfCharacterAtIndex(6));
    const qint64 index = page->getGlyIdxInPoint(point, true);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(page->getSentenceRange(index), (TextRange{5, 4}));
    // A delimiter is a sentence of its own; the first sentence starts at the paragraph.
    EXPECT_EQ(page->getSentenceRange(4), (TextRange{4, 1}));
    EXPECT_EQ(page->getSentenceRange(2), (TextRange{0, 4}));
    // The last sentence stops before the paragraph's line break.
    EXPECT_EQ(page->getSentenceRange(11), (TextRange{10, 3}));

    page->selectContentInLocation(point);
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{5, 4}));
    EXPECT_EQ(page->rx_selectedPlainText(), QStringLiteral("第二句话"));
    EXPECT_EQ(page->selectStyle(), 2);
}

TEST(RXAttribtedTextViewHitTesting,
     EnglishSelectsTheWordAndKeepsTheLastCharacterOfAnOpenParagraph) {
    // No closing line break: the paragraph runs on past the page.
    auto page = pageOf(AttributedString(QStringLiteral("hello brave world"), latin()));
    const qint64 index = page->getGlyIdxInPoint(centreOf(page->frameOfCharacterAtIndex(8)), true);
    EXPECT_EQ(index, 8);
    EXPECT_EQ(page->getSentenceRange(index), (TextRange{6, 5}));
    EXPECT_EQ(page->getSentenceRange(14), (TextRange{12, 5}));
}

TEST(RXAttribtedTextViewHitTesting, MarginsFindTextOnlyWithBlank) {
    auto page = pageOf(AttributedString(QStringLiteral("First line of text\nSecond\n"), latin()));
    const auto frame = page->contentView()->layoutFrame();
    ASSERT_TRUE(frame && frame->lines().size() >= 2);
    const QRectF first = frame->lines()[0]->frame();
    const QRectF second = frame->lines()[1]->frame();
    const double y = first.center().y();
    struct Case {
        const char* name;
        QPointF point;
        bool blank;
        qint64 expected;
    } cases[] = {
        {"left margin, blank", {5, y}, true, 0},
        {"left margin, no blank", {5, y}, false, -1},
        {"right of the line, blank", {kPage.width() - 5, y}, true, 17},
        {"right of a short line, blank", {kPage.width() - 5, second.center().y()}, true, 24},
        {"top margin, no blank", {first.center().x(), 5}, false, -1},
        {"below the text, blank", {50, kPage.height() - 10}, true, 24},
        {"below the text, no blank", {50, kPage.height() - 10}, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page->getGlyIdxInPoint(c.point, c.blank), c.expected) << c.name;
    }
}

TEST(RXAttribtedTextViewHitTesting, FullScreenImageAnswersNothing) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setOriginalSize(QSizeF(300, 500));
    attachment->setIsFullScreen(true);
    platform::AttributeMap attributes = latin();
    attributes[platform::TextAttributeName::attachment] = attachment;
    auto page = pageOf(AttributedString(QString(QChar(0xFFFC)), attributes));
    EXPECT_TRUE(page->hasFullScreenImg());
    for (const QPointF point : {QPointF(100, 100), QPointF(5, 5), QPointF(187, 333)}) {
        EXPECT_EQ(page->getGlyIdxInPoint(point, true), -1);
        EXPECT_EQ(page->getGlyIdxInPoint(point, false), -1);
    }
    page->selectContentInLocation(QPointF(100, 100));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{0, 0}));
}

TEST(RXAttribtedTextViewHitTesting, RectForRangeOverThreeLines) {
    QString text;
    for (int i = 0; i < 12; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
    }
    auto page = pageOf(AttributedString(text, latin()));
    const auto frame = page->contentView()->layoutFrame();
    ASSERT_TRUE(frame && frame->lines().size() >= 3);
    const auto& lines = frame->lines();
    const TextRange line0 = lines[0]->stringRange();
    const TextRange line2 = lines[2]->stringRange();
    const qsizetype start = line0.location + 2;
    const qsizetype last = line2.location + 2;
    const QRectF rect = page->rectForRange({start, last - start + 1});
    const QRectF startBox = page->frameOfCharacterAtIndex(start);
    const QRectF lastBox = page->frameOfCharacterAtIndex(last);
    EXPECT_DOUBLE_EQ(rect.x(), std::min(startBox.x(), lines[1]->frame().x()));
    EXPECT_DOUBLE_EQ(rect.y(), std::min(startBox.y(), lines[0]->frame().y()));
    EXPECT_DOUBLE_EQ(rect.bottom(), lines[2]->frame().bottom());
    // The middle line is whole, and the right is cut at the right inset.
    const double right =
        std::max({lines[0]->frame().right(), lines[1]->frame().right(), lastBox.right()});
    EXPECT_DOUBLE_EQ(rect.right(), std::min(right, kPage.width() - kInsets.right));
    EXPECT_EQ(page->rectForRange({start, 0}), QRectF());
}

TEST(RXAttribtedTextViewHitTesting, LigatureAndSurrogatePairMapToTheRightCharacters) {
    // "fi" is one ligature glyph of the face; U+1D400 is a surrogate pair.
    const QString text = QString::fromUtf8("fish a\xF0\x9D\x90\x80"
                                           "b");
    auto page = pageOf(AttributedString(text, latin(28)));
    const QRectF f = page->frameOfCharacterAtIndex(0);
    const QRectF i = page->frameOfCharacterAtIndex(1);
    ASSERT_FALSE(KXRectIsNull(f));
    ASSERT_FALSE(KXRectIsNull(i));
    EXPECT_GT(f.width(), 0);
    EXPECT_NEAR(f.width(), i.width(), 0.01);
    EXPECT_NEAR(f.right(), i.x(), 0.01);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(f), false), 0);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(i), false), 1);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(page->frameOfCharacterAtIndex(2)), false), 2);

    // Both halves of the pair share one box; the next character lies after it.
    const QRectF high = page->frameOfCharacterAtIndex(6);
    const QRectF low = page->frameOfCharacterAtIndex(7);
    const QRectF b = page->frameOfCharacterAtIndex(8);
    EXPECT_EQ(high, low);
    EXPECT_GE(b.x(), high.right() - 0.01);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(high), false), 6);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(b), false), 8);
    EXPECT_EQ(page->rectForRange({6, 2}).width(), high.width());
}

TEST(RXAttribtedTextViewHitTesting, BaseAndCombiningMarkShareTheirClusterBox) {
    // "e" with U+0301 is one cluster: each character gets half of its box.
    auto page = pageOf(AttributedString(QString::fromUtf8("xe\xCC\x81y"), latin(28)));
    const QRectF base = page->frameOfCharacterAtIndex(1);
    const QRectF mark = page->frameOfCharacterAtIndex(2);
    const QRectF after = page->frameOfCharacterAtIndex(3);
    ASSERT_FALSE(KXRectIsNull(base));
    ASSERT_FALSE(KXRectIsNull(mark));
    EXPECT_NEAR(base.right(), mark.x(), 0.01);
    EXPECT_NEAR(base.width(), mark.width(), 0.01);
    EXPECT_GE(after.x(), mark.right() - 0.01);
    EXPECT_EQ(page->getGlyIdxInPoint(centreOf(mark), false), 2);
}

TEST(RXAttribtedTextViewHitTesting, HandlesMoveOnlyTheRightWayAndRangesNormalise) {
    auto page = pageOf(AttributedString(QStringLiteral("one two three four"), latin()));
    page->selectContentInLocation(centreOf(page->frameOfCharacterAtIndex(5)));
    ASSERT_EQ(page->rx_selectedRange(), (TextRange{4, 3}));
    // The start handle past the end and the end handle before the start do nothing.
    page->moveSelectionStartTo(centreOf(page->frameOfCharacterAtIndex(15)));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{4, 3}));
    page->moveSelectionEndTo(centreOf(page->frameOfCharacterAtIndex(1)));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{4, 3}));
    page->moveSelectionEndTo(centreOf(page->frameOfCharacterAtIndex(12)));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{4, 9}));
    // Ends set in reverse are normalised, in the fields too.
    page->setSelectStartCharIndex(10);
    page->setSelectEndCharIndex(2);
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{2, 9}));
    EXPECT_EQ(page->selectStartCharIndex(), 2);
    // The anchors sit at the range's first and last characters.
    const QPointF start = page->selectStartOrigin();
    EXPECT_DOUBLE_EQ(start.x(), page->frameOfCharacterAtIndex(2).x());
    EXPECT_NEAR(page->selectEndOrigin().x(), page->frameOfCharacterAtIndex(10).right(), 0.01);
    page->clearSelection();
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{0, 0}));
    EXPECT_EQ(page->selectStyle(), 0);
}

TEST(RXAttribtedTextViewHitTesting, SelectionIsDrawnOverTheSelectedCharacters) {
    auto page = pageOf(AttributedString(QStringLiteral("alpha beta gamma"), latin()));
    page->setSelectStyle(2);
    page->setSelectStartCharIndex(6);
    page->setSelectEndCharIndex(9);
    QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page->drawSelection(&painter);
    }
    const QRectF inside = page->frameOfCharacterAtIndex(7);
    const QRectF outside = page->frameOfCharacterAtIndex(2);
    EXPECT_NE(image.pixelColor(inside.center().toPoint()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(outside.center().toPoint()), QColor(Qt::white));
    EXPECT_TRUE(page->hasCaculatedSelectFrame());
}

TEST(RXAttribtedTextViewHitTesting, NoteStylesUnderlineBelowTheBaseline) {
    auto page = pageOf(AttributedString(QStringLiteral("alpha beta gamma"), latin()));
    const auto line = page->contentView()->layoutFrame()->lines().front();
    const int underline = int(std::floor(line->baselineOrigin().y() + 5));
    const QRectF beta = page->frameOfCharacterAtIndex(7);
    for (const qint64 style : {1, 4}) {
        QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            page->drawSelection(&painter, style, 6, 9);
        }
        bool marked = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int x = int(beta.x()); x < int(beta.right()); ++x) {
                marked = marked || image.pixelColor(x, underline + dy) != QColor(Qt::white);
            }
        }
        EXPECT_TRUE(marked) << style;
        // Nothing under the word before.
        EXPECT_EQ(image.pixelColor(int(page->frameOfCharacterAtIndex(2).center().x()), underline),
                  QColor(Qt::white))
            << style;
    }
}

TEST(RXAttribtedTextViewHitTesting, SelectionsStartAndEndOnWholeCharactersAndClusters) {
    // U+1D400 is a surrogate pair at 3 and 4; "e" with U+0301 is one cluster at 8 and 9.
    const QString text = QString::fromUtf8("ab \xF0\x9D\x90\x80"
                                           "c xe\xCC\x81y z");
    auto page = pageOf(AttributedString(text, latin(28)));
    const auto at = [&](qint64 index) { return centreOf(page->frameOfCharacterAtIndex(index)); };

    // The end handle dragged onto the pair takes both halves.
    page->selectContentInLocation(at(0));
    page->moveSelectionEndTo(at(3));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{0, 5}));
    EXPECT_EQ(page->rx_selectedPlainText(), text.left(5));
    // The start handle onto the pair starts before its first half.
    page->moveSelectionEndTo(at(5));
    page->moveSelectionStartTo(at(4));
    EXPECT_EQ(page->rx_selectedRange(), (TextRange{3, 3}));

    const struct {
        qint64 start;
        qint64 end;
        TextRange whole;
    } ends[] = {
        {4, 5, {3, 3}},    // starts on the second half of the pair
        {0, 3, {0, 5}},    // ends on its first half
        {9, 10, {8, 3}},   // starts on the combining mark
        {7, 8, {7, 3}},    // ends on the base of the cluster
        {11, 12, {11, 2}}, // whole characters stay as they are
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.start);
        page->setSelectStartCharIndex(e.start);
        page->setSelectEndCharIndex(e.end);
        EXPECT_EQ(page->rx_selectedRange(), e.whole);
    }
}

} // namespace rxattribtedtextviewhittestingtest
