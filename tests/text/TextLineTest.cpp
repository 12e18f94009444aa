#include "platform/text/TextAttributeNames.h"
#include "platform/text/Typesetter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace textlinetest {

using namespace platform;

namespace {

Font font(const char* postScriptName, double size = 17) {
    auto made = Font::withName(QString::fromLatin1(postScriptName), size);
    EXPECT_TRUE(made.has_value()) << postScriptName;
    return made.value_or(Font());
}

Font latin(double size = 17) {
    return font("DejaVuSans", size);
}
Font cjk(double size = 17) {
    return font("NotoSansCJKsc-Regular", size);
}

std::shared_ptr<const TextLine> lineOf(const QString& text, const Font& f,
                                       TextRange range = TextRange{0, 0}) {
    const Typesetter typesetter(AttributedString(text, {{TextAttributeName::font, f}}));
    return typesetter.createLine(range);
}

double advanceOf(const Font& f, char32_t c) {
    return f.advanceOfGlyph(f.glyphForCodePoint(c));
}

// Where the last glyph that is not trailing white space ends.
double inkEnd(const TextLine& line, const QString& text) {
    double end = 0;
    for (const auto& run : line.glyphRuns()) {
        const auto positions = run->positions();
        for (qsizetype i = 0; i < run->glyphCount(); ++i) {
            const qsizetype index = run->stringIndices()[size_t(i)];
            if (!text.at(index).isSpace()) {
                end = std::max(end, positions[size_t(i)].x() + run->advances()[size_t(i)]);
            }
        }
    }
    return end;
}

const QString kEnglish = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the patient reader turns a page.");
const QString kChinese = QString::fromUtf8("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。");

} // namespace

TEST(TextLine, TypographicBoundsComeFromTheFonts) {
    const Font face = cjk();
    const auto line = lineOf(kChinese.left(5), face);
    double ascent = 0;
    double descent = 0;
    double leading = -1;
    EXPECT_DOUBLE_EQ(line->typographicBounds(&ascent, &descent, &leading), 5 * 17.0);
    EXPECT_DOUBLE_EQ(ascent, face.ascent());
    EXPECT_DOUBLE_EQ(descent, face.descent());
    EXPECT_DOUBLE_EQ(leading, face.leading());
    // Mixed sizes: the largest of each.
    AttributedString mixed(QStringLiteral("small BIG"), {{TextAttributeName::font, latin(10)}});
    mixed.addAttribute(TextAttributeName::font, latin(30), TextRange{6, 3});
    const auto both = Typesetter(mixed).createLine(TextRange{0, 0});
    EXPECT_DOUBLE_EQ(both->ascent(), latin(30).ascent());
    EXPECT_DOUBLE_EQ(both->descent(), latin(30).descent());
}

TEST(TextLine, TrailingWhiteSpaceIsMeasuredApart) {
    const Font face = latin();
    const auto line = lineOf(QStringLiteral("word   \n"), face);
    const auto word = lineOf(QStringLiteral("word"), face);
    EXPECT_NEAR(line->trailingWhitespaceWidth(), 3 * advanceOf(face, U' '), 1e-9);
    EXPECT_NEAR(line->width() - line->trailingWhitespaceWidth(), word->width(), 1e-9);
    EXPECT_DOUBLE_EQ(word->trailingWhitespaceWidth(), 0);
}

TEST(TextLine, PenOffsetForFlush) {
    const auto line = lineOf(QStringLiteral("flush  "), latin());
    const double content = line->width() - line->trailingWhitespaceWidth();
    struct Case {
        double factor;
        double width;
        double offset;
    };
    const std::vector<Case> cases = {
        {0, 200, 0},
        {1, 200, 200 - content},
        {0.5, 200, (200 - content) / 2},
        {2, 200, 200 - content}, // factors are kept within 0..1
        {1, content / 2, 0},     // a line wider than the room stays put
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(line->penOffsetForFlush(c.factor, c.width), c.offset, 1e-9) << c.factor;
    }
}

TEST(TextLine, JustifiedLinesFillTheWidthExactly) {
    struct Case {
        QString text;
        Font font;
        double width;
    };
    const std::vector<Case> cases = {
        {kEnglish, latin(), 335},
        {kChinese, cjk(), 335},
        {QString::fromUtf8("中文 and English 混排的一行文字，"), cjk(), 335},
        {QStringLiteral("Incomprehensibilities"), latin(), 300}, // no spaces: between letters
    };
    for (const Case& c : cases) {
        const Typesetter typesetter(AttributedString(c.text, {{TextAttributeName::font, c.font}}));
        const qsizetype length = typesetter.suggestLineBreak(0, c.width);
        const auto line = typesetter.createLine(TextRange{0, length});
        ASSERT_LE(line->width() - line->trailingWhitespaceWidth(), c.width + 1e-9);
        const auto justified = line->justifiedLine(1.0, c.width);
        ASSERT_NE(justified, nullptr) << c.text.toStdString();
        EXPECT_TRUE(justified->isJustified());
        EXPECT_NEAR(justified->width() - justified->trailingWhitespaceWidth(), c.width, 1e-9)
            << c.text.toStdString();
        EXPECT_NEAR(inkEnd(*justified, c.text), c.width, 1e-6) << c.text.toStdString();
        EXPECT_EQ(justified->stringRange(), line->stringRange());
        // Half the factor, half the stretch.
        const auto half = line->justifiedLine(0.5, c.width);
        ASSERT_NE(half, nullptr);
        const double content = line->width() - line->trailingWhitespaceWidth();
        EXPECT_NEAR(half->width() - half->trailingWhitespaceWidth(),
                    content + (c.width - content) / 2, 1e-9);
    }
}

TEST(TextLine, JustificationStretchesWordSpacesEqually) {
    const auto line = lineOf(QStringLiteral("one two three"), latin());
    const auto justified = line->justifiedLine(1.0, line->width() + 20);
    ASSERT_NE(justified, nullptr);
    const auto& plain = line->glyphRuns().front();
    const auto& run = justified->glyphRuns().front();
    const auto& indices = run->stringIndices();
    ASSERT_EQ(indices, plain->stringIndices());
    for (size_t i = 0; i < indices.size(); ++i) {
        const bool space = indices[i] == 3 || indices[i] == 7;
        EXPECT_NEAR(run->advances()[i], plain->advances()[i] + (space ? 10 : 0), 1e-9)
            << indices[i];
    }
}

TEST(TextLine, JustificationFailsByRule) {
    const Font face = latin();
    const auto words = lineOf(QStringLiteral("ab cd"), face);
    const auto single = lineOf(QStringLiteral("W"), face);
    const double wordsWidth = words->width();
    const double singleWidth = single->width();
    struct Case {
        const char* name;
        std::shared_ptr<const TextLine> line;
        double factor;
        double width;
        bool justifies;
    };
    const std::vector<Case> cases = {
        {"narrower than the content", words, 1, wordsWidth - 1, false},
        {"content under 60% of the width", words, 1, wordsWidth / 0.59, false},
        {"content at 60% of the width", words, 1, wordsWidth / 0.6, true},
        {"a single cluster has no gap", single, 1, singleWidth * 1.2, false},
        {"no room to fill: unchanged", single, 1, singleWidth, true},
        {"factor 0: unchanged", words, 0, wordsWidth * 10, true},
    };
    for (const Case& c : cases) {
        const auto justified = c.line->justifiedLine(c.factor, c.width);
        EXPECT_EQ(justified != nullptr, c.justifies) << c.name;
    }
    EXPECT_FALSE(single->justifiedLine(1, singleWidth)->isJustified());
    EXPECT_DOUBLE_EQ(words->justifiedLine(0, wordsWidth * 10)->width(), wordsWidth);
}

TEST(TextLine, GlyphStringIndicesMapBackToTheCharacters) {
    // A surrogate pair (1-2), a base with a combining mark (4-5), the "fi" ligature of the
    // face (7-8) and an ideograph from a fallback face (10).
    const QString text = QString::fromUtf8("a\xF0\x9D\x90\x80 e\xCC\x81 fi \xE4\xB8\xAD!");
    const auto line = lineOf(text, latin());
    std::vector<qsizetype> indices;
    for (const auto& run : line->glyphRuns()) {
        for (const qsizetype index : run->stringIndices()) {
            EXPECT_TRUE(run->stringRange().contains(index)) << index;
            indices.push_back(index);
        }
    }
    // One glyph per cluster, each pointing at the cluster's first character: the low
    // surrogate, the mark and the ligature's "i" have none of their own.
    EXPECT_EQ(indices, (std::vector<qsizetype>{0, 1, 3, 4, 6, 7, 9, 10, 11}));
    EXPECT_EQ(line->glyphCount(), 9);
}

TEST(TextLine, ALineEdgeInsideALigatureShapesEachSideOnItsOwn) {
    const Font face = latin();
    const QString text = QStringLiteral("fish");
    const Typesetter typesetter(AttributedString(text, {{TextAttributeName::font, face}}));
    const auto whole = typesetter.createLine(TextRange{0, 0});
    ASSERT_EQ(whole->glyphCount(), 3); // the "fi" ligature, "s", "h"
    const auto left = typesetter.createLine(TextRange{0, 1});
    const auto right = typesetter.createLine(TextRange{1, 3});
    EXPECT_EQ(left->glyphRuns().front()->glyphs(),
              (std::vector<std::uint32_t>{face.glyphForCodePoint(U'f')}));
    EXPECT_EQ(right->glyphRuns().front()->glyphs().front(), face.glyphForCodePoint(U'i'));
    EXPECT_EQ(right->glyphRuns().front()->stringIndices().front(), 1);
}

TEST(TextLine, CaretOffsetsAndHitTestingAgree) {
    const QString text = QStringLiteral("Caret positions round trip.");
    const auto line = lineOf(text, latin());
    double previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double offset = line->offsetForStringIndex(i);
        EXPECT_GT(offset, previous) << i;
        previous = offset;
        EXPECT_EQ(line->stringIndexForPosition(QPointF(offset + 0.5, 0)), i);
    }
    EXPECT_DOUBLE_EQ(line->offsetForStringIndex(text.size()), line->width());
    EXPECT_EQ(line->stringIndexForPosition(QPointF(-10, 0)), 0);
    EXPECT_EQ(line->stringIndexForPosition(QPointF(line->width() + 10, 0)), text.size());
    // Past the end of a line that ends a paragraph: before its newline.
    const auto paragraph = lineOf(QStringLiteral("end\n"), latin());
    EXPECT_EQ(paragraph->stringIndexForPosition(QPointF(500, 0)), 3);
}

TEST(TextLine, ASoftHyphenAtTheEndShowsAHyphen) {
    const Font face = latin();
    const QString text = QString::fromUtf8("hy\xC2\xADphen");
    const Typesetter typesetter(AttributedString(text, {{TextAttributeName::font, face}}));
    const auto broken = typesetter.createLine(TextRange{0, 3});
    const auto whole = typesetter.createLine(TextRange{0, 0});
    EXPECT_TRUE(broken->endsWithHyphen());
    EXPECT_FALSE(whole->endsWithHyphen());
    const double hy = advanceOf(face, U'h') + advanceOf(face, U'y');
    EXPECT_NEAR(broken->width(), hy + advanceOf(face, U'-'), 1e-9);
    EXPECT_EQ(broken->glyphRuns().back()->glyphs().back(), face.glyphForCodePoint(U'-'));
    // The hyphen counts when the line breaks: it must fit too.
    EXPECT_EQ(typesetter.suggestLineBreak(0, hy + advanceOf(face, U'-')), 3);
    EXPECT_EQ(typesetter.suggestLineBreak(0, hy + 0.1), 2);
}

TEST(TextLine, DrawsItsGlyphsWithinItsImageBounds) {
    const auto line = lineOf(QStringLiteral("Ink"), latin(40));
    const QRectF bounds = line->imageBounds();
    EXPECT_GT(bounds.width(), 0);
    EXPECT_GE(bounds.top(), -line->ascent() - 1);
    EXPECT_LE(bounds.bottom(), line->descent() + 1);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        line->draw(painter, QPointF(10, 70));
    }
    const QRect ink = bounds.translated(10, 70).toAlignedRect().adjusted(-2, -2, 2, 2);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                (ink.contains(x, y) ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace textlinetest
