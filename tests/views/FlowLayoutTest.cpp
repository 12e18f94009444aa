/*
 * Lays out sections of items in a CollectionView and compares frames and content sizes with values
 * worked out by hand. Metrics serves as both data source and delegate; where it has no entry it
 * answers nullopt, and the layout's own property applies. A test builds a Fixture, fills its
 * metrics, calls reloadData() and reads positions through frameOf(), which runs the layout first.
 * Tests that set no spacing count on 10 points between items and between lines.
 */
#include "platform/views/FlowLayout.h"

#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace flowlayouttest {

namespace {

using platform::CollectionView;
using platform::CollectionViewLayout;
using platform::EdgeInsets;
using platform::FlowLayout;
using platform::IndexPath;
using platform::LayoutAttributes;

// Counts per section; per-item sizes and per-section metrics when a test sets them.
class Metrics : public platform::CollectionViewDataSource, public platform::FlowLayoutDelegate {
public:
    // Starts with one empty section, so the view can be connected before a test fills in its
    // counts.
    std::vector<int> counts{0};
    std::map<IndexPath, QSizeF> sizes;
    std::map<int, EdgeInsets> insets;
    std::map<int, qreal> lineSpacings;
    std::map<int, QSizeF> headers;

    int numberOfSections(CollectionView*) override { return int(counts.size()); }
    // The index is not checked, so a section must be below the number that numberOfSections()
    // reports.
    int numberOfItems(CollectionView*, int section) override { return counts[section]; }
    platform::CollectionViewCell* cellForItem(CollectionView*, const IndexPath&) override {
        return new platform::CollectionViewCell();
    }
    std::optional<QSizeF> sizeForItem(CollectionView*, CollectionViewLayout*,
                                      const IndexPath& path) override {
        // No entry means nullopt, not a zero size, so the layout falls back to its own item size.
        // The other delegate methods below work the same way.
        const auto it = sizes.find(path);
        return it != sizes.end() ? std::optional<QSizeF>(it->second) : std::nullopt;
    }
    std::optional<EdgeInsets> insetForSection(CollectionView*, CollectionViewLayout*,
                                              int section) override {
        const auto it = insets.find(section);
        return it != insets.end() ? std::optional<EdgeInsets>(it->second) : std::nullopt;
    }
    std::optional<qreal> minimumLineSpacingForSection(CollectionView*, CollectionViewLayout*,
                                                      int section) override {
        const auto it = lineSpacings.find(section);
        return it != lineSpacings.end() ? std::optional<qreal>(it->second) : std::nullopt;
    }
    std::optional<QSizeF> referenceSizeForHeader(CollectionView*, CollectionViewLayout*,
                                                 int section) override {
        const auto it = headers.find(section);
        return it != headers.end() ? std::optional<QSizeF>(it->second) : std::nullopt;
    }
};

// A 320 x 480 collection over `metrics` with a flow layout the test sets up.
struct Fixture {
    // The setup function runs before the view receives the layout, so its properties are in place
    // for the first layout. An empty function is skipped.
    explicit Fixture(const std::function<void(FlowLayout&)>& setUp = {}) {
        layout = new FlowLayout();
        if (setUp) {
            setUp(*layout);
        }
        view = std::make_unique<CollectionView>(QRectF(0, 0, 320, 480), layout);
        view->setDelegate(&metrics);
        view->setDataSource(&metrics);
    }
    // Detaches the view from metrics before the members are destroyed. They go in reverse order of
    // declaration, so the view is destroyed while metrics still exists.
    ~Fixture() {
        view->setDataSource(nullptr);
        view->setDelegate(nullptr);
    }
    QRectF frameOf(int item, int section = 0) {
        // Brings the layout up to date after a reload or resize; otherwise the frame could come
        // from an earlier state. The result is dereferenced unchecked, so the item must exist.
        view->layoutElements();
        return layout->layoutAttributesForItem(IndexPath(section, item))->frame();
    }

    Metrics metrics;
    FlowLayout* layout = nullptr;
    std::unique_ptr<CollectionView> view;
};

} // namespace

TEST(FlowLayout, FillsLinesAndSpreadsTheirSpareRoom) {
    struct Case {
        const char* name;
        QSizeF item;
        int count;
        std::vector<QPointF> origins;
        QSizeF content;
    };
    // Three items of 90 take 270 of 320 points; the spare 50 is split over two gaps of 25, so the
    // columns start at 0, 115 and 230. Two items of 200 would need 410 with the gap, so each gets
    // its own line and the first is centred at (320 - 200) / 2 = 60. An item of 400 starts at 0
    // and does not widen the content.
    const Case cases[] = {
        {"exact fit", {100, 100}, 4, {{0, 0}, {110, 0}, {220, 0}, {0, 110}}, {320, 210}},
        {"spare room between items",
         {90, 50},
         5,
         {{0, 0}, {115, 0}, {230, 0}, {0, 60}, {115, 60}},
         {320, 110}},
        {"one per line when two do not fit, the full one centred",
         {200, 40},
         2,
         {{60, 0}, {0, 50}},
         {320, 90}},
        {"wider than the view still gets a line", {400, 40}, 2, {{0, 0}, {0, 50}}, {320, 90}},
    };
    for (const auto& c : cases) {
        Fixture f([&c](FlowLayout& l) { l.setItemSize(c.item); });
        f.metrics.counts = {c.count};
        f.view->reloadData();
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(f.frameOf(i).topLeft(), c.origins[i]) << c.name << " item " << i;
            EXPECT_EQ(f.frameOf(i).size(), c.item) << c.name;
        }
        // The layout's answer and the size the view took from it must agree.
        EXPECT_EQ(f.layout->collectionViewContentSize(), c.content) << c.name;
        EXPECT_EQ(f.view->contentSize(), c.content) << c.name;
    }
}

TEST(FlowLayout, InsetsHeadersFootersAndSectionsFollowEachOther) {
    Fixture f([](FlowLayout& l) {
        l.setItemSize(QSizeF(100, 50));
        l.setMinimumInteritemSpacing(0);
        l.setMinimumLineSpacing(5);
        // The insets are in the order top, left, bottom, right. Left and right leave 320 - 20 =
        // 300 points, which three items of 100 fill exactly with no spacing.
        l.setSectionInset(EdgeInsets(10, 10, 20, 10));
        // Only the height counts when scrolling vertically: the header and the footer still come
        // out 320 wide.
        l.setHeaderReferenceSize(QSizeF(0, 30));
        l.setFooterReferenceSize(QSizeF(0, 15));
    });
    f.metrics.counts = {4, 1};
    f.view->reloadData();
    // Three fit in 300 points: spread over the row.
    EXPECT_EQ(f.frameOf(0), QRectF(10, 40, 100, 50));
    EXPECT_EQ(f.frameOf(2), QRectF(210, 40, 100, 50));
    // The second line starts at 30 for the header, 10 for the inset, 50 for the first line and 5
    // for line spacing, which makes 95.
    EXPECT_EQ(f.frameOf(3), QRectF(10, 95, 100, 50));
    const auto header = f.layout->layoutAttributesForSupplementaryView(
        QString::fromLatin1(FlowLayout::kElementKindSectionHeader), IndexPath(0, 0));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->frame(), QRectF(0, 0, 320, 30));
    EXPECT_EQ(header->zIndex(), 10);
    const auto footer = f.layout->layoutAttributesForSupplementaryView(
        QString::fromLatin1(FlowLayout::kElementKindSectionFooter), IndexPath(0, 0));
    ASSERT_TRUE(footer.has_value());
    // The second line ends at 145 and the bottom inset adds 20, so the footer starts at 165 and
    // the section ends at 180. The next section counts on from there.
    EXPECT_EQ(footer->frame(), QRectF(0, 165, 320, 15));
    EXPECT_EQ(f.layout->sectionFrame(0), QRectF(0, 0, 320, 180));
    EXPECT_EQ(f.frameOf(0, 1), QRectF(10, 180 + 30 + 10, 100, 50));
    EXPECT_EQ(f.layout->collectionViewContentSize(), QSizeF(320, 180 + 30 + 10 + 50 + 20 + 15));
}

TEST(FlowLayout, TheDelegateAnswersPerItemAndPerSection) {
    Fixture f([](FlowLayout& l) {
        l.setItemSize(QSizeF(100, 40));
        l.setMinimumInteritemSpacing(10);
    });
    f.metrics.counts = {3, 2};
    f.metrics.sizes[IndexPath(0, 1)] = QSizeF(100, 80); // a taller item centres the others
    // Section 1 keeps 280 points, enough for two items of 100 with a gap but not for three.
    f.metrics.insets[1] = EdgeInsets(0, 20, 0, 20);
    f.metrics.lineSpacings[1] = 0;
    f.metrics.headers[1] = QSizeF(0, 25);
    f.view->reloadData();
    // The line is as high as its tallest item, 80, so an item of 40 sits (80 - 40) / 2 = 20 lower.
    EXPECT_EQ(f.frameOf(0), QRectF(0, 20, 100, 40));
    EXPECT_EQ(f.frameOf(1), QRectF(110, 0, 100, 80));
    EXPECT_EQ(f.frameOf(0, 1), QRectF(20, 80 + 25, 100, 40));
    // A full line would spread the spare 80 points between the two items. This is the section's
    // last line, so the second starts at 20 + 100 + 10 = 130.
    EXPECT_EQ(f.frameOf(1, 1), QRectF(130, 80 + 25, 100, 40)) << "last line keeps min spacing";
}

TEST(FlowLayout, AnItemAloneInItsLineIsCentred) {
    struct Case {
        const char* name;
        std::vector<QSizeF> sizes;
        EdgeInsets inset;
        std::vector<QPointF> origins;
    };
    // Centring applies to a lone item with another line after it: 304 wide starts at (320 - 304) /
    // 2 = 8. Insets of 20 and 60 leave 240 points, so an item of 100 starts at 20 + 70 = 90. The
    // 250-wide item after it is in the last line and stays at the leading inset.
    const Case cases[] = {
        {"a narrower title above full-width rows",
         {{304, 46}, {320, 100}, {320, 100}},
         {},
         {{8, 0}, {0, 56}, {0, 166}}},
        {"centred between the section's insets",
         {{100, 40}, {250, 40}},
         EdgeInsets(0, 20, 0, 60),
         {{90, 0}, {20, 50}}},
        {"a last line after a full one keeps the first column",
         {{100, 40}, {100, 40}, {100, 40}, {100, 40}},
         {},
         {{0, 0}, {110, 0}, {220, 0}, {0, 50}}},
        {"the section's only line starts at the leading inset", {{100, 40}}, {}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.metrics.counts = {int(c.sizes.size())};
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            f.metrics.sizes[IndexPath(0, int(i))] = c.sizes[i];
        }
        // Set even when the case gives no insets, so the delegate answers zero instead of nullopt.
        f.metrics.insets[0] = c.inset;
        f.view->reloadData();
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(f.frameOf(int(i)).topLeft(), c.origins[i]) << "item " << i;
        }
    }
}

TEST(FlowLayout, TheLastLineKeepsTheColumnsOfTheLinesAbove) {
    Fixture f([](FlowLayout& l) { l.setItemSize(QSizeF(90, 50)); });
    f.metrics.counts = {5};
    f.view->reloadData();
    // Item 4 is second in the last line and must sit under item 1 at 115, the spread column, not
    // at the 100 that minimum spacing would give.
    EXPECT_EQ(f.frameOf(4).left(), f.frameOf(1).left());
}

TEST(FlowLayout, HorizontalScrollingFillsColumns) {
    Fixture f([](FlowLayout& l) {
        l.setScrollDirection(FlowLayout::ScrollDirection::Horizontal);
        l.setItemSize(QSizeF(100, 150));
        l.setHeaderReferenceSize(QSizeF(40, 999)); // only the width counts
    });
    f.metrics.counts = {5};
    f.view->reloadData();
    // 480 high: three of 150 with spread spacing of 15.
    EXPECT_EQ(f.frameOf(0), QRectF(40, 0, 100, 150));
    EXPECT_EQ(f.frameOf(1), QRectF(40, 165, 100, 150));
    // The second column starts after the 40-wide header, one item of 100 and a line spacing of 10,
    // at 150, and ends at the content width of 250.
    EXPECT_EQ(f.frameOf(3), QRectF(150, 0, 100, 150));
    EXPECT_EQ(f.layout->collectionViewContentSize(), QSizeF(250, 480));
}

TEST(FlowLayout, AnswersOnlyTheElementsInARectangle) {
    Fixture f([](FlowLayout& l) {
        l.setItemSize(QSizeF(100, 100));
        l.setHeaderReferenceSize(QSizeF(0, 20));
    });
    f.metrics.counts = {300};
    f.view->reloadData();
    const auto attributes = f.layout->layoutAttributesForElementsInRect(QRectF(0, 1000, 320, 200));
    std::vector<int> items;
    for (const auto& a : attributes) {
        ASSERT_EQ(a.category(), LayoutAttributes::Category::Cell);
        items.push_back(a.indexPath().item());
    }
    // Lines start at 20 + 110 n: lines 8 (900..1000) just miss, 9 and 10 meet it.
    EXPECT_EQ(items, (std::vector<int>{27, 28, 29, 30, 31, 32}));
    // The first items start at 20, below the 10 points asked for.
    EXPECT_EQ(f.layout->layoutAttributesForElementsInRect(QRectF(0, 0, 320, 10)).size(), 1u)
        << "the header only";
}

TEST(FlowLayout, ASizeChangeAcrossTheScrollDirectionInvalidates) {
    Fixture f([](FlowLayout& l) { l.setItemSize(QSizeF(100, 100)); });
    f.metrics.counts = {6};
    f.view->reloadData();
    // Scrolling moves the origin but keeps the size, so the computed lines remain valid. A new
    // width changes how many items fit and needs a fresh layout.
    EXPECT_FALSE(f.layout->shouldInvalidateLayoutForBoundsChange(QRectF(0, 500, 320, 480)));
    EXPECT_TRUE(f.layout->shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 480, 320)));
    f.view->setFrame(QRectF(0, 0, 480, 320));
    // Four items need 4 * 100 + 3 * 10 = 430 of the new 480 points. At 320 wide only three fitted,
    // and item 3 began the second line.
    EXPECT_EQ(f.frameOf(3).top(), 0) << "four fit across now";
}

} // namespace flowlayouttest
