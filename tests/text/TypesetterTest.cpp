#include "platform/text/Typesetter.h"
#include "platform/text/ShapingCache.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace typesettertest {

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

AttributedString styled(const QString& text, const Font& f) {
    return AttributedString(text, AttributeMap{{TextAttributeName::font, f}});
}

// The width of [start, end) without trailing white space, from a line of its own.
double contentWidth(const Typesetter& typesetter, qsizetype start, qsizetype end) {
    const auto line = typesetter.createLine(TextRange{start, end - start});
    return line->width() - line->trailingWhitespaceWidth();
}

const QString kEnglish = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the patient reader turns another page "
    "of an unexpectedly long chapter about typesetting.");

} // namespace

TEST(Typesetter, BreaksAtTheLastOpportunityThatFits) {
    const Typesetter typesetter(styled(kEnglish, latin()));
    for (const double width : {60.0, 100.0, 150.0, 200.0, 335.0, 500.0}) {
        qsizetype start = 0;
        while (start < kEnglish.size()) {
            const qsizetype length = typesetter.suggestLineBreak(start, width);
            ASSERT_GT(length, 0);
            const qsizetype end = start + length;
            // The line fits; unless it is a single word too long for the width, it ends at a
            // space and the next word would not have fitted.
            const bool wordBroken = end < kEnglish.size() && !kEnglish.at(end - 1).isSpace();
            if (!wordBroken) {
                EXPECT_LE(contentWidth(typesetter, start, end), width + 1e-6) << width;
            }
            if (end < kEnglish.size() && !wordBroken) {
                qsizetype nextEnd = kEnglish.indexOf(QLatin1Char(' '), end);
                nextEnd = nextEnd < 0 ? kEnglish.size() : nextEnd;
                EXPECT_GT(contentWidth(typesetter, start, nextEnd), width)
                    << "width " << width << " line " << kEnglish.mid(start, length).toStdString();
            }
            start = end;
        }
    }
}

TEST(Typesetter, TrailingSpacesDoNotCountTowardsTheWidth) {
    const QString text = QStringLiteral("hello    world");
    const Typesetter typesetter(styled(text, latin()));
    const double hello = contentWidth(typesetter, 0, 5);
    EXPECT_EQ(typesetter.suggestLineBreak(0, hello), 9);
    EXPECT_EQ(typesetter.suggestLineBreak(0, hello - 0.5), 4); // "hell", a cluster break
}

TEST(Typesetter, LongWordsFallBackToClusterBreaks) {
    const QString word = QStringLiteral("Incomprehensibilities");
    const Typesetter typesetter(styled(word, latin()));
    const double width = contentWidth(typesetter, 0, 7);
    EXPECT_EQ(typesetter.suggestLineBreak(0, width), 7);
    EXPECT_EQ(typesetter.suggestClusterBreak(0, width), 7);
    EXPECT_EQ(typesetter.suggestClusterBreak(0, width - 0.01), 6);
}

TEST(Typesetter, ClusterBreaksKeepWholeClusters) {
    struct Case {
        QString text;
        qsizetype firstCluster;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("abc"), 1},
        {QString::fromUtf8("\xF0\x9D\x90\x80xyz"), 2},      // a surrogate pair (U+1D400)
        {QString::fromUtf8("e\xCC\x81\xCC\xA3xyz"), 3},     // a base and two marks
        {QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"), 1}, // ideographs
    };
    for (const Case& c : cases) {
        const Typesetter typesetter(styled(c.text, latin()));
        EXPECT_EQ(typesetter.suggestClusterBreak(0, 0), c.firstCluster) << c.text.toStdString();
        EXPECT_EQ(typesetter.suggestLineBreak(0, 0), c.firstCluster) << c.text.toStdString();
        // Whatever the width, a break never falls inside a cluster.
        for (double width = 0; width < 60; width += 0.5) {
            const qsizetype length = typesetter.suggestClusterBreak(0, width);
            ASSERT_LE(length, c.text.size());
            if (length < c.text.size()) {
                const QChar next = c.text.at(length);
                EXPECT_FALSE(next.isLowSurrogate()) << width;
                EXPECT_NE(next.category(), QChar::Mark_NonSpacing) << width;
            }
        }
    }
}

TEST(Typesetter, ChineseBreaksBetweenIdeographsButNeverBeforeClosingPunctuation) {
    const QString text = QString::fromUtf8("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。床前明"
                                           "月光，疑是地上霜。举头望明月，低头思故乡。");
    const Font face = cjk();
    const Typesetter typesetter(styled(text, face));
    const double em = face.pointSize();
    // Ideographs are one em wide: a width of n em holds n of them.
    EXPECT_EQ(typesetter.suggestLineBreak(0, 3 * em), 3);
    EXPECT_EQ(typesetter.suggestLineBreak(0, 4 * em + 0.5), 4);
    // From two em on, an ideograph and its closing mark always fit together.
    for (double width = 2 * em; width <= 335; width += 1) {
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype length = typesetter.suggestLineBreak(start, width);
            ASSERT_GT(length, 0);
            start += length;
            if (start < text.size()) {
                EXPECT_NE(text.at(start), QChar(0xFF0C)) << "width " << width; // ，
                EXPECT_NE(text.at(start), QChar(0x3002)) << "width " << width; // 。
            }
        }
    }
}

TEST(Typesetter, LinesEndAfterNewlinesAndTakeThem) {
    const QString text = QStringLiteral("first\nsecond line\n\nlast");
    const Typesetter typesetter(styled(text, latin()));
    EXPECT_EQ(typesetter.suggestLineBreak(0, 1000), 6);
    EXPECT_EQ(typesetter.suggestLineBreak(6, 1000), 12);
    EXPECT_EQ(typesetter.suggestLineBreak(18, 1000), 1);
    EXPECT_EQ(typesetter.suggestLineBreak(19, 1000), 4);
    EXPECT_EQ(typesetter.suggestClusterBreak(0, 1000), 6);
    EXPECT_EQ(typesetter.suggestLineBreak(24, 1000), 0);
    EXPECT_EQ(typesetter.suggestLineBreak(-1, 1000), 0);
}

TEST(Typesetter, NegativeKerningNarrowsAStandAloneLine) {
    const QString text = QString::fromUtf8("天地玄黄，宇宙洪荒。");
    const Font face = cjk();
    const Typesetter plain(styled(text, face));
    AttributedString kerned = styled(text, face);
    kerned.addAttribute(TextAttributeName::kern, -4.0, TextRange{4, 1});
    kerned.addAttribute(TextAttributeName::kern, -8.5, TextRange{9, 1});
    const Typesetter tight(kerned);
    const auto wide = plain.createLine(TextRange{0, 0});
    const auto narrow = tight.createLine(TextRange{0, 0});
    EXPECT_NEAR(wide->width() - narrow->width(), 12.5, 1e-9);
    EXPECT_EQ(narrow->stringRange(), (TextRange{0, text.size()}));
}

TEST(Typesetter, ShapesEachParagraphOnceForAllWidths) {
    ShapingCache::shared().clear();
    const QString text = kEnglish + QStringLiteral("\n") + kEnglish + QStringLiteral("\n");
    const AttributedString string = styled(text, latin());
    {
        const Typesetter typesetter(string);
        for (double width = 50; width < 400; width += 7) {
            for (qsizetype start = 0; start < text.size();) {
                start += typesetter.suggestLineBreak(start, width);
            }
        }
    }
    // Both paragraphs are the same text with the same style: one shaping in all.
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 1u);
    const Typesetter again(string);
    again.suggestLineBreak(0, 100);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 1u);
    // Other attributes than the font change nothing for shaping.
    AttributedString coloured = string;
    coloured.addAttribute(TextAttributeName::foregroundColor, QColor(Qt::red), TextRange{4, 5});
    const Typesetter third(coloured);
    third.suggestLineBreak(0, 100);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 1u);
    AttributedString bigger = string;
    bigger.addAttribute(TextAttributeName::font, latin(18), TextRange{0, 3});
    const Typesetter fourth(bigger);
    fourth.suggestLineBreak(0, 100);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 2u);
}

TEST(Typesetter, ParagraphsShapedAheadOnAnotherThreadBreakAsTheirOwn) {
    // Paragraphs of several lengths, each a different text, so that the cache cannot answer
    // one from another.
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += kEnglish.left(40 + (i * 37) % kEnglish.size()) + QString::number(i) + u'\n';
    }
    const AttributedString string = styled(text, latin());
    const auto lineStarts = [&](const Typesetter& typesetter) {
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < text.size();) {
            starts.push_back(start);
            start += typesetter.suggestLineBreak(start, 200);
        }
        return starts;
    };
    ShapingCache::shared().clear();
    const Typesetter own(string);
    const std::vector<qsizetype> expected = lineStarts(own);

    ShapingCache::shared().clear();
    const Typesetter shared(string);
    // Every paragraph shaped on another thread while this one breaks lines: the same breaks.
    std::thread ahead([&shared, &text] {
        for (qsizetype next = 0; next < text.size();) {
            next = shared.shapeParagraphAt(next);
        }
    });
    EXPECT_EQ(lineStarts(shared), expected);
    ahead.join();

    // Three threads taking the paragraphs in turn, as a long chapter's layout has them shaped
    // ahead: the same breaks.
    ShapingCache::shared().clear();
    const Typesetter several(string);
    std::mutex cursorLock;
    qsizetype cursor = 0;
    std::vector<std::thread> shapers;
    for (int i = 0; i < 3; ++i) {
        shapers.emplace_back([&] {
            for (;;) {
                qsizetype at = 0;
                {
                    const std::lock_guard lock(cursorLock);
                    if (cursor >= text.size()) {
                        return;
                    }
                    at = cursor;
                    cursor = several.paragraphEndAt(at);
                }
                several.shapeParagraphAt(at);
            }
        });
    }
    EXPECT_EQ(lineStarts(several), expected);
    for (std::thread& shaper : shapers) {
        shaper.join();
    }

    // Where a paragraph ends is known without shaping it.
    ShapingCache::shared().clear();
    const Typesetter unshaped(string);
    const qsizetype firstEnd = text.indexOf(u'\n') + 1;
    EXPECT_EQ(unshaped.paragraphEndAt(0), firstEnd);
    EXPECT_EQ(unshaped.paragraphEndAt(firstEnd - 1), firstEnd);
    EXPECT_EQ(unshaped.paragraphEndAt(firstEnd), text.indexOf(u'\n', firstEnd) + 1);
    EXPECT_EQ(unshaped.paragraphEndAt(-1), text.size());
    EXPECT_EQ(unshaped.paragraphEndAt(text.size()), text.size());
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 0u);

    // The end of the paragraph is where the next one starts; outside, the string's length.
    EXPECT_EQ(shared.shapeParagraphAt(0), text.indexOf(u'\n') + 1);
    EXPECT_EQ(shared.shapeParagraphAt(-1), text.size());
    EXPECT_EQ(shared.shapeParagraphAt(text.size()), text.size());

    // A paragraph let go is not shaped again ahead of a caller that has moved past it.
    ShapingCache::shared().clear();
    const Typesetter released(string);
    released.releaseParagraphsBefore(text.size());
    released.shapeParagraphAt(0);
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 0u);

    // Threads asking for one paragraph at once wait for one shaping of it: a long paragraph's
    // shaping takes many times its text.
    ShapingCache::shared().clear();
    const Typesetter together(
        styled(QStringLiteral("many words in one paragraph ").repeated(2000), latin()));
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) {
        askers.emplace_back([&together] { together.shapeParagraphAt(0); });
    }
    EXPECT_GT(together.suggestLineBreak(0, 200), 0);
    for (std::thread& asker : askers) {
        asker.join();
    }
    EXPECT_EQ(ShapingCache::shared().shapeCount(), 1u);
}

TEST(Typesetter, TabsAdvanceToTheNextStop) {
    ParagraphStyle style;
    style.defaultTabInterval = 36;
    AttributedString string(QStringLiteral("\tA\tB"),
                            AttributeMap{{TextAttributeName::font, latin()},
                                         {TextAttributeName::paragraphStyle, style}});
    const Typesetter typesetter(string);
    const auto line = typesetter.createLine(TextRange{0, 0});
    const auto& runs = line->glyphRuns();
    ASSERT_FALSE(runs.empty());
    std::vector<double> xs;
    for (const auto& run : runs) {
        for (const QPointF& p : run->positions()) {
            xs.push_back(p.x());
        }
    }
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_DOUBLE_EQ(xs[1], 36); // "A" at the first stop
    EXPECT_DOUBLE_EQ(xs[3], 72); // "B" at the second
    EXPECT_NEAR(line->width(), 72 + latin().advanceOfGlyph(latin().glyphForCodePoint(U'B')), 1e-9);
}

TEST(Typesetter, MissingCharactersComeFromAFallbackFace) {
    const QString text = QString::fromUtf8("abc中文def");
    const Typesetter typesetter(styled(text, latin()));
    const auto line = typesetter.createLine(TextRange{0, 0});
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->font(), latin());
    EXPECT_NE(runs[1]->font().face(), latin().face());
    EXPECT_EQ(runs[1]->stringRange(), (TextRange{3, 2}));
    for (const auto glyph : runs[1]->glyphs()) {
        EXPECT_NE(glyph, 0u);
    }
    EXPECT_DOUBLE_EQ(runs[1]->font().pointSize(), 17);
}

TEST(Typesetter, RightToLeftTextMakesRightToLeftRuns) {
    const QString text = QString::fromUtf8("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def");
    const Typesetter typesetter(styled(text, latin()));
    const auto line = typesetter.createLine(TextRange{0, 0});
    const auto& runs = line->glyphRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0]->isRightToLeft());
    EXPECT_TRUE(runs[1]->isRightToLeft());
    // Visual order inside the Hebrew run: the last letter comes first.
    EXPECT_EQ(runs[1]->stringIndices().front(), 7);
    EXPECT_EQ(runs[1]->stringIndices().back(), 4);
    EXPECT_FALSE(runs[2]->isRightToLeft());
}

TEST(Typesetter, CreateLineClipsToTheString) {
    const Typesetter typesetter(styled(QStringLiteral("abc"), latin()));
    EXPECT_EQ(typesetter.createLine(TextRange{1, 10})->stringRange(), (TextRange{1, 2}));
    EXPECT_EQ(typesetter.createLine(TextRange{3, 1}), nullptr);
    const Typesetter empty{AttributedString()};
    EXPECT_EQ(empty.createLine(TextRange{0, 0}), nullptr);
    EXPECT_EQ(empty.suggestLineBreak(0, 100), 0);
}

// A typesetter asked to end the text at a cut breaks lines as a typesetter of the text cut
// there does, and letting go of the shaping behind a position changes nothing: pagination
// lays every page of a chapter out from one typesetter this way.
TEST(Typesetter, EndingAtACutBreaksAsTheCutText) {
    const QString text = kEnglish + QStringLiteral("\nShort one.\n") + kEnglish +
                         QStringLiteral("\n中文的段落，也在这里被切开。") + kEnglish;
    AttributedString whole = styled(text, latin());
    const qsizetype chinese = text.indexOf(QStringLiteral("中"));
    whole.addAttribute(TextAttributeName::font, cjk(), TextRange{chinese, 14});
    const Typesetter shared(whole);
    for (qsizetype cut = 1; cut <= text.size(); cut += 7) {
        const Typesetter alone(whole.substring({0, cut}));
        for (const double width : {40.0, 120.0, 335.0}) {
            qsizetype start = 0;
            while (start < cut) {
                const qsizetype length = alone.suggestLineBreak(start, width);
                ASSERT_EQ(shared.suggestLineBreak(start, width, 0, cut), length)
                    << "cut " << cut << " width " << width << " start " << start;
                ASSERT_EQ(shared.suggestClusterBreak(start, width, 0, cut),
                          alone.suggestClusterBreak(start, width))
                    << "cut " << cut << " width " << width << " start " << start;
                ASSERT_GT(length, 0);
                start += length;
            }
        }
        shared.releaseParagraphsBefore(cut / 2);
    }
}

// A paragraph longer than a piece is shaped in pieces, and its lines are the lines of the
// paragraph shaped whole: a line runs on across a cut, and cluster breaks too. The pieces here
// are small; the text's memory is the pieces' alone.
TEST(Typesetter, ALongParagraphShapedInPiecesBreaksAsShapedWhole) {
    const QString verseLine = QStringLiteral("Sing of the long road home") + QChar::LineSeparator;
    const QString unbroken =
        QString::fromUtf8("长篇小说的一个段落没有空格也没有换行，").repeated(150);
    const struct {
        const char* label;
        QString text;
        Font font;
    } cases[] = {
        {"prose", kEnglish.repeated(25) + QStringLiteral("end"), latin()},
        {"verse lines", verseLine.repeated(100) + QStringLiteral("end"), latin()},
        {"no spaces", unbroken, cjk()},
        {"prose then a new paragraph",
         kEnglish.repeated(10) + QStringLiteral("\n") + kEnglish.repeated(10), latin()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Typesetter whole(styled(c.text, c.font), c.text.size() + 1);
        const Typesetter pieces(styled(c.text, c.font), 256);
        ASSERT_LE(whole.pieceCount(), 2);
        ASSERT_GT(pieces.pieceCount(), 8) << "the paragraph is cut into pieces";
        for (const double width : {150.0, 335.0, 1e6}) {
            SCOPED_TRACE(width);
            qsizetype start = 0;
            int lines = 0;
            while (start < c.text.size()) {
                const qsizetype length = whole.suggestLineBreak(start, width);
                ASSERT_GT(length, 0);
                ASSERT_EQ(pieces.suggestLineBreak(start, width), length) << "at " << start;
                ASSERT_EQ(pieces.suggestClusterBreak(start, width),
                          whole.suggestClusterBreak(start, width))
                    << "at " << start;
                const auto line = pieces.createLine({start, length});
                ASSERT_NE(line, nullptr);
                EXPECT_NEAR(line->width(), whole.createLine({start, length})->width(), 0.5);
                start += length;
                ++lines;
            }
            EXPECT_GT(lines, 0);
        }
    }
}

} // namespace typesettertest
