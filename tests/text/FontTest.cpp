/*
 * Checks a font value made of a face, a point size and optional shear, synthetic bold and
 * features. Most expectations start from known font files and compare scaled metrics, glyphs,
 * shaping results and outlines with the face's design units times size over units per em. Others
 * derive copies with a changed size or style and check what carries over, including into the
 * fallback font chosen for a character the face lacks. The last test uses one font from several
 * threads at once.
 */
#include "platform/text/Font.h"

#include "platform/text/FontMatcher.h"
#include "tests/text/FontTestFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace textfonttest {

using platform::Font;
using platform::FontFace;

namespace {

// Loads by path on each call. The equality test below relies on two loads of the same path giving
// equal faces.
Font dejaVu(double size) {
    return Font(FontFace::fromFile(fonttest::kDejaVuSans), size);
}

} // namespace

TEST(Font, MetricsScaleFontUnitsToPoints) {
    struct Case {
        Font font;
        double ascent, descent, leading;
    };
    const auto noto =
        FontFace::fromFile(fonttest::kNotoSansCjkRegular, fonttest::kNotoSansCjkScIndex);
    // Design units times size over units per em. DejaVu has 2048 units, so its ascent at 17 is
    // 1901 * 17 / 2048, about 15.78, and twice that at 34. Noto has 1000 units, so 1160 at size 20
    // gives 23.2. Descent is positive, although it lies below the baseline.
    const Case cases[] = {
        {dejaVu(17), 1901 * 17 / 2048.0, 483 * 17 / 2048.0, 0},
        {dejaVu(34), 1901 * 34 / 2048.0, 483 * 34 / 2048.0, 0},
        {Font(noto, 20), 1160 * 20 / 1000.0, 288 * 20 / 1000.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.description().toStdString());
        EXPECT_DOUBLE_EQ(c.font.ascent(), c.ascent);
        EXPECT_DOUBLE_EQ(c.font.descent(), c.descent);
        EXPECT_DOUBLE_EQ(c.font.leading(), c.leading);
        EXPECT_DOUBLE_EQ(c.font.scale(), c.font.pointSize() / c.font.unitsPerEm());
        EXPECT_DOUBLE_EQ(c.font.capHeight(), c.font.face()->capHeight() * c.font.scale());
        EXPECT_DOUBLE_EQ(c.font.xHeight(), c.font.face()->xHeight() * c.font.scale());
    }
    // A literal to anchor the relative checks above: 733 units * 10 / 1000 is 7.33.
    EXPECT_DOUBLE_EQ(Font(noto, 10).capHeight(), 7.33);
}

TEST(Font, AnInvalidFontAnswersZeros) {
    // Without a face there is nothing to scale or look up, yet each call must return: zero for
    // numbers, glyph 0, a null HarfBuzz font and an empty fallback.
    const Font font;
    EXPECT_FALSE(font.isValid());
    EXPECT_EQ(font.ascent(), 0);
    EXPECT_EQ(font.hbFont(), nullptr);
    EXPECT_EQ(font.glyphForCodePoint(U'A'), 0u);
    EXPECT_FALSE(font.fallbackFor(U'A'));
    EXPECT_FALSE(font.rawFont().isValid());
}

TEST(Font, EqualityCoversFaceSizeShearAndFeatures) {
    const Font base = dejaVu(17);
    struct Case {
        const char* name;
        Font other;
        bool equal;
    };
    // Each row differs from the base in one respect. The round trip goes from 17 to 20 and back,
    // so a derived copy must keep no trace of the size in between.
    const Case cases[] = {
        {"same", dejaVu(17), true},
        {"size", dejaVu(18), false},
        {"shear", base.withSyntheticOblique(), false},
        {"features", base.withFeatures({"smcp"}), false},
        {"synthetic bold", base.withSyntheticBold(), false},
        {"face", Font(FontFace::fromFile(fonttest::kDejaVuSansBold), 17), false},
        {"round trip", base.withSize(20).withSize(17), true},
        {"invalid", Font(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        // Inequality is checked apart from equality, so the two operators cannot disagree
        // unnoticed.
        EXPECT_EQ(base != c.other, !c.equal);
    }
}

TEST(Font, SyntheticObliqueLeansGlyphsRight) {
    const Font upright = dejaVu(17);
    EXPECT_TRUE(upright.hasIdentityMatrix());
    EXPECT_TRUE(upright.matrix().isIdentity());

    const Font oblique = upright.withSyntheticOblique();
    EXPECT_EQ(oblique.shear(), 0.25);
    EXPECT_FALSE(oblique.hasIdentityMatrix());
    // y grows downwards: a point 10 above the baseline moves 2.5 to the right, the baseline stays.
    EXPECT_EQ(oblique.matrix().map(QPointF(0, -10)), QPointF(2.5, -10));
    EXPECT_EQ(oblique.matrix().map(QPointF(4, 0)), QPointF(4, 0));
    // Shear does not change metrics or the face's own slant.
    EXPECT_EQ(oblique.ascent(), upright.ascent());
    // The slant belongs to the face, so it stays 0 while shear is 0.25.
    EXPECT_EQ(oblique.slant(), 0);
    EXPECT_EQ(oblique.postScriptName(), QStringLiteral("DejaVuSans"));
}

TEST(Font, SyntheticBoldKeepsMetricsAndSurvivesCopies) {
    const Font regular = dejaVu(24);
    EXPECT_FALSE(regular.isSyntheticBold());
    EXPECT_EQ(regular.syntheticBoldOffset(), 0);
    const Font bold = regular.withSyntheticBold();
    EXPECT_TRUE(bold.isSyntheticBold());
    // The offset grows with the size: 1.0 at 24 points here, 2.0 at 48 in the table below.
    EXPECT_DOUBLE_EQ(bold.syntheticBoldOffset(), 1.0);
    // The same glyphs, advances and metrics: a line breaks where the regular one does.
    const std::uint32_t glyph = regular.glyphForCodePoint(U'm');
    EXPECT_EQ(bold.glyphForCodePoint(U'm'), glyph);
    // Exact equality, since even a tiny difference per glyph could add up and move a line break.
    EXPECT_EQ(bold.advanceOfGlyph(glyph), regular.advanceOfGlyph(glyph));
    EXPECT_EQ(bold.ascent(), regular.ascent());
    EXPECT_TRUE(bold.description().contains(QStringLiteral("synthetic-bold")));
    // Copies at another size, shear or with features stay bold; the offset follows the size.
    const struct {
        const char* name;
        Font copy;
        double offset;
    } cases[] = {
        {"size", bold.withSize(48), 2.0},
        {"shear", bold.withSyntheticOblique(), 1.0},
        {"features", bold.withFeatures({"smcp"}), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.copy.isSyntheticBold());
        EXPECT_DOUBLE_EQ(c.copy.syntheticBoldOffset(), c.offset);
    }
    // Letters from a fallback face are thickened as the text around them is.
    const auto fallback = bold.fallbackFor(U'中');
    ASSERT_TRUE(fallback);
    // Makes sure another face was really chosen; otherwise the next check would only repeat what
    // is known of the bold font itself.
    EXPECT_NE(fallback->face(), bold.face());
    EXPECT_TRUE(fallback->isSyntheticBold());
    // The matcher can also be asked directly, and that route has to carry the bold over too.
    const auto platformFallback = platform::FontMatcher::fallbackFont(bold, U'中');
    ASSERT_TRUE(platformFallback);
    EXPECT_TRUE(platformFallback->isSyntheticBold());
}

TEST(Font, FeaturesAreReadyForHarfBuzz) {
    const Font font = dejaVu(12).withFeatures({"smcp", "liga"});
    ASSERT_EQ(font.features().size(), 2u);
    // Features keep the order they were given in. Value 1 turns a feature on, and the global start
    // and end apply it to the whole buffer rather than to a range of characters.
    EXPECT_EQ(font.features()[0].tag, HB_TAG('s', 'm', 'c', 'p'));
    EXPECT_EQ(font.features()[0].value, 1u);
    EXPECT_EQ(font.features()[0].start, HB_FEATURE_GLOBAL_START);
    EXPECT_EQ(font.features()[0].end, HB_FEATURE_GLOBAL_END);
    EXPECT_EQ(font.features()[1].tag, HB_TAG('l', 'i', 'g', 'a'));
    // Asks what the face offers, not what was requested: smcp is in the font's list and still
    // unsupported.
    EXPECT_FALSE(font.supportsFeature("smcp"));
    EXPECT_TRUE(font.supportsFeature("liga"));
    // Copies keep them.
    EXPECT_EQ(font.withSize(30).features().size(), 2u);
    EXPECT_EQ(font.descriptor().features(), (QList<QByteArray>{"smcp", "liga"}));
}

TEST(Font, ShapingPositionsScaleToPoints) {
    const Font font = dejaVu(17);
    hb_buffer_t* buffer = hb_buffer_create();
    // Both lengths count UTF-16 units: the text has 2, and the item starts at 0 and covers 2.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(u"AV"), 2, 0, 2);
    // Fills in script, direction and language from the text; hb_shape needs the direction set.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.hbFont(), buffer, font.features().data(), unsigned(font.features().size()));
    unsigned count = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    // One glyph per letter is required before indexing the arrays below.
    ASSERT_EQ(count, 2u);
    // After shaping, HarfBuzz's codepoint field holds a glyph index, no longer a character.
    EXPECT_EQ(infos[0].codepoint, font.glyphForCodePoint(U'A'));
    // Unit scale: the advance of "A" is its design advance; kerning pulls "V" closer.
    EXPECT_LT(positions[0].x_advance, font.face()->glyphAdvance(infos[0].codepoint));
    // Shaping stays in design units while advanceOfGlyph answers in points, so a caller has to
    // scale shaped positions by size over units per em, here 17 / 2048.
    EXPECT_DOUBLE_EQ(font.advanceOfGlyph(infos[1].codepoint),
                     font.face()->glyphAdvance(infos[1].codepoint) * 17 / 2048.0);
    hb_buffer_destroy(buffer);
}

TEST(Font, GlyphPathIsInPointsAtTheFontSize) {
    const Font small = dejaVu(17);
    const Font large = dejaVu(34);
    const auto glyph = small.glyphForCodePoint(U'H');
    const QRectF a = small.glyphPath(glyph).boundingRect();
    const QRectF b = large.glyphPath(glyph).boundingRect();
    EXPECT_NEAR(b.height(), 2 * a.height(), 1e-9);
    // The top is negative because y grows downwards from the baseline. H has a flat top, so its
    // outline ends at the cap height.
    EXPECT_NEAR(a.top(), -small.capHeight(), 0.01);
}

TEST(Font, RawFontHasTheFontsSize) {
    const QRawFont raw = dejaVu(17).rawFont();
    ASSERT_TRUE(raw.isValid());
    EXPECT_DOUBLE_EQ(raw.pixelSize(), 17);
    EXPECT_EQ(raw.familyName(), QStringLiteral("DejaVu Sans"));
}

TEST(Font, FallbackCoversWhatTheFontLacks) {
    const Font base = dejaVu(17).withSyntheticOblique();
    const auto same = base.fallbackFor(U'A');
    ASSERT_TRUE(same);
    // A character the font already covers gives back an equal font, shear included, rather than a
    // substitute.
    EXPECT_EQ(*same, base);

    const auto han = base.fallbackFor(U'中');
    ASSERT_TRUE(han);
    EXPECT_EQ(han->familyName(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(han->pointSize(), 17);
    EXPECT_EQ(han->shear(), 0.25);
    EXPECT_NE(han->glyphForCodePoint(U'中'), 0u);
    // Asked again, the same face answers.
    EXPECT_EQ(base.fallbackFor(U'文')->face(), han->face());

    // U+FFFF is a noncharacter, so no face should cover it: the answer is empty, not a font that
    // would draw glyph 0.
    EXPECT_FALSE(base.fallbackFor(0xFFFF));

    // Weight carries over as well: starting from a bold face, the fallback is bold.
    const auto bold = Font(FontFace::fromFile(fonttest::kDejaVuSansBold), 12).fallbackFor(U'中');
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->isBold());
}

TEST(Font, SystemFontIsNotoSansCjkSc) {
    const auto regular = Font::systemFont(17);
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->familyName(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(regular->postScriptName(), QStringLiteral("NotoSansCJKsc-Regular"));
    EXPECT_EQ(regular->pointSize(), 17);
    const auto bold = Font::systemFont(12, true);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->postScriptName(), QStringLiteral("NotoSansCJKsc-Bold"));
    EXPECT_TRUE(bold->isBold());
}

TEST(Font, ByNameAndByDescriptor) {
    const auto byName = Font::withName(QStringLiteral("DejaVuSans-Bold"), 13);
    ASSERT_TRUE(byName);
    // Lookup by name and loading by path must end at the same face, which keeps fonts from either
    // route equal at the same size.
    EXPECT_EQ(byName->face(), FontFace::fromFile(fonttest::kDejaVuSansBold));
    EXPECT_EQ(byName->pointSize(), 13);
    EXPECT_FALSE(Font::withName(QStringLiteral("NoSuchFont-Regular"), 13));

    auto descriptor = platform::FontDescriptor::withFamily(QStringLiteral("DejaVu Sans"), 15,
                                                           platform::FontTrait::Bold);
    const auto byDescriptor = Font::withDescriptor(descriptor);
    ASSERT_TRUE(byDescriptor);
    EXPECT_EQ(byDescriptor->postScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(byDescriptor->pointSize(), 15);
    // An explicit size overrides the descriptor's 15.
    EXPECT_EQ(Font::withDescriptor(descriptor, 9)->pointSize(), 9);
    EXPECT_FALSE(Font::withDescriptor(
        platform::FontDescriptor::withFamily(QStringLiteral("No Such Family"), 12)));
}

TEST(Font, ConstMembersAreSafeFromManyThreads) {
    // Pagination shapes and falls back on worker threads at once.
    const Font base = dejaVu(17);
    // The texts mix Latin and Han, so threads shape runs of different scripts through the same
    // HarfBuzz font.
    const char16_t* texts[] = {u"Hello, world", u"中文排版测试", u"混合 mixed 文本"};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Shifted by the thread number, so neighbouring threads start on different texts.
                const char16_t* text = texts[(t + round) % 3];
                hb_buffer_t* buffer = hb_buffer_create();
                // A length of -1 makes HarfBuzz read up to the terminating zero.
                hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), -1, 0, -1);
                hb_buffer_guess_segment_properties(buffer);
                hb_shape(base.hbFont(), buffer, nullptr, 0);
                hb_buffer_destroy(buffer);
                // Each thread has its own 200 code points: thread 0 starts at 0x4E00, and thread 7
                // ends at 0x4E00 + 1599, which is 0x543F. No character repeats, so each call asks
                // about a new one.
                const auto fallback = base.fallbackFor(char32_t(0x4E00 + (t * 200 + round)));
                if (!fallback || fallback->familyName() != QStringLiteral("Noto Sans CJK SC")) {
                    // Failures are counted atomically and checked once, after all threads have
                    // ended.
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        // Joining comes before the count is read and before base, which the threads use by
        // reference, goes out of scope.
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace textfonttest
