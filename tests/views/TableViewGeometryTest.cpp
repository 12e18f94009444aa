/*
 * Checks the arithmetic that stacks a table's header, sections, rows and footers from top to
 * bottom, with plain numbers and no views. One small sample layout serves the lookups by part,
 * point and stretch, and a long single section serves the large case. A span is a start and a
 * length, and stretches are half open, so a part that begins where a stretch ends is left out.
 */
#include "platform/views/TableViewGeometry.h"

#include <gtest/gtest.h>

namespace tableviewgeometrytest {

using platform::IndexPath;
using platform::TableViewGeometry;

namespace {

// Table header 10; section 0: header 20, rows 44 44, footer 5; section 1: no header, rows
// 30 0 30, footer 0; table footer 15.
TableViewGeometry sample() {
    TableViewGeometry geometry;
    geometry.rebuild(10, {{20, 5, {44, 44}}, {0, 0, {30, 0, 30}}}, 15);
    return geometry;
}

} // namespace

TEST(TableViewGeometry, StacksTheParts) {
    const TableViewGeometry g = sample();
    // 198 altogether: section 0 runs from 10 to 123 and section 1 from 123 to 183.
    EXPECT_EQ(g.contentHeight(), 10 + 20 + 88 + 5 + 60 + 15);
    EXPECT_EQ(g.tableHeader(), (TableViewGeometry::Span{0, 10}));
    EXPECT_EQ(g.header(0), (TableViewGeometry::Span{10, 20}));
    EXPECT_EQ(g.row({0, 1}), (TableViewGeometry::Span{74, 44}));
    EXPECT_EQ(g.footer(0), (TableViewGeometry::Span{118, 5}));
    EXPECT_EQ(g.section(1), (TableViewGeometry::Span{123, 60}));
    EXPECT_EQ(g.row({1, 2}), (TableViewGeometry::Span{153, 30}));
    EXPECT_EQ(g.tableFooter(), (TableViewGeometry::Span{183, 15}));
    // Section 1 has rows 0 to 2, so row 3 answers an empty span.
    EXPECT_EQ(g.row({1, 3}), TableViewGeometry::Span{});
    EXPECT_EQ(g.numberOfRows(1), 3);
    EXPECT_EQ(g.numberOfRows(7), 0);
}

TEST(TableViewGeometry, FindsTheRowAtAPoint) {
    const TableViewGeometry g = sample();
    const struct {
        qreal y;
        IndexPath row;
        int section;
    } cases[] = {
        {-1, {}, -1},     {5, {}, -1},                                      // table header
        {15, {}, 0},                                                        // section header
        {30, {0, 0}, 0},  {73.9, {0, 0}, 0}, {74, {0, 1}, 0}, {120, {}, 0}, // footer
        {123, {1, 0}, 1}, {153, {1, 2}, 1}, // the zero-height row never holds a point
        {183, {}, -1},    {500, {}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.rowAt(c.y), c.row) << c.y;
        EXPECT_EQ(g.sectionAt(c.y), c.section) << c.y;
    }
}

TEST(TableViewGeometry, ListsTheRowsOfAStretch) {
    const TableViewGeometry g = sample();
    EXPECT_EQ(g.rowsIn(0, 31), (std::vector<IndexPath>{{0, 0}}));
    // Row 0.0 ends at 74 and is left out; row 1.0 begins at 123, before 130.
    EXPECT_EQ(g.rowsIn(74, 130), (std::vector<IndexPath>{{0, 1}, {1, 0}}));
    EXPECT_EQ(g.rowsIn(0, 1000), (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}, {1, 2}}));
    EXPECT_TRUE(g.rowsIn(183, 300).empty());
    EXPECT_TRUE(g.rowsIn(50, 50).empty());
}

TEST(TableViewGeometry, ManyRowsAreFoundWithoutAWalk) {
    TableViewGeometry g;
    g.rebuild(0, {{0, 0, std::vector<qreal>(10000, 44)}}, 0);
    EXPECT_EQ(g.contentHeight(), 440000);
    EXPECT_EQ(g.rowAt(44 * 5000 + 1), IndexPath(0, 5000));
    // The stretch is 667 long, but the content ends after 440 of it, which leaves rows 9990 to
    // 9999.
    const auto rows = g.rowsIn(44 * 9990, 44 * 9990 + 667);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), IndexPath(0, 9990));
}

TEST(TableViewGeometry, ListsTheSectionsOfAStretch) {
    const TableViewGeometry g = sample();
    EXPECT_EQ(g.sectionsIn(0, 10), std::make_pair(0, 0)); // the table header only
    // The pair is the first section and one past the last; section 0 begins at 10, so an end of 11
    // takes it in.
    EXPECT_EQ(g.sectionsIn(0, 11), std::make_pair(0, 1));
    EXPECT_EQ(g.sectionsIn(120, 130), std::make_pair(0, 2));
    EXPECT_EQ(g.sectionsIn(123, 1000), std::make_pair(1, 2));
    EXPECT_EQ(g.sectionsIn(183, 1000), std::make_pair(2, 2)); // the table footer only
}

} // namespace tableviewgeometrytest
