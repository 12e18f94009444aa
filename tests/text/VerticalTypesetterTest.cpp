/*
 * Checks how text is set in vertical columns: which characters each column takes, where and which
 * way up each glyph stands, and where a frame puts the columns on a page. A test builds attributed
 * text, hands it to a typesetter, asks for columns at a height (0 sets no limit) and compares
 * lengths, offsets and glyph ink with multiples of the em. Column coordinates have x 0 on the
 * centre line and y growing downwards from the column's top. The frame tests go on to place the
 * columns from the right edge leftwards, and the last one counts the pixels that a painted frame
 * leaves.
 */
#include "platform/text/VerticalTypesetter.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/text/VerticalFrame.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace verticaltypesettertest {

using namespace platform;

namespace {

constexpr double kSize = 24;

// A font that isn't installed is recorded as a failure here, and the test then runs on with a
// default Font, so later mismatches in the same test may only follow from that.
Font cjk(double size = kSize) {
    auto made = Font::withName(QStringLiteral("NotoSansCJKsc-Regular"), size);
    EXPECT_TRUE(made.has_value());
    return made.value_or(Font());
}

// The default font is made anew on each call, so a call that leaves it out also repeats the check
// that the font is installed.
AttributedString textOf(const QString& text, const Font& font = cjk(),
                        const ParagraphStyle& style = {}) {
    return AttributedString(
        text, {{TextAttributeName::font, font}, {TextAttributeName::paragraphStyle, style}});
}

// A column's range counts from the start of the whole string, not of its paragraph, and takes in
// the line break that ends the column.
QString columnText(const VerticalTypesetter& typesetter, const VerticalColumn& column) {
    const TextRange range = column.stringRange();
    return typesetter.string().string().mid(range.location, range.length);
}

QStringList columnTexts(const VerticalTypesetter& typesetter, double height) {
    QStringList texts;
    for (const auto& column : typesetter.columns(height)) {
        texts << columnText(typesetter, *column);
    }
    return texts;
}

// The one glyph drawn for a string index, with its run and piece.
struct FoundGlyph {
    // Points into the column's own pieces, so it holds only as long as the column does. Null, with
    // glyph at -1, means that no glyph was drawn for the index.
    const VerticalColumn::Piece* piece = nullptr;
    qsizetype glyph = -1;
};

// The index counts in the whole string, as the runs' string indices do. The first match in piece
// order wins.
FoundGlyph glyphAt(const VerticalColumn& column, qsizetype index) {
    for (const auto& piece : column.pieces()) {
        const auto& indices = piece.run->stringIndices();
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] == index) {
                return {&piece, qsizetype(i)};
            }
        }
    }
    return {};
}

// The ink of one glyph in column coordinates.
QRectF inkOf(const VerticalColumn::Piece& piece, qsizetype glyph) {
    const GlyphRun& run = *piece.run;
    const QPainterPath path = run.font().glyphPath(run.glyphs()[size_t(glyph)]);
    // The glyph moves to its place in the run before the transform is applied. In a sideways run,
    // positions advance along x, and the transform is what turns that advance downwards; moving
    // the glyph afterwards would shift it across the column instead.
    return piece.transform.mapRect(path.boundingRect().translated(run.positions()[size_t(glyph)]));
}

} // namespace

TEST(VerticalTypesetter, CharactersRunTopToBottomInOneColumnPerParagraph) {
    const VerticalTypesetter typesetter(textOf(QString::fromUtf8("养心莫若寡欲\n至乐无如读书")));
    const auto columns = typesetter.columns(0);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columnText(typesetter, *columns[0]), QString::fromUtf8("养心莫若寡欲\n"));
    EXPECT_EQ(columnText(typesetter, *columns[1]), QString::fromUtf8("至乐无如读书"));
    const VerticalColumn& first = *columns[0];
    // Each ideograph takes one em downwards, upright (no transform), one below the other.
    EXPECT_NEAR(first.length(), 6 * kSize, 0.01);
    EXPECT_NEAR(first.breadth(), kSize, 1e-9);
    double previousTop = -1;
    // Stops at 6 because index 6 is the newline: it belongs to the column's text but adds nothing
    // to the length of six em.
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_NEAR(first.offsetForStringIndex(i), i * kSize, 0.01) << i;
        const FoundGlyph found = glyphAt(first, i);
        ASSERT_NE(found.piece, nullptr) << i;
        EXPECT_FALSE(found.piece->sideways);
        EXPECT_TRUE(found.piece->transform.isIdentity());
        const QRectF ink = inkOf(*found.piece, found.glyph);
        EXPECT_GT(ink.top(), previousTop) << i;
        // Within its em cell, centred on the column's centre line.
        EXPECT_GE(ink.top(), i * kSize - 0.5) << i;
        EXPECT_LE(ink.bottom(), (i + 1) * kSize + 0.5) << i;
        EXPECT_NEAR(ink.center().x(), 0, kSize * 0.1) << i;
        previousTop = ink.top();
    }
}

TEST(VerticalTypesetter, PunctuationTakesItsVerticalForms) {
    const Font font = cjk();
    const QString text = QString::fromUtf8("中，。「中」");
    const VerticalTypesetter typesetter(textOf(text, font));
    const auto columns = typesetter.columns(0);
    ASSERT_EQ(columns.size(), 1u);
    // Only the punctuation: indices 0 and 4 are ideographs.
    for (qsizetype index : {1, 2, 3, 5}) {
        SCOPED_TRACE(QString(text.at(index)).toStdString());
        const FoundGlyph found = glyphAt(*columns[0], index);
        ASSERT_NE(found.piece, nullptr);
        EXPECT_FALSE(found.piece->sideways);
        const std::uint32_t glyph = found.piece->run->glyphs()[size_t(found.glyph)];
        // Looked up straight from the code point, without shaping, so this is the form used in
        // horizontal text.
        const std::uint32_t horizontal = font.glyphForCodePoint(text.at(index).unicode());
        EXPECT_NE(glyph, horizontal) << "the vertical alternate replaces the nominal glyph";
        // The em square of this character: for index 3 it runs from -12 to 12 across and from 72
        // to 96 down.
        const QRectF cell(-kSize / 2, index * kSize, kSize, kSize);
        const QRectF ink = inkOf(*found.piece, found.glyph);
        EXPECT_TRUE(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink)) << ink.x() << ink.y();
        if (index <= 2) {
            // The comma and the full stop move to the upper right of their cell.
            EXPECT_GT(ink.center().x(), cell.center().x());
            // Y grows downwards, so a smaller value is higher up.
            EXPECT_LT(ink.center().y(), cell.center().y());
        } else {
            // The corner brackets turn: wider than tall, where upright they are taller.
            EXPECT_GT(ink.width(), ink.height());
            const QRectF upright = font.glyphPath(horizontal).boundingRect();
            EXPECT_GT(upright.height(), upright.width());
        }
    }
}

TEST(VerticalTypesetter, LatinRunsLieSidewaysTurnedClockwise) {
    const Font font = cjk();
    const QString text = QString::fromUtf8("中ABC中");
    const VerticalTypesetter typesetter(textOf(text, font));
    const auto columns = typesetter.columns(0);
    ASSERT_EQ(columns.size(), 1u);
    const VerticalColumn& column = *columns[0];
    const FoundGlyph a = glyphAt(column, 1);
    const FoundGlyph c = glyphAt(column, 3);
    ASSERT_NE(a.piece, nullptr);
    // Both pointers come from the same column, so equal addresses mean the same piece.
    ASSERT_EQ(a.piece, c.piece) << "one run for the Latin letters";
    EXPECT_TRUE(a.piece->sideways);
    // The run's direction (x) points down the column, its tops (negative y) to the right.
    EXPECT_EQ(a.piece->transform.map(QPointF(10, 0)) - a.piece->transform.map(QPointF(0, 0)),
              QPointF(0, 10));
    EXPECT_EQ(a.piece->transform.map(QPointF(0, -10)) - a.piece->transform.map(QPointF(0, 0)),
              QPointF(10, 0));
    // The letters take their horizontal advances along the column, after the first ideograph.
    double latin = 0;
    for (char32_t letter : {U'A', U'B', U'C'}) {
        latin += font.advanceOfGlyph(font.glyphForCodePoint(letter));
    }
    // Index 1 starts after one ideograph, at 24. Index 4 starts after the letters too, so the
    // difference between the two offsets is the width the word has in a horizontal line.
    EXPECT_NEAR(column.offsetForStringIndex(1), kSize, 0.01);
    EXPECT_NEAR(column.offsetForStringIndex(4), kSize + latin, 0.01);
    EXPECT_NEAR(column.length(), 2 * kSize + latin, 0.01);
    // Laid down, the three capitals are taller than wide, and lie across the centre line.
    const QRectF ink = inkOf(*a.piece, a.glyph) | inkOf(*c.piece, c.glyph);
    EXPECT_GT(ink.height(), ink.width() * 1.5);
    EXPECT_LT(ink.left(), 0);
    EXPECT_GT(ink.right(), 0);
    EXPECT_GE(ink.top(), kSize - 0.5);
    EXPECT_LE(ink.bottom(), kSize + latin + 0.5);
    // The second ideograph stands upright again below them.
    const FoundGlyph last = glyphAt(column, 4);
    ASSERT_NE(last.piece, nullptr);
    EXPECT_FALSE(last.piece->sideways);
}

TEST(VerticalTypesetter, ColumnsBreakByHeight) {
    const VerticalTypesetter typesetter(textOf(QString::fromUtf8("一二三四五六")));
    struct Case {
        double height;
        QStringList columns;
    };
    // With 24 to the em, a height of 96 is filled exactly by four characters. At 95 the fourth
    // would end at 96, past the limit, so the column closes after three. Splitting on an empty
    // separator gives each character by itself, plus empty strings at the ends that the flag
    // drops.
    const std::vector<Case> cases = {
        {0, {QString::fromUtf8("一二三四五六")}},
        {6 * kSize, {QString::fromUtf8("一二三四五六")}},
        {4 * kSize, {QString::fromUtf8("一二三四"), QString::fromUtf8("五六")}},
        {4 * kSize - 1, {QString::fromUtf8("一二三"), QString::fromUtf8("四五六")}},
        {kSize, QString::fromUtf8("一二三四五六").split(QString(), Qt::SkipEmptyParts)},
        // Too short for one character: still one per column.
        {kSize / 2, QString::fromUtf8("一二三四五六").split(QString(), Qt::SkipEmptyParts)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(columnTexts(typesetter, c.height), c.columns) << c.height;
    }
}

TEST(VerticalTypesetter, ColumnBreaksKeepPunctuationAndWordsTogether) {
    // A comma never starts a column, an opening bracket never ends one.
    const VerticalTypesetter punctuation(textOf(QString::fromUtf8("一二三，四「五」")));
    // Three characters fill the height of 72, but the comma would then open the second column. The
    // break moves back one, so 三 goes along with the comma, and 三，四 fills 72 in its turn.
    EXPECT_EQ(columnTexts(punctuation, 3 * kSize),
              (QStringList{QString::fromUtf8("一二"), QString::fromUtf8("三，四"),
                           QString::fromUtf8("「五」")}));
    // A Latin word moves whole to the next column; the space before it hangs.
    const VerticalTypesetter words(textOf(QString::fromUtf8("一二 Word")));
    // The two ideographs take 48 of the 72, and the 24 left are too few for the four letters.
    const auto columns = words.columns(3 * kSize);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columnText(words, *columns[0]), QString::fromUtf8("一二 "));
    EXPECT_EQ(columnText(words, *columns[1]), QStringLiteral("Word"));
    EXPECT_NEAR(columns[0]->contentLength(), 2 * kSize, 0.01);
    EXPECT_GT(columns[0]->trailingWhitespaceLength(), 0);
}

TEST(VerticalTypesetter, HardBreaksEndColumns) {
    const VerticalTypesetter typesetter(textOf(QString::fromUtf8("一\n\n二\r\n三\n")));
    // The pair \r\n counts as one break, and the newline at the very end closes its column without
    // opening an empty one after it.
    EXPECT_EQ(columnTexts(typesetter, 0),
              (QStringList{QString::fromUtf8("一\n"), QStringLiteral("\n"),
                           QString::fromUtf8("二\r\n"), QString::fromUtf8("三\n")}));
    const auto columns = typesetter.columns(0);
    EXPECT_EQ(columns[1]->length(), 0);
    EXPECT_EQ(columns[1]->breadth(), kSize) << "an empty column is as broad as its font";
    EXPECT_TRUE(VerticalTypesetter(textOf(QString())).columns(100).empty());
}

TEST(VerticalTypesetter, ControlCharactersDrawNothingAndTakeNoRoom) {
    const VerticalTypesetter typesetter(textOf(QString::fromUtf8("一\t二\x01")));
    const auto columns = typesetter.columns(0);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_NEAR(columns[0]->length(), 2 * kSize, 0.01);
    // A tab has no stops to advance to here, unlike in a horizontal line, so 二 follows directly at
    // one em.
    EXPECT_EQ(glyphAt(*columns[0], 1).piece, nullptr);
    EXPECT_EQ(glyphAt(*columns[0], 3).piece, nullptr);
    ASSERT_NE(glyphAt(*columns[0], 2).piece, nullptr);
}

TEST(VerticalTypesetter, UnknownChineseFamilyFallsToTheInstalledCjkFace) {
    // Holds only where no font of this family is installed; the substitute below is looked up for
    // just that case.
    EXPECT_FALSE(Font::withDescriptor(FontDescriptor::withFamily(QStringLiteral("Heiti SC"))));
    const auto face = FontMatcher::chineseSubstituteFace(QStringLiteral("Heiti SC"));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->covers(U'赠'));
    EXPECT_TRUE(face->familyName().contains(QStringLiteral("CJK")))
        << face->familyName().toStdString();
    EXPECT_EQ(FontMatcher::chineseSubstituteFace(QString()), nullptr);
}

TEST(VerticalTypesetter, CharactersTheFontLacksTakeAFallbackFace) {
    auto latinOnly = Font::withName(QStringLiteral("DejaVuSans"), kSize);
    ASSERT_TRUE(latinOnly.has_value());
    const VerticalTypesetter typesetter(textOf(QString::fromUtf8("赠"), *latinOnly));
    const auto columns = typesetter.columns(0);
    ASSERT_EQ(columns.size(), 1u);
    const FoundGlyph found = glyphAt(*columns[0], 0);
    ASSERT_NE(found.piece, nullptr);
    EXPECT_FALSE(found.piece->sideways);
    EXPECT_TRUE(found.piece->run->font().face()->covers(U'赠'));
    // Glyph 0 is the font's mark for a missing character, so a different number shows that the
    // fallback face really draws this one.
    EXPECT_NE(found.piece->run->glyphs()[0], 0u);
}

TEST(VerticalFrame, ColumnsRunRightToLeftWithTheLineSpacing) {
    ParagraphStyle style;
    style.lineSpacing = 16;
    const VerticalTypesetter typesetter(
        textOf(QString::fromUtf8("养心莫若寡欲\n至乐无如读书"), cjk(), style));
    // In a width of 200 the first column covers 176 to 200. The spacing of 16 puts the second at
    // 136 to 160, which makes 64 used in all.
    const VerticalFrame frame(typesetter, QSizeF(200, 400));
    ASSERT_EQ(frame.columns().size(), 2u);
    const auto& right = frame.columns()[0];
    const auto& left = frame.columns()[1];
    EXPECT_EQ(right.rect, QRectF(200 - kSize, 0, kSize, right.column->length()));
    // The origin lies on the column's centre line, where column coordinates have x 0, and not at a
    // corner of the rectangle.
    EXPECT_EQ(right.origin, QPointF(200 - kSize / 2, 0));
    EXPECT_NEAR(right.rect.left() - left.rect.right(), 16, 1e-9);
    EXPECT_NEAR(frame.usedSize().width(), 2 * kSize + 16, 1e-9);
    EXPECT_NEAR(frame.usedSize().height(), 6 * kSize, 0.01);
    EXPECT_EQ(frame.usedRect().right(), 200);
}

TEST(VerticalFrame, AlignmentPlacesTextAlongTheColumn) {
    struct Case {
        ParagraphAlignment alignment;
        double top;
    };
    const double height = 10 * kSize;
    // Alignment works along the column, so Left means the top and Right the bottom. Two characters
    // take 48 of the 240, which puts the centred text at 96 and the right-aligned text at 192.
    const std::vector<Case> cases = {
        {ParagraphAlignment::Natural, 0},
        {ParagraphAlignment::Left, 0},
        {ParagraphAlignment::Center, (height - 2 * kSize) / 2},
        {ParagraphAlignment::Right, height - 2 * kSize},
    };
    for (const Case& c : cases) {
        ParagraphStyle style;
        style.alignment = c.alignment;
        const VerticalTypesetter typesetter(textOf(QString::fromUtf8("一二"), cjk(), style));
        const VerticalFrame frame(typesetter, QSizeF(100, height));
        ASSERT_EQ(frame.columns().size(), 1u);
        EXPECT_NEAR(frame.columns()[0].origin.y(), c.top, 0.01) << int(c.alignment);
    }
    // Without a height limit a centred short column centres on the longest one.
    ParagraphStyle centred;
    centred.alignment = ParagraphAlignment::Center;
    const VerticalTypesetter typesetter(
        textOf(QString::fromUtf8("一二三四\n五六"), cjk(), centred));
    const VerticalFrame open(typesetter, QSizeF(100, 0));
    ASSERT_EQ(open.columns().size(), 2u);
    // The longest column is 96 and the short one 48, so half the difference, 24, is left above it.
    EXPECT_NEAR(open.columns()[1].origin.y(), kSize, 0.01);
}

TEST(VerticalFrame, DrawsTheVerticalCommaInTheUpperRightOfItsCell) {
    const VerticalTypesetter typesetter(AttributedString(
        QString::fromUtf8("，"), {{TextAttributeName::font, cjk(40)},
                                  {TextAttributeName::foregroundColor, QColor(Qt::black)}}));
    // Font size and frame are both 40, so the single character's cell covers the whole image and
    // its quadrants are those of the image.
    const VerticalFrame frame(typesetter, QSizeF(40, 40));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would otherwise be counted as ink.
    image.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&image);
        frame.draw(painter);
    }
    int upperRight = 0;
    int elsewhere = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Counts only pixels darker than mid-grey, so the faint edges of smoothed outlines
            // don't count as ink in either tally.
            if (qGray(image.pixel(x, y)) < 128) {
                (x >= 20 && y < 20 ? upperRight : elsewhere) += 1;
            }
        }
    }
    EXPECT_GT(upperRight, 10);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace verticaltypesettertest
