#include "platform/text/ShapedParagraph.h"
#include "platform/text/FontFace.h"

#include <gtest/gtest.h>

#include <hb.h>
#include <unicode/brkiter.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace shapedparagraphtest {

using namespace platform;

namespace {

Font latin() {
    return Font::withName(QStringLiteral("DejaVuSans"), 17).value_or(Font());
}

std::shared_ptr<const ShapedParagraph> shaped(const QString& text) {
    ShapingInput input;
    input.text = text;
    input.runs.push_back(StyleRun{0, qint32(text.size()), latin()});
    return ShapedParagraph::shape(input);
}

// Boundaries (after the start) and rule statuses as ICU's iterator of the root locale finds them.
std::vector<std::pair<qint32, bool>> icuBoundaries(const QString& text, bool line) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        line ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
             : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString string(reinterpret_cast<const UChar*>(text.utf16()),
                                    int32_t(text.size()));
    iterator->setText(string);
    std::vector<std::pair<qint32, bool>> found;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        const int32_t rule = iterator->getRuleStatus();
        found.emplace_back(at, (rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT) ||
                                   at == text.size());
    }
    return found;
}

// Text made of characters of the classes line breaking and clustering tell apart: letters,
// digits, ideographs, spaces, the punctuation around them (Latin and full-width: stops,
// quotation marks, hyphens, dashes, brackets), and some that take the general path (wide
// brackets, marks, no-break spaces, tabs, slashes, currency, surrogate pairs, Hangul, regional
// indicators).
QString randomText(std::mt19937& random, bool simpleOnly) {
    static const QString simple = QString::fromUtf8("aZé9 0.,;:!?\"'’“”中文字。，、！？ 　-–()[]‐");
    static const QString other = QString::fromUtf8("（）\u0301\u00a0\t/—…「」한\u200d%$");
    const qsizetype length = 1 + qsizetype(random() % 24);
    QString text;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned pick = random() % 40;
        if (!simpleOnly && pick == 0) {
            text += QString::fromUtf8("😀");
        } else if (!simpleOnly && pick == 1) {
            text += QString::fromUtf8("🇫🇷");
        } else if (!simpleOnly && pick < 5) {
            text += other.at(qsizetype(random() % other.size()));
        } else {
            text += simple.at(qsizetype(random() % simple.size()));
        }
    }
    static const char* const endings[] = {"", "\n", "\r\n", "\r", "\u2029"};
    text += QString::fromUtf8(endings[random() % std::size(endings)]);
    return text;
}

} // namespace

// Line and cluster breaks found without ICU for common text must be the very ones ICU finds.
TEST(ShapedParagraph, BreaksMatchIcuOnMixedText) {
    std::mt19937 random(20);
    for (int round = 0; round < 4000; ++round) {
        const QString text = randomText(random, round % 2 == 0);
        const auto paragraph = shaped(text);
        std::vector<std::pair<qint32, bool>> lines;
        for (const ShapedParagraph::Break& b : paragraph->breaks()) {
            lines.emplace_back(b.position, b.mandatory);
        }
        ASSERT_EQ(lines, icuBoundaries(text, true)) << text.toStdString();
        std::vector<std::pair<qint32, bool>> clusters;
        for (qint32 i = 1; i < paragraph->length(); ++i) {
            if (paragraph->has(i, ShapedParagraph::ClusterStart)) {
                clusters.emplace_back(i, false);
            }
        }
        std::vector<std::pair<qint32, bool>> expected;
        for (const auto& [at, hard] : icuBoundaries(text, false)) {
            if (at < text.size()) {
                expected.emplace_back(at, false);
            }
        }
        ASSERT_EQ(clusters, expected) << text.toStdString();
    }
}

// The face's shaping font answers glyph lookups from its kept character map: the glyphs and
// positions are those of the face's own font, for mapped and unmapped characters alike.
TEST(ShapedParagraph, ShapingFontShapesAsTheFaceFont) {
    const Font font = latin();
    ASSERT_TRUE(font.isValid());
    const QString text = QString::fromUtf8("Wave AVAT office ﬁn é e\u0301 中文 \U0001F600 x\u0308");
    const auto shape = [&](hb_font_t* with) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                            int(text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(with, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        std::vector<std::array<std::int64_t, 5>> glyphs;
        for (unsigned i = 0; i < count; ++i) {
            glyphs.push_back({infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                              positions[i].x_offset, positions[i].y_offset});
        }
        hb_buffer_destroy(buffer);
        return glyphs;
    };
    EXPECT_EQ(shape(font.shapingFont()), shape(font.hbFont()));
    for (char32_t c :
         {U'A', U'é', U'中', char32_t(0x1F600), char32_t(0xFFFF), char32_t(0x10FFFF)}) {
        hb_codepoint_t glyph = 0;
        const bool mapped = hb_font_get_nominal_glyph(font.hbFont(), c, &glyph);
        EXPECT_EQ(font.glyphForCodePoint(c), mapped ? glyph : 0u);
        EXPECT_EQ(font.face()->covers(c), mapped && glyph != 0);
    }
}

// A long stretch is shaped in pieces cut after spaces: every word keeps the glyphs and advances
// it has in a short paragraph, and the pieces join without a gap or a repeat.
TEST(ShapedParagraph, LongStretchesShapeAsTheirWordsDo) {
    const QString sentence = QStringLiteral("Wave, AVATAR To ffi office Yes. ");
    const auto shortOne = shaped(sentence);
    const auto longOne = shaped(sentence.repeated(1000));
    ASSERT_EQ(longOne->length(), sentence.size() * 1000);
    for (qint32 copy : {0, 127, 128, 500, 999}) {
        const qint32 offset = copy * qint32(sentence.size());
        for (qint32 i = 0; i < shortOne->length(); ++i) {
            ASSERT_DOUBLE_EQ(longOne->advanceAt(offset + i), shortOne->advanceAt(i))
                << "copy " << copy << " character " << i;
        }
    }
    // One glyph per cluster of each copy, in order.
    const auto glyphs = longOne->glyphs();
    ASSERT_EQ(glyphs.size(), shortOne->glyphs().size() * 1000);
    for (size_t i = 1; i < glyphs.size(); ++i) {
        ASSERT_LT(glyphs[i - 1].cluster, glyphs[i].cluster) << i;
    }
}

// Faces whose space glyph no lookup touches, or only as the first glyph of kerning pairs, are
// shaped word by word from the thread's memo of words: every glyph, cluster, advance and
// offset is the one HarfBuzz gives the whole paragraph, for words met before in other company
// (before other letters, punctuation, the paragraph's end) too.
TEST(ShapedParagraph, WordByWordShapesAsTheWholeParagraph) {
    const std::vector<QString> texts{
        QStringLiteral("To Ta Te AV Wa Yo. To To AVAT AVAT, office ffi To"),
        QStringLiteral("AV To AV. T A Y ( Y) \"A\" 'T' Wave, Wave; Ya To\n"),
        QString::fromUtf8("Ta \u00e9t\u00e9 To 12 1/2 To\u00a0T  T   A e\u0301 A To"),
        QStringLiteral("To"),
        QStringLiteral("A To T Ta Ta Ta To To V A "),
    };
    int checkedFaces = 0;
    for (const QString& name :
         {QStringLiteral("Tinos"), QStringLiteral("NotoSerif-Regular"), QStringLiteral("Arimo"),
          QStringLiteral("DejaVuSans"), QStringLiteral("NotoSansCJKsc-Regular")}) {
        const std::optional<Font> font = Font::withName(name, 17);
        if (!font) {
            continue;
        }
        ++checkedFaces;
        // Past the text a face sets whole before its words are shaped apart.
        font->face()->wordShapingAfterSetting(FontFace::kUnitsBeforeWords);
        for (const QString& text : texts) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                                int(text.size()), 0, -1);
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
            hb_buffer_set_language(buffer, hb_language_get_default());
            hb_shape(font->shapingFont(), buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            ShapingInput input;
            input.text = text;
            input.runs.push_back(StyleRun{0, qint32(text.size()), *font});
            // Twice: the second time every word comes from the memo.
            for (int round = 0; round < 2; ++round) {
                const auto paragraph = ShapedParagraph::shape(input);
                const auto glyphs = paragraph->glyphs();
                ASSERT_EQ(glyphs.size(), count) << name.toStdString() << ": " << text.toStdString();
                for (unsigned i = 0; i < count; ++i) {
                    const auto& glyph = glyphs[i];
                    const bool control = paragraph->has(glyph.cluster, ShapedParagraph::Control);
                    SCOPED_TRACE(name.toStdString() + ": " + text.toStdString() + " glyph " +
                                 std::to_string(i));
                    EXPECT_EQ(glyph.cluster, qint32(infos[i].cluster));
                    if (!control) {
                        EXPECT_EQ(glyph.id, infos[i].codepoint);
                        EXPECT_EQ(glyph.advance, positions[i].x_advance * font->scale());
                        EXPECT_EQ(glyph.dx, float(positions[i].x_offset * font->scale()));
                        EXPECT_EQ(glyph.dy, float(-positions[i].y_offset * font->scale()));
                    }
                }
            }
            hb_buffer_destroy(buffer);
        }
    }
    if (checkedFaces == 0) {
        GTEST_SKIP() << "none of the faces is installed";
    }
}

// A face's way of shaping words: apart when no lookup touches its space, with the next
// character when the space is only kerned against what follows it or replaced by its two
// neighbours (a CJK face's narrower space between ideographs), whole otherwise (older kerning
// tables).
TEST(ShapedParagraph, FacesTellHowTheirWordsShape) {
    const std::vector<std::pair<QString, FontFace::WordShaping>> faces{
        {QStringLiteral("NotoSerif-Regular"), FontFace::WordShaping::Apart},
        {QStringLiteral("Tinos"), FontFace::WordShaping::WithNextCharacter},
        {QStringLiteral("DejaVuSans"), FontFace::WordShaping::Whole},
        {QStringLiteral("NotoSansCJKsc-Regular"), FontFace::WordShaping::WithNextCharacter},
    };
    for (const auto& [name, expected] : faces) {
        if (const std::optional<Font> font = Font::withName(name, 17)) {
            EXPECT_EQ(font->face()->wordShaping(), expected) << name.toStdString();
        }
    }
}

} // namespace shapedparagraphtest
