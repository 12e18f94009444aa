#include "epub/layout/KXTableColumnMeasures.h"

#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kxtablecolumnmeasurestest {

TEST(KXTableColumnMeasures, WidthsShareTheFrameByWhatTheColumnsAsk) {
    struct Case {
        const char* what;
        std::vector<double> minimum;
        std::vector<double> maximum;
        double width;
        std::vector<double> expected;
    };
    // With an inset of 0: all lines fit (stretched by their size), only the words fit (the
    // room above the words shared by what each still asks), not even the words fit (scaled).
    const Case cases[] = {
        {"lines fit", {10, 10}, {20, 60}, 160, {40, 120}},
        {"words fit", {10, 20}, {30, 120}, 90, {10 + 20 * 0.5, 20 + 100 * 0.5}},
        {"words too wide", {60, 140}, {60, 140}, 100, {30, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KXTableColumnMeasures measures(c.minimum, c.maximum);
        const std::vector<double> widths = measures.widths(int(c.expected.size()), c.width, 0);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.expected[i], 1e-9) << i;
        }
        EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), c.width, 1e-9);
    }
    const KXTableColumnMeasures two({10, 10}, {20, 20});
    EXPECT_TRUE(two.widths(3, 100, 0).empty()) << "a column nobody measured";
    EXPECT_TRUE(two.widths(2, 0, 0).empty());
    const std::vector<double> inset = two.widths(2, 100, 5);
    EXPECT_NEAR(inset[0], 50, 1e-9) << "the inset counts in each column";
}

namespace {

platform::Font sans() {
    const auto font = platform::Font::withName(QStringLiteral("DejaVuSans"), 10);
    return font.value_or(platform::Font());
}

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

} // namespace

// A column of ideographs may break after any character, so its least width is one
// character; the room above the words still goes to it by what its lines ask, so it is not
// left one character wide beside a column of long Latin words.
TEST(KXTableColumnMeasures, IdeographColumnsShareTheRoomByTheirLines) {
    const platform::Font font = sans();
    ASSERT_GT(font.pointSize(), 0);
    KXTableColumnMeasures measures;
    measures.addCell(0, QStringLiteral("EXCLAMATION MARK"), &font);
    measures.addCell(1, QStringLiteral("プロポーショナルプロポーショナル"), &font);
    ASSERT_EQ(measures.minimum().size(), 2U);
    EXPECT_LT(measures.minimum()[1], 12) << "one ideograph";
    const double width = measures.minimum()[0] + measures.maximum()[1] / 2;
    const std::vector<double> widths = measures.widths(2, width, 0);
    ASSERT_EQ(widths.size(), 2U);
    EXPECT_GE(widths[0], measures.minimum()[0] - 1e-9) << "the Latin word stays whole";
    EXPECT_GT(widths[1], measures.maximum()[1] / 4) << "the ideographs get several per line";
    EXPECT_NEAR(sum(widths), width, 1e-9);
}

TEST(KXTableColumnMeasures, CellsSpanningColumnsAddToTheColumnsTheySpan) {
    const platform::Font font = sans();
    ASSERT_GT(font.pointSize(), 0);
    const QString wide = QStringLiteral("Extraordinarily");
    struct Case {
        const char* what;
        std::vector<QString> columns;
        int spanFrom;
        double width;
    };
    // The spanning word wider than the two columns it spans: they grow together to hold it,
    // whether they hold words of their own, are empty, or it spans into the last column.
    const Case cases[] = {
        {"over words", {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}, 0, 400},
        {"over the last columns",
         {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("")},
         1,
         400},
        {"the words' room only",
         {QStringLiteral("ab cd ef gh"), QStringLiteral("ij"), QStringLiteral("kl")},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KXTableColumnMeasures measures;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            if (!c.columns[i].isEmpty()) {
                measures.addCell(int(i), c.columns[i], &font);
            }
        }
        measures.addCell(c.spanFrom, 2, {{wide, &font}}, false, 0);
        measures.setColumnCount(3);
        KXTableColumnMeasures alone;
        alone.addCell(0, wide, &font);
        const double word = alone.minimum()[0];
        const double width = c.width > 0 ? c.width : word + 40;
        const std::vector<double> widths = measures.widths(3, width, 0);
        ASSERT_EQ(widths.size(), 3U);
        EXPECT_GE(widths[size_t(c.spanFrom)] + widths[size_t(c.spanFrom) + 1], word - 1e-9);
        EXPECT_NEAR(sum(widths), width, 1e-9);
    }
}

TEST(KXTableColumnMeasures, GivenWidthsHoldForTheirColumn) {
    const platform::Font font = sans();
    ASSERT_GT(font.pointSize(), 0);
    KXTableColumnMeasures measures;
    measures.addCell(0, QStringLiteral("one two three four five six seven"), &font);
    measures.addCell(1, QStringLiteral("a"), &font);
    measures.addCell(2, QStringLiteral("b"), &font);
    measures.addGivenWidth(1, 80, false);
    measures.addGivenWidth(1, 10, false);
    measures.addGivenWidth(2, 0.25, true);
    const std::vector<double> widths = measures.widths(3, 400, 0);
    ASSERT_EQ(widths.size(), 3U);
    EXPECT_NEAR(widths[1], 80, 1e-9) << "the first width given holds, though the text is short";
    EXPECT_NEAR(widths[2], 100, 1e-9) << "a share of the table's width";
    EXPECT_NEAR(widths[0], 220, 1e-9) << "the column without a width takes the rest";

    KXTableColumnMeasures narrow;
    narrow.addCell(0, QStringLiteral("Incomprehensibilities"), &font);
    narrow.addCell(1, QStringLiteral("x"), &font);
    narrow.addGivenWidth(0, 5, false);
    const std::vector<double> kept = narrow.widths(2, 400, 0);
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_GE(kept[0], narrow.minimum()[0] - 1e-9) << "a given width never splits a word";
}

// The widest word ends where a line may break: at spaces and after hyphens, but not inside a
// range of numbers.
TEST(KXTableColumnMeasures, WordsEndWhereALineMayBreak) {
    const platform::Font font = sans();
    ASSERT_GT(font.pointSize(), 0);
    const auto widest = [&font](const QString& text) {
        KXTableColumnMeasures measures;
        measures.addCell(0, text, &font);
        return measures.minimum().at(0);
    };
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"Re-Democratic", "Democratic"},
        {"two words", "words"},
        {"1801-1802", "1801-1802"},
        {"mm\nmm", "mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(widest(QString::fromUtf8(c.text)), widest(QString::fromUtf8(c.word)), 1e-9);
    }
}

} // namespace kxtablecolumnmeasurestest
