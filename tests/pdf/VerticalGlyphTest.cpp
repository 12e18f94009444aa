// The vertical-writing substitution: GSUB tables built in code read through the byte reader,
// fonts carrying them drawn through the vertical-glyph device, and Noto Sans CJK against
// HarfBuzz's own vertical forms.

#include "pdf/PdfContext.h"
#include "pdf/VerticalGlyphDevice.h"
#include "pdf/pdfdoc.h"
#include "tests/pdf/GsubTableBuilder.h"
#include "tests/pdf/RecordingDevice.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/WarningCatcher.h"
#include "tests/text/FontTestFixtures.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <hb.h>
#include <latch>
#include <mupdf/fitz.h>
#include <thread>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace verticalglyphtest {

using gsubtest::Feature;
using gsubtest::Subtable;
using gsubtest::Table;
using testsupport::WarningCatcher;

namespace {

// Glyphs and substitutes pair up by position: {99, 100} with {511, 512} sends 100 to 512. The
// format fields keep the defaults of Subtable.
Subtable listSubtable(std::vector<uint16_t> glyphs, std::vector<uint16_t> substitutes) {
    Subtable subtable;
    subtable.glyphs = std::move(glyphs);
    subtable.substitutes = std::move(substitutes);
    return subtable;
}

// The delta is added modulo 65536, so 0xFFFF means minus one: 10 + 65535 = 65545, which wraps to
// 9.
Subtable deltaSubtable(std::vector<uint16_t> glyphs, uint16_t delta) {
    Subtable subtable;
    subtable.substFormat = 1;
    subtable.delta = delta;
    subtable.glyphs = std::move(glyphs);
    return subtable;
}

// Both ends of a range belong to it, and the index into the substitutes runs on from one range to
// the next. {200, 210} takes indexes 0 to 10 and {300, 310} takes 11 to 21, so the two need 22
// substitutes.
Subtable rangeSubtable(std::vector<std::pair<uint16_t, uint16_t>> ranges,
                       std::vector<uint16_t> substitutes) {
    Subtable subtable;
    subtable.coverageFormat = 2;
    subtable.ranges = std::move(ranges);
    subtable.substitutes = std::move(substitutes);
    return subtable;
}

// 'kana' with its default language system, 'vert' naming one lookup of one subtable: 100 → 512.
Table vertTable() {
    Table table;
    // The number is an index into the lookups, not a glyph or a subtable.
    table.features = {{"vert", {0}}};
    table.lookups = {{listSubtable({100}, {512})}};
    return table;
}

// Ascending ids from first: sequence(1000, 22) gives 1000 to 1021, so the substitute at index i is
// 1000 + i.
std::vector<uint16_t> sequence(uint16_t first, int count) {
    std::vector<uint16_t> glyphs;
    for (int i = 0; i < count; ++i) {
        glyphs.push_back(uint16_t(first + i));
    }
    return glyphs;
}

// Calls the byte reader directly, with no font and no record kept between calls, so each call
// reads its table anew.
int substitute(const Table& table, int gid) {
    const QByteArray bytes = gsubtest::gsubBytes(table);
    return pdf_vertical_glyph_from_gsub(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        static_cast<unsigned long>(bytes.size()), gid);
}

// An expected id equal to gid means that the glyph is left alone. An empty warnings list means
// that the case must log nothing.
struct TableCase {
    const char* name;
    Table table;
    int gid;
    int expected;
    QStringList warnings; // each logged while reading and substituting
};

// Each variant starts from vertTable, which maps 100 to 512, and changes only what its case is
// about.
std::vector<TableCase> tableCases() {
    Table both = vertTable();
    // The two features send glyph 100 to different places, 512 by 'vert' and 600 by 'vrt2'.
    // Expecting 600 here and in the reversed table shows that 'vrt2' wins wherever it stands in
    // the list.
    both.features = {{"vert", {0}}, {"vrt2", {1}}};
    both.lookups.push_back({listSubtable({100}, {600})});
    Table bothReversed = both;
    bothReversed.features = {{"vrt2", {1}}, {"vert", {0}}};
    Table delta = vertTable();
    delta.lookups = {{deltaSubtable({10}, 0xFFFF)}};
    Table twoSubtables = vertTable();
    // Glyph 302 is the third of the second range, so its index is 11 + 2 = 13 and its substitute
    // 1013. Glyph 250 falls between the ranges and stays as it is.
    twoSubtables.lookups = {
        {listSubtable({100}, {512}), rangeSubtable({{200, 210}, {300, 310}}, sequence(1000, 22))}};
    Table hani = vertTable();
    hani.script = "hani";
    Table japanese = vertTable();
    // A language system tagged JAN is accepted in place of the default one, while the KOR table
    // below counts as having no feature.
    japanese.languageTag = "JAN ";
    Table korean = vertTable();
    korean.languageTag = "KOR ";
    Table shortSubstitutes = vertTable();
    // Glyph 101 has coverage index 1 but the list holds one substitute, so the glyph is kept.
    shortSubstitutes.lookups = {{listSubtable({100, 101}, {512})}};
    Table zero = vertTable();
    // A substitute of 0 would draw the missing-glyph shape, so the original id is expected
    // instead.
    zero.lookups = {{listSubtable({100}, {0})}};
    Table unknownSubst = vertTable();
    unknownSubst.lookups = {{listSubtable({100}, {512}), listSubtable({100}, {700})}};
    // The second subtable could still give 700, but the case expects 100: an unknown SubstFormat
    // ends the substitution.
    unknownSubst.lookups[0][0].substFormat = 3;
    Table unknownCoverage = vertTable();
    unknownCoverage.lookups = {{listSubtable({100}, {512}), listSubtable({100}, {700})}};
    // An unknown CoverageFormat, in contrast, drops just its own subtable, so the second one is
    // used and gives 700.
    unknownCoverage.lookups[0][0].coverageFormat = 3;
    Table version = vertTable();
    // Another version number is reported in a warning, yet the table is still used.
    version.version = 0x00020000;
    Table firstDecides = vertTable();
    firstDecides.lookups = {{listSubtable({99, 100}, {511, 512})},
                            {rangeSubtable({{90, 110}}, sequence(2000, 21))}};
    // The feature names lookup 1 first, which would give 2000 + (100 - 90) = 2010. The expected
    // 512 comes from lookup 0, so the order of the lookup list decides, not that of the feature.
    firstDecides.features = {{"vert", {1, 0}}};
    Table unlisted = vertTable();
    // Lookup 0 still maps 100 to 512, but the feature does not name it, so the 800 of lookup 1 is
    // expected.
    unlisted.features = {{"vert", {1}}};
    unlisted.lookups.push_back({listSubtable({100}, {800})});

    // In the last case 65636 would turn into 100 if cut to 16 bits and would then find 512; the
    // full id must come back. The missing-feature warnings start with a space because there is no
    // font name to put before them.
    return {
        {"listed glyph", vertTable(), 100, 512, {}},
        {"glyph not covered", vertTable(), 101, 101, {}},
        {"vrt2 after vert", both, 100, 600, {}},
        {"vrt2 before vert", bothReversed, 100, 600, {}},
        {"delta 0xFFFF", delta, 10, 9, {}},
        {"first subtable", twoSubtables, 100, 512, {}},
        {"range start", twoSubtables, 200, 1000, {}},
        {"second range", twoSubtables, 302, 1013, {}},
        {"between ranges", twoSubtables, 250, 250, {}},
        {"hani only", hani, 100, 100, {" has no vrt2/vert feature."}},
        {"JAN language", japanese, 100, 512, {}},
        {"other language", korean, 100, 100, {" has no vrt2/vert feature."}},
        {"index past substitutes", shortSubstitutes, 101, 101, {}},
        {"substitute 0", zero, 100, 100, {}},
        {"unknown SubstFormat",
         unknownSubst,
         100,
         100,
         {"scan_SubTable: unknown SubstFormat (3).", "get_vert_nth_gid: internal error"}},
        {"unknown CoverageFormat",
         unknownCoverage,
         100,
         700,
         {"scan_Coverage: unknown CoverageFormat (3).",
          "scan_Lookup: SubTableCount (=1) is not expected (=2)."}},
        {"version 2.0", version, 100, 512, {"GSUB Version (=2.0) is not 1.0"}},
        {"lookup list order", firstDecides, 100, 512, {}},
        {"unlisted lookup", unlisted, 100, 800, {}},
        {"gid past 16 bits", vertTable(), 65536 + 100, 65536 + 100, {}},
    };
}

TEST(VerticalGsubTableTest, TablesBuiltInCode) {
    for (const TableCase& testCase : tableCases()) {
        SCOPED_TRACE(testCase.name);
        // Made anew for each case, because the checks below read the messages as belonging to this
        // case alone.
        const WarningCatcher catcher;
        EXPECT_EQ(substitute(testCase.table, testCase.gid), testCase.expected);
        // contains compares whole messages, so the text must match exactly. Further messages are
        // tolerated here; only a case with an empty list demands silence.
        for (const QString& warning : testCase.warnings) {
            EXPECT_TRUE(WarningCatcher::messages().contains(warning))
                << WarningCatcher::messages().join('|').toStdString();
        }
        if (testCase.warnings.isEmpty()) {
            EXPECT_TRUE(WarningCatcher::messages().isEmpty())
                << WarningCatcher::messages().join('|').toStdString();
        }
    }
}

// Every cut of a table, and every byte of it set to 0xFF, reads without reaching past its end
// (the sanitizers of the fuzzing target watch the same code) and maps to a glyph of its own.
TEST(VerticalGsubTableTest, BrokenTablesKeepToTheirBytes) {
    const WarningCatcher catcher;
    Table table = vertTable();
    // Glyph 205 is covered by the second subtable at index 5, so the reader has to get past the
    // first one before it finds 1005.
    table.lookups = {{listSubtable({100}, {512}), rangeSubtable({{200, 210}}, sequence(1000, 11))}};
    const QByteArray bytes = gsubtest::gsubBytes(table);
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
        const QByteArray cut = bytes.left(size);
        const int result = pdf_vertical_glyph_from_gsub(
            reinterpret_cast<const unsigned char*>(cut.constData()), cut.size(), 205);
        // A shortened table must leave 205 as it is; 1005 is accepted at the full length only.
        EXPECT_TRUE(result == 205 || (size == bytes.size() && result == 1005)) << size;
    }
    // The result is not compared, since a changed byte may well name another glyph. What counts is
    // that the call returns.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray changed = bytes;
        changed[at] = char(0xFF);
        pdf_vertical_glyph_from_gsub(reinterpret_cast<const unsigned char*>(changed.constData()),
                                     changed.size(), 205);
    }
    // No table at all is valid input too and leaves the glyph unchanged.
    EXPECT_EQ(pdf_vertical_glyph_from_gsub(nullptr, 0, 7), 7);
}

// DejaVu Sans with its GSUB table replaced by `gsub`, or left out when `gsub` is empty.
QByteArray dejaVuWithGsub(const QByteArray& gsub) {
    constexpr hb_tag_t kGsub = HB_TAG('G', 'S', 'U', 'B');
    std::vector<std::pair<hb_tag_t, QByteArray>> added;
    if (!gsub.isEmpty()) {
        added.emplace_back(kGsub, gsub);
    }
    return fonttest::rebuiltFont(
        fonttest::kDejaVuSans,
        [](hb_tag_t tag, QByteArray data) {
            // The font's own GSUB is dropped in every case, so the added one cannot end up beside
            // it under the same tag.
            return tag == kGsub ? std::nullopt : std::optional<QByteArray>(data);
        },
        added);
}

// Sets up a chain in which drawing goes into device_, the device under test, and what it passes on
// lands in recording_ by way of recorder_. The fixture owns the context, both devices and every
// font listed in fonts_.
class VerticalGlyphDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without lock functions this context may serve one thread only; the threaded test below
        // uses the shared context instead.
        ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        ASSERT_NE(ctx_, nullptr);
        recorder_ = pdftest::newRecordingDevice(ctx_, recording_);
        device_ = vertical_glyph_device_new(ctx_, recorder_);
    }

    void TearDown() override {
        // Comes before the fonts and the context are released, since a record made while drawing
        // holds a reference to its font.
        pdf_drop_vertical_gsub(ctx_, nullptr);
        // The outer device goes first, because it still forwards to the recorder while it is being
        // closed.
        fz_close_device(ctx_, device_);
        fz_drop_device(ctx_, device_);
        fz_close_device(ctx_, recorder_);
        fz_drop_device(ctx_, recorder_);
        for (fz_font* font : fonts_) {
            fz_drop_font(ctx_, font);
        }
        fz_drop_context(ctx_);
    }

    // The bytes are copied, so a temporary will do as data. The font keeps its own reference to
    // the buffer, and the fixture drops the font in TearDown, so tests must not drop it
    // themselves.
    fz_font* fontFromBytes(const QByteArray& data, int index = 0) {
        fz_buffer* buffer = fz_new_buffer_from_copied_data(
            ctx_, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        fz_font* font = fz_new_font_from_buffer(ctx_, nullptr, buffer, index, 0);
        fz_drop_buffer(ctx_, buffer);
        fonts_.push_back(font);
        return font;
    }

    fz_font* fontWithGsub(const Table& table) {
        return fontFromBytes(dejaVuWithGsub(gsubtest::gsubBytes(table)));
    }

    // Fills the glyphs as one span of the writing mode through the device under test; the
    // glyph ids that reached the recorder.
    std::vector<int> draw(fz_font* font, const std::vector<int>& glyphs, int wmode) {
        // Only the glyph ids are cleared. Calls and writing modes pile up over several draws, so a
        // test that checks them has to do so before drawing again.
        recording_.glyphs.clear();
        fz_text* text = fz_new_text(ctx_);
        float y = 0;
        for (int glyph : glyphs) {
            // The glyph id alone picks the shape. The character 0x3001 is the same for all glyphs
            // and merely fills the argument. Equal font and writing mode keep the glyphs in one
            // span.
            fz_show_glyph(ctx_, text, font, fz_make_matrix(12, 0, 0, 12, 10, y), glyph, 0x3001,
                          wmode, 0, FZ_BIDI_NEUTRAL, FZ_LANG_UNSET);
            y += 12;
        }
        const float black[3] = {0, 0, 0};
        fz_fill_text(ctx_, device_, text, fz_identity, fz_device_rgb(ctx_), black, 1,
                     fz_default_color_params);
        fz_drop_text(ctx_, text);
        return recording_.glyphs;
    }

    fz_context* ctx_ = nullptr;
    pdftest::Recording recording_;
    fz_device* recorder_ = nullptr;
    fz_device* device_ = nullptr;
    std::vector<fz_font*> fonts_;
};

TEST_F(VerticalGlyphDeviceTest, VerticalSpansDrawTheirSubstitutes) {
    Table table = vertTable();
    // 'vrt2' names lookup 1 alone, and 'vert' names the delta lookup. Glyph 10 is expected to stay
    // 10 rather than become 9, so 'vrt2' replaces 'vert' and does not add to it.
    table.features = {{"vert", {0}}, {"vrt2", {1}}};
    table.lookups = {
        {deltaSubtable({10}, 0xFFFF)},
        {listSubtable({100}, {512}), rangeSubtable({{200, 210}, {300, 310}}, sequence(1000, 22))}};
    fz_font* font = fontWithGsub(table);
    const WarningCatcher catcher;
    // Glyph 205 has index 5 and gives 1005; 305 has index 11 + 5 = 16 and gives 1016. Glyph 101 is
    // not covered.
    EXPECT_EQ(draw(font, {100, 101, 10, 205, 305}, 1),
              (std::vector<int>{512, 101, 10, 1005, 1016}));
    // Substitution must change the ids without touching the writing mode. This stands before the
    // second draw, which would append two more modes.
    EXPECT_EQ(recording_.writingModes, (std::vector<int>{1, 1, 1, 1, 1}));
    // The table has been read by now, yet horizontal text in the same font keeps its glyphs.
    EXPECT_EQ(draw(font, {100, 205}, 0), (std::vector<int>{100, 205}));
    EXPECT_TRUE(WarningCatcher::messages().isEmpty())
        << WarningCatcher::messages().join('|').toStdString();
}

// The table is read on the first vertical glyph only, once, and again after its record is
// dropped; the record holds the font meanwhile.
TEST_F(VerticalGlyphDeviceTest, HorizontalFontsNeverReadTheTable) {
    // A table with no usable feature logs one warning each time it is read, which lets the test
    // count the reads.
    Table hani = vertTable();
    hani.script = "hani";
    fz_font* font = fontWithGsub(hani);
    const QString noFeature = QStringLiteral("DejaVu Sans has no vrt2/vert feature.");
    const WarningCatcher catcher;
    EXPECT_EQ(draw(font, {100}, 0), std::vector<int>{100});
    EXPECT_TRUE(WarningCatcher::messages().isEmpty());
    // One reference is the fixture's own, so no record has been made yet.
    EXPECT_EQ(font->refs, 1);
    EXPECT_EQ(draw(font, {100}, 1), std::vector<int>{100});
    EXPECT_EQ(draw(font, {100}, 1), std::vector<int>{100});
    // Two vertical draws leave a single warning: the failed search is remembered as well.
    EXPECT_EQ(WarningCatcher::messages(), QStringList{noFeature});
    EXPECT_EQ(font->refs, 2);
    pdf_drop_vertical_gsub(ctx_, font);
    EXPECT_EQ(font->refs, 1);
    // Dropping a record that is already gone must do nothing; a second release would take the
    // fixture's own reference.
    pdf_drop_vertical_gsub(ctx_, font);
    EXPECT_EQ(draw(font, {100}, 1), std::vector<int>{100});
    EXPECT_EQ(WarningCatcher::messages(), (QStringList{noFeature, noFeature}));
}

TEST_F(VerticalGlyphDeviceTest, FontWithoutGsubDrawsItsGlyphs) {
    fz_font* font = fontFromBytes(dejaVuWithGsub(QByteArray()));
    const WarningCatcher catcher;
    // Glyph 512 is an ordinary glyph here, not a substitute. Two vertical glyphs are expected to
    // log the missing table once.
    EXPECT_EQ(draw(font, {100, 512}, 1), (std::vector<int>{100, 512}));
    EXPECT_EQ(WarningCatcher::messages(),
              QStringList{QStringLiteral("DejaVu Sans has no GSUB table.")});
}

// A table FreeType's validator turns down (its ranges' StartCoverageIndex fields, which the
// substitution never reads, are wrong) is still read.
TEST_F(VerticalGlyphDeviceTest, TableTheValidatorRejectsIsRead) {
    Table table = vertTable();
    table.lookups = {{rangeSubtable({{200, 210}, {300, 310}}, sequence(1000, 22))}};
    // With the start indexes zeroed, a reader that trusted them would give 305 the index 5 and so
    // 1005. Counting the range lengths gives 11 + 5 = 16 and the expected 1016.
    table.lookups[0][0].zeroStartIndexes = true;
    fz_font* font = fontWithGsub(table);
    const WarningCatcher catcher;
    EXPECT_EQ(draw(font, {305}, 1), std::vector<int>{1016});
    EXPECT_TRUE(WarningCatcher::messages().isEmpty())
        << WarningCatcher::messages().join('|').toStdString();
}

// Sends one call of each kind through the device, with every clip, group, mask and tile closed in
// turn as MuPDF demands. Only the names are compared, so glyph ids in the stroked, clipped and
// ignored text are not covered here.
TEST_F(VerticalGlyphDeviceTest, OtherCallsPassThrough) {
    fz_font* font = fontWithGsub(vertTable());
    const float black[3] = {0, 0, 0};
    fz_path* path = fz_new_path(ctx_);
    fz_moveto(ctx_, path, 0, 0);
    fz_lineto(ctx_, path, 10, 10);
    fz_closepath(ctx_, path);
    fz_stroke_state* stroke = fz_new_stroke_state(ctx_);
    fz_text* text = fz_new_text(ctx_);
    fz_show_glyph(ctx_, text, font, fz_scale(12, 12), 100, 0x3001, 1, 0, FZ_BIDI_NEUTRAL,
                  FZ_LANG_UNSET);
    fz_pixmap* pixels = fz_new_pixmap(ctx_, fz_device_rgb(ctx_), 2, 2, nullptr, 0);
    fz_clear_pixmap(ctx_, pixels);
    fz_image* image = fz_new_image_from_pixmap(ctx_, pixels, nullptr);
    const fz_rect area = fz_make_rect(0, 0, 10, 10);

    fz_fill_path(ctx_, device_, path, 0, fz_identity, fz_device_rgb(ctx_), black, 1,
                 fz_default_color_params);
    fz_stroke_path(ctx_, device_, path, stroke, fz_identity, fz_device_rgb(ctx_), black, 1,
                   fz_default_color_params);
    fz_clip_path(ctx_, device_, path, 0, fz_identity, area);
    fz_begin_group(ctx_, device_, area, nullptr, 0, 0, 0, 1);
    fz_fill_image(ctx_, device_, image, fz_identity, 1, fz_default_color_params);
    fz_end_group(ctx_, device_);
    fz_pop_clip(ctx_, device_);
    fz_begin_mask(ctx_, device_, area, 0, nullptr, nullptr, fz_default_color_params);
    // Ending a mask leaves it in force as a clip, which is why a pop_clip follows.
    fz_end_mask(ctx_, device_);
    fz_pop_clip(ctx_, device_);
    fz_begin_tile(ctx_, device_, area, area, 10, 10, fz_identity);
    fz_end_tile(ctx_, device_);
    fz_clip_text(ctx_, device_, text, fz_identity, area);
    fz_pop_clip(ctx_, device_);
    fz_stroke_text(ctx_, device_, text, stroke, fz_identity, fz_device_rgb(ctx_), black, 1,
                   fz_default_color_params);
    fz_ignore_text(ctx_, device_, text, fz_identity);

    // The whole list is compared, so a lost, doubled or reordered call fails the test.
    EXPECT_EQ(recording_.calls,
              (std::vector<std::string>{"fill_path", "stroke_path", "clip_path", "begin_group",
                                        "fill_image", "end_group", "pop_clip", "begin_mask",
                                        "end_mask", "pop_clip", "begin_tile", "end_tile",
                                        "clip_text", "pop_clip", "stroke_text", "ignore_text"}));
    fz_drop_image(ctx_, image);
    fz_drop_pixmap(ctx_, pixels);
    fz_drop_text(ctx_, text);
    fz_drop_stroke_state(ctx_, stroke);
    fz_drop_path(ctx_, path);
}

// Threads drawing with one font share its record while another drops it again and again: every
// glyph is substituted, and once the last record is gone the font is held by its owner alone.
TEST(VerticalGlyphThreadsTest, ThreadsShareTheRecords) {
    fz_context* base = pdf::sharedContext();
    ASSERT_NE(base, nullptr);
    // An fz_context must not be used by two threads at once, so each thread below asks for its
    // own. The font is the object they share.
    fz_context* ctx = pdf::threadContext(base);
    const QByteArray data = dejaVuWithGsub(gsubtest::gsubBytes(vertTable()));
    fz_buffer* buffer = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    fz_font* font = fz_new_font_from_buffer(ctx, nullptr, buffer, 0, 0);
    fz_drop_buffer(ctx, buffer);

    constexpr int kThreads = 6;
    constexpr int kGlyphs = 200;
    std::atomic<int> substituted{0};
    // Counts the six drawing threads and the one that drops. None starts its loop before all have
    // arrived, which makes the lookups and the drops overlap.
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            fz_context* own = pdf::threadContext(base);
            start.arrive_and_wait();
            for (int i = 0; i < kGlyphs; ++i) {
                // Whether the record was there or had just been dropped, the answer must be 512.
                // Hits are only counted here and checked after the join.
                substituted += pdf_vertical_glyph(own, font, 100) == 512 ? 1 : 0;
            }
        });
    }
    threads.emplace_back([&] {
        fz_context* own = pdf::threadContext(base);
        start.arrive_and_wait();
        for (int i = 0; i < kGlyphs; ++i) {
            pdf_drop_vertical_gsub(own, font);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 6 threads with 200 lookups each make 1200 hits; a single lookup that missed the table would
    // lower the sum.
    EXPECT_EQ(substituted.load(), kThreads * kGlyphs);
    // A lookup after the last drop may have left a record holding the font, so it is removed
    // before the references are counted. With all threads joined, refs can be read directly.
    pdf_drop_vertical_gsub(ctx, font);
    EXPECT_EQ(font->refs, 1);
    fz_drop_font(ctx, font);
}

// The glyphs HarfBuzz gives the text in vertical writing with 'vert' on, and the horizontal
// ones the font's character map gives.
struct ShapedGlyphs {
    // Serves as the input of the drawing tests, while the vertical list is what they expect to
    // come out.
    std::vector<int> horizontal;
    std::vector<int> vertical;
};

ShapedGlyphs shapeWithHarfBuzz(const QString& path, int index, const QString& text) {
    hb_blob_t* blob = hb_blob_create_from_file(path.toUtf8().constData());
    hb_face_t* face = hb_face_create(blob, unsigned(index));
    hb_font_t* font = hb_font_create(face);
    ShapedGlyphs shaped;
    const QByteArray utf8 = text.toUtf8();
    for (const bool vertical : {false, true}) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, utf8.constData(), int(utf8.size()), 0, -1);
        hb_buffer_set_direction(buffer, vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        // The text is punctuation shared by several scripts, so Japanese has to be named outright.
        // It matches the 'kana' script and JAN language that the substitution looks for.
        hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        // The range 0 to ~0u covers the whole buffer. The value 0 switches the feature off for the
        // horizontal pass.
        hb_feature_t vert{HB_TAG('v', 'e', 'r', 't'), vertical ? 1u : 0u, 0, ~0u};
        hb_shape(font, buffer, &vert, 1);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        // After shaping, codepoint holds a glyph id and no longer a character. The array belongs
        // to the buffer, so the ids are copied out before it is destroyed.
        for (unsigned i = 0; i < count; ++i) {
            (vertical ? shaped.vertical : shaped.horizontal).push_back(int(infos[i].codepoint));
        }
        hb_buffer_destroy(buffer);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return shaped;
}

TEST_F(VerticalGlyphDeviceTest, NotoSansCjkDrawsHarfBuzzVerticalForms) {
    const QString text = QStringLiteral("、（");
    const ShapedGlyphs shaped = shapeWithHarfBuzz(fonttest::kNotoSansCjkRegular, 0, text);
    ASSERT_EQ(shaped.horizontal.size(), 2u);
    // If the lists were equal, the drawing check below would pass without any substitution.
    ASSERT_NE(shaped.horizontal, shaped.vertical);
    // Face 0 is also the one given to HarfBuzz, so glyph ids from both sides can be compared.
    fz_font* font = fz_new_font_from_file(ctx_, nullptr,
                                          fonttest::kNotoSansCjkRegular.toUtf8().constData(), 0, 0);
    fonts_.push_back(font);
    EXPECT_EQ(draw(font, shaped.horizontal, 1), shaped.vertical);
    EXPECT_EQ(draw(font, shaped.horizontal, 0), shaped.horizontal);
}

// A page of vertical text in Noto Sans CJK (embedded, glyph ids as CIDs through Identity-V)
// draws through the document's renderer the glyphs HarfBuzz gives in vertical writing.
TEST(VerticalGlyphPdfTest, NotoSansCjkPageDrawsHarfBuzzVerticalForms) {
    const ShapedGlyphs shaped =
        shapeWithHarfBuzz(fonttest::kNotoSansCjkRegular, 0, QStringLiteral("、（"));
    QFile file(fonttest::kNotoSansCjkRegular);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    pdftest::Font noto = pdftest::Font::type0("NotoSansCJKjp-Regular", "Identity", true);
    noto.fontFile = file.readAll();
    pdftest::Document pdf;
    const int font = pdf.addFont(noto);
    // The CIDs are the horizontal glyph ids, so vertical forms can appear in the recording only if
    // rendering puts them there.
    std::vector<uint16_t> cids(shaped.horizontal.begin(), shaped.horizontal.end());
    pdftest::Page page;
    page.texts.emplace_back(font, pdftest::cidCodes(cids), 300, 700, 24);
    pdf.pages.push_back(page);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vertical.pdf"));
    ASSERT_TRUE(pdf.write(path));

    document* handle = pdfdoc_open(pdf::sharedContext(), path.toUtf8().constData());
    ASSERT_NE(handle, nullptr);
    fz_context* ctx = pdf::threadContext(pdf::sharedContext());
    pdftest::Recording recording;
    fz_device* recorder = pdftest::newRecordingDevice(ctx, recording);
    // The recorder is passed in directly, with no vertical-glyph device around it. The
    // substitution checked below therefore has to happen inside the renderer.
    pdfdoc_render_page(handle, 0, recorder, fz_identity, nullptr);
    fz_close_device(ctx, recorder);
    fz_drop_device(ctx, recorder);
    pdfdoc_close(handle);

    // The recording holds plain numbers, so it stays usable after the device and the document are
    // gone.
    EXPECT_EQ(recording.glyphs, shaped.vertical);
    EXPECT_EQ(recording.writingModes, (std::vector<int>{1, 1}));
}

} // namespace

} // namespace verticalglyphtest
