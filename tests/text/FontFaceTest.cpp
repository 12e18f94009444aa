/*
 * Checks what a font face reports once it is loaded from a file or from bytes: names, metrics,
 * traits, coverage, features, outlines and the Qt font made from it. Expected values come from
 * known DejaVu and Noto files or from small fixture fonts built in memory with chosen settings.
 * Faces from a file are shared within the process, which the helpers below rely on when they ask
 * again at each use, while faces from bytes are new each time. Failure to load shows as a null
 * pointer.
 */
#include "platform/text/FontFace.h"

#include "tests/text/FontTestFixtures.h"

#include <QtGui/QGlyphRun>

#include <gtest/gtest.h>

#include <hb.h>

#include <thread>

namespace fontfacetest {

using platform::FontFace;
namespace FontTrait = platform::FontTrait;

namespace {

std::shared_ptr<const FontFace> dejaVuSans() {
    return FontFace::fromFile(fonttest::kDejaVuSans);
}
// The file is a collection, so the index chooses the face; without it the tests would read another
// region's names.
std::shared_ptr<const FontFace> notoSansCjkSc() {
    return FontFace::fromFile(fonttest::kNotoSansCjkRegular, fonttest::kNotoSansCjkScIndex);
}

} // namespace

TEST(FontFace, ReadsNamesAndMetricsFromTheFile) {
    struct Case {
        QString path;
        int index;
        QString family;
        QString postScriptName;
        int unitsPerEm, ascender, descender, lineGap;
    };
    // Descenders are positive distances below the baseline. The last two rows open the same file
    // at index 2 and index 0 and must give different names with the same metrics.
    const Case cases[] = {
        {fonttest::kDejaVuSans, 0, "DejaVu Sans", "DejaVuSans", 2048, 1901, 483, 0},
        {fonttest::kDejaVuSansBold, 0, "DejaVu Sans", "DejaVuSans-Bold", 2048, 1901, 483, 0},
        {fonttest::kNotoSansCjkRegular, 2, "Noto Sans CJK SC", "NotoSansCJKsc-Regular", 1000, 1160,
         288, 0},
        {fonttest::kNotoSansCjkRegular, 0, "Noto Sans CJK JP", "NotoSansCJKjp-Regular", 1000, 1160,
         288, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postScriptName.toStdString());
        const auto face = FontFace::fromFile(c.path, c.index);
        // ASSERT leaves the test at once, so the lines after it may dereference the face.
        ASSERT_TRUE(face);
        EXPECT_EQ(face->familyName(), c.family);
        EXPECT_EQ(face->postScriptName(), c.postScriptName);
        EXPECT_EQ(face->unitsPerEm(), c.unitsPerEm);
        EXPECT_EQ(face->ascender(), c.ascender);
        EXPECT_EQ(face->descender(), c.descender);
        EXPECT_EQ(face->lineGap(), c.lineGap);
        EXPECT_EQ(face->faceIndex(), c.index);
    }
}

TEST(FontFace, CapAndXHeightComeFromOs2OrFromTheGlyphs) {
    // Noto's OS/2 table (version 3) carries them; DejaVu's (version 1) does not, so the
    // heights of "H" and "x" stand in.
    EXPECT_EQ(notoSansCjkSc()->capHeight(), 733);
    EXPECT_EQ(notoSansCjkSc()->xHeight(), 543);
    const auto dejaVu = dejaVuSans();
    hb_glyph_extents_t h{};
    hb_glyph_extents_t x{};
    ASSERT_TRUE(hb_font_get_glyph_extents(dejaVu->hbFont(), dejaVu->glyphForCodePoint(U'H'), &h));
    ASSERT_TRUE(hb_font_get_glyph_extents(dejaVu->hbFont(), dejaVu->glyphForCodePoint(U'x'), &x));
    // The bearing is the distance from the baseline up to the top of the glyph, which for a letter
    // standing on the baseline is its height.
    EXPECT_EQ(dejaVu->capHeight(), h.y_bearing);
    EXPECT_EQ(dejaVu->xHeight(), x.y_bearing);
    EXPECT_GT(dejaVu->capHeight(), dejaVu->xHeight());
}

TEST(FontFace, DerivesSymbolicTraits) {
    struct Case {
        QString path;
        // Bits in "set" must all be present and bits in "clear" all absent. A trait named in
        // neither is not checked, such as Italic for the monospaced face.
        std::uint32_t set;
        std::uint32_t clear;
    };
    const Case cases[] = {
        {fonttest::kDejaVuSans, 0, FontTrait::Bold | FontTrait::Italic | FontTrait::Monospace},
        {fonttest::kDejaVuSansBold, FontTrait::Bold, FontTrait::Italic | FontTrait::Monospace},
        {fonttest::kDejaVuSansMono, FontTrait::Monospace, FontTrait::Bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto face = FontFace::fromFile(c.path);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->symbolicTraits() & c.set, c.set);
        EXPECT_EQ(face->symbolicTraits() & c.clear, 0u);
    }
}

TEST(FontFace, StyleClassAndItalicComeFromOs2) {
    fonttest::FixtureFont fixture;
    fixture.familyClass = 8; // sans serif
    fixture.italic = true;
    fixture.weight = 700;
    const auto face = FontFace::fromData(fonttest::fixtureFontData(fixture));
    ASSERT_TRUE(face);
    // The class is a number in a field of the trait bits, not a flag, so the whole field is masked
    // out and compared with 8 shifted into place.
    EXPECT_EQ(face->symbolicTraits() & FontTrait::ClassMask, 8u << FontTrait::ClassShift);
    EXPECT_TRUE(face->symbolicTraits() & FontTrait::Italic);
    EXPECT_TRUE(face->symbolicTraits() & FontTrait::Bold);
    EXPECT_EQ(face->weight(), 700);
}

TEST(FontFace, LoadsAFileFaceOncePerProcess) {
    // This compares shared pointers: two loads of the same path and index must give the very same
    // object, not just an equal one.
    EXPECT_EQ(dejaVuSans(), dejaVuSans());
    EXPECT_NE(dejaVuSans()->id(), notoSansCjkSc()->id());
    // Faces made from bytes are new every time.
    const QByteArray data = fonttest::fixtureFontData();
    EXPECT_NE(FontFace::fromData(data), FontFace::fromData(data));
}

TEST(FontFace, FacesOfOneCollectionEachReadTheirOwnTables) {
    // Every face of a collection is read from one shared mapping of the file.
    const int count = FontFace::faceCount(fonttest::kNotoSansCjkRegular);
    ASSERT_GT(count, 1);
    QStringList names;
    for (int index = 0; index < count; ++index) {
        const auto face = FontFace::fromFile(fonttest::kNotoSansCjkRegular, index);
        ASSERT_TRUE(face);
        names.append(face->postScriptName());
        EXPECT_NE(face->glyphForCodePoint(U'中'), 0u);
        EXPECT_GT(face->unitsPerEm(), 0);
    }
    // Duplicates would shorten the list and fail the count. With none removed, a name's position
    // in the list is still its face index, which the lookup below needs.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), count);
    // Read again after the others: what was read at load time is still right.
    EXPECT_EQ(notoSansCjkSc()->postScriptName(), names.at(fonttest::kNotoSansCjkScIndex));
    EXPECT_TRUE(notoSansCjkSc()->covers(U'，'));
}

TEST(FontFace, RefusesWhatIsNoFace) {
    EXPECT_FALSE(FontFace::fromFile(QStringLiteral("/nonexistent/font.ttf")));
    // Indexes start at 0, so 1 is already past the end of a single-face file, and 10 is past the
    // end of the ten-face collection.
    EXPECT_FALSE(FontFace::fromFile(fonttest::kDejaVuSans, 1));
    EXPECT_FALSE(FontFace::fromFile(fonttest::kNotoSansCjkRegular, 10));
    EXPECT_FALSE(FontFace::fromData(QByteArray("not a font at all")));
    EXPECT_FALSE(FontFace::fromData(QByteArray()));
    EXPECT_EQ(FontFace::faceCount(fonttest::kNotoSansCjkRegular), 10);
    EXPECT_EQ(FontFace::faceCount(fonttest::kDejaVuSans), 1);
    // A file that is missing or holds no font counts zero faces, so a loop over the count simply
    // does nothing.
    EXPECT_EQ(FontFace::faceCount(QStringLiteral("/nonexistent/font.ttf")), 0);
    EXPECT_EQ(FontFace::faceCountInData(QByteArray("junk")), 0);
}

TEST(FontFace, CoversWhatItsCmapHolds) {
    EXPECT_TRUE(dejaVuSans()->covers(U'A'));
    EXPECT_FALSE(dejaVuSans()->covers(U'中'));
    EXPECT_TRUE(notoSansCjkSc()->covers(U'中'));
    EXPECT_TRUE(notoSansCjkSc()->covers(U'，'));
    // U+FFFF is not a character. Glyph 0 is the answer for "not in the font", so callers must test
    // for it before drawing.
    EXPECT_EQ(dejaVuSans()->glyphForCodePoint(0xFFFF), 0u);
}

TEST(FontFace, ListsItsOpenTypeFeatures) {
    EXPECT_TRUE(dejaVuSans()->hasFeature("kern"));
    EXPECT_TRUE(dejaVuSans()->hasFeature("liga"));
    EXPECT_FALSE(dejaVuSans()->hasFeature("smcp"));
    EXPECT_TRUE(notoSansCjkSc()->hasFeature("vert"));
}

TEST(FontFace, GlyphOutlineIsInFontUnitsWithYDown) {
    const auto face = dejaVuSans();
    const QRectF bounds = face->glyphPathInUnits(face->glyphForCodePoint(U'H')).boundingRect();
    // With y pointing down, the top of "H" is at minus the cap height and its foot at 0. One font
    // unit of tolerance allows for rounding.
    EXPECT_NEAR(bounds.top(), -face->capHeight(), 1);
    EXPECT_NEAR(bounds.bottom(), 0, 1);
    EXPECT_GT(bounds.width(), 0);
    EXPECT_LE(bounds.right(), face->glyphAdvance(face->glyphForCodePoint(U'H')));
    // A space has an advance but no outline, so an empty path does not mean that the glyph is
    // missing.
    EXPECT_TRUE(face->glyphPathInUnits(face->glyphForCodePoint(U' ')).isEmpty());
}

TEST(FontFace, RawFontDrawsTheSameFaceEvenInsideACollection) {
    // QRawFont reads only the first face of a file; the SC face must still come out as SC
    // with the very glyph ids that shaping produces.
    const auto face = notoSansCjkSc();
    const QRawFont raw = face->rawFont(17);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_DOUBLE_EQ(raw.pixelSize(), 17);
    const auto indexes = raw.glyphIndexesForString(QStringLiteral("中"));
    ASSERT_EQ(indexes.size(), 1);
    // The glyph id from Qt must equal the one from the face, since ids found by shaping are drawn
    // through this font.
    EXPECT_EQ(indexes[0], face->glyphForCodePoint(U'中'));
    // Design metrics leave out hinting, so the advance scales linearly: 1000 units in an em of
    // 1000 units make 17 pixels at this size.
    const auto advances = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
    // Qt keeps advances in 26.6 fixed point: they agree to 1/64 of a pixel.
    EXPECT_NEAR(advances[0].x(), face->glyphAdvance(indexes[0]) * 17.0 / face->unitsPerEm(),
                1.0 / 64);

    const QRawFont dejaVu = dejaVuSans()->rawFont(12);
    ASSERT_TRUE(dejaVu.isValid());
    EXPECT_EQ(dejaVu.familyName(), QStringLiteral("DejaVu Sans"));
}

TEST(FontFace, EachThreadGetsRawFontsOfItsOwn) {
    const auto face = dejaVuSans();
    const QRawFont here = face->rawFont(15);
    // Equality here means that the second call gave back the kept font rather than building
    // another.
    EXPECT_EQ(face->rawFont(15), here) << "kept for the thread that asked";
    bool keptThere = false;
    bool validThere = false;
    bool sharedWithMain = true;
    // The other thread only writes flags, which are checked after join. Their starting values are
    // the failing ones, so the test cannot pass unless the thread has set them.
    std::thread other([&] {
        const QRawFont font = face->rawFont(15);
        keptThere = face->rawFont(15) == font;
        validThere = font.isValid();
        sharedWithMain = font == here;
    });
    other.join();
    EXPECT_TRUE(keptThere);
    EXPECT_TRUE(validThere);
    EXPECT_FALSE(sharedWithMain) << "another thread draws with another font engine";
}

TEST(FontFace, DescribesItselfConcretely) {
    const auto descriptor = dejaVuSans()->descriptor(14);
    // A concrete descriptor names one particular face, so the id, weight and file path can be read
    // from it as well as the names.
    EXPECT_TRUE(descriptor.isConcrete());
    EXPECT_EQ(descriptor.familyName().value_or(QString()), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(descriptor.postScriptName().value_or(QString()), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(descriptor.pointSize(), 14);
    EXPECT_EQ(descriptor.faceId(), dejaVuSans()->id());
    EXPECT_EQ(descriptor.weight(), 400);
    EXPECT_TRUE(descriptor.filePath().endsWith(QStringLiteral("DejaVuSans.ttf")));
}

TEST(FontFace, ReadsWebFontPackings) {
    fonttest::FixtureFont fixture;
    fixture.postScriptName = QStringLiteral("ZozuruWebSans-Regular");
    const QByteArray plain = fonttest::fixtureFontData(fixture);
    // Packs the same fixture in WOFF form, so that the face read from it can be held against the
    // one read from the plain bytes.
    const QByteArray woff = fonttest::woffFromSfnt(plain);
    ASSERT_TRUE(woff.startsWith("wOFF"));
    EXPECT_LT(woff.size(), plain.size());
    EXPECT_EQ(platform::FontFace::faceCountInData(woff), 1);
    const auto face = platform::FontFace::fromData(woff);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->postScriptName(), fixture.postScriptName);
    EXPECT_EQ(face->familyName(), fixture.family);
    // Shaping and drawing read the unpacked tables.
    EXPECT_TRUE(face->covers(U'A'));
    EXPECT_GT(face->glyphAdvance(face->glyphForCodePoint(U'A')), 0);
    EXPECT_TRUE(face->rawFont(12).isValid());
    // A packing cut short is no font.
    EXPECT_FALSE(platform::FontFace::fromData(woff.left(woff.size() / 2)));
    // The unpacked face is the plain one: the same glyphs, advances and metrics.
    const auto original = platform::FontFace::fromData(plain);
    ASSERT_TRUE(original);
    for (const char32_t codePoint : {U'A', U'g', U'1', U' '}) {
        const auto glyph = face->glyphForCodePoint(codePoint);
        // Glyph ids must agree before advances can be compared, as the same id is used to ask both
        // faces.
        EXPECT_EQ(glyph, original->glyphForCodePoint(codePoint));
        EXPECT_EQ(face->glyphAdvance(glyph), original->glyphAdvance(glyph));
    }
    EXPECT_EQ(face->unitsPerEm(), original->unitsPerEm());
    EXPECT_EQ(face->ascender(), original->ascender());
    // A table that does not unpack to its declared length, or whose data lies past the file's
    // end, is no font.
    for (const qsizetype field : {qsizetype(44 + 12), qsizetype(44 + 4)}) {
        // A WOFF header takes 44 bytes and the table directory follows. In the first entry the
        // offset is at byte 4 and the unpacked length at byte 12. Each round starts from an intact
        // copy, so only one field is wrong at a time.
        QByteArray broken = woff;
        const quint32 value = qFromBigEndian<quint32>(broken.constData() + field);
        // Adding the file's size surely puts the offset past the end, and makes the declared
        // length larger than what the data unpacks to. The fields are big-endian, hence the
        // conversions.
        qToBigEndian<quint32>(value + quint32(woff.size()), broken.data() + field);
        EXPECT_FALSE(platform::FontFace::fromData(broken)) << field;
    }
}

} // namespace fontfacetest
