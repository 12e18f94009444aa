/*
 * Drives a three-segment control inside a window and checks what it reports, how it divides its
 * width and how its selection survives edits. The fixture logs the selected index at each
 * ValueChanged, so a test taps through tapSegment or calls a setter and then compares that log
 * with the control's state. Taps travel through the injector and the window, while the layout
 * tests ask the control for its rectangles directly.
 */
#include "platform/views/SegmentedControl.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace segmentedcontroltest {

namespace {

using platform::Control;
using platform::EventInjector;
using platform::SegmentedControl;
using platform::Window;

class SegmentedControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        segments = new SegmentedControl(
            {QStringLiteral("书架"), QStringLiteral("书城"), QStringLiteral("发现")},
            QRectF(0, 100, 300, 28));
        window->addSubview(segments);
        segments->addAction(
            [this](Control*, platform::Event*) {
                // The index is read while the action runs, so in momentary mode it must still name
                // the tapped segment at that moment.
                changes.push_back(segments->selectedSegmentIndex());
            },
            Control::ValueChanged);
    }

    void tapSegment(int index) {
        EventInjector::advance(1000);
        EventInjector in(window.get());
        // The centre is in the control's coordinates and the injector needs the window's. With
        // equal widths, segment 1 has its centre at (150, 14), which becomes (150, 114) because
        // the control sits at y 100.
        in.tap(
            segments->convertPointToView(segments->rectForSegmentAtIndex(index).center(), nullptr));
    }

    std::unique_ptr<Window> window;
    SegmentedControl* segments = nullptr;
    std::vector<int> changes;
};

TEST_F(SegmentedControlTest, TappingSelectsAndReportsOnlyChanges) {
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    tapSegment(1);
    tapSegment(1);
    tapSegment(2);
    // The second tap on segment 1 finds it already selected and adds no entry.
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    segments->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes.size(), 2u); // setting sends nothing
}

TEST_F(SegmentedControlTest, MomentaryReportsEveryTap) {
    segments->setMomentary(true);
    tapSegment(0);
    tapSegment(0);
    EXPECT_EQ(changes, (std::vector<int>{0, 0}));
}

TEST_F(SegmentedControlTest, DisabledSegmentsIgnoreTaps) {
    segments->setEnabledForSegmentAtIndex(false, 2);
    tapSegment(2);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(segments->isEnabledForSegmentAtIndex(2));
}

TEST_F(SegmentedControlTest, WidthsShareTheBounds) {
    struct Case {
        const char* name;
        std::vector<qreal> fixed; // per segment, 0 for automatic
        bool apportion;
        std::vector<qreal> widths;
    };
    // Automatic segments split what the fixed ones leave: (300 - 60) / 2 = 120 each.
    const Case cases[] = {
        {"equal", {0, 0, 0}, false, {100, 100, 100}},
        {"one fixed", {60, 0, 0}, false, {60, 120, 120}},
        {"all fixed", {50, 100, 150}, false, {50, 100, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        segments->setApportionsSegmentWidthsByContent(c.apportion);
        for (int i = 0; i < 3; ++i) {
            // The rows share one control, so writing 0 also clears a fixed width left by the row
            // before.
            segments->setWidth(c.fixed[i], i);
        }
        qreal x = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(segments->rectForSegmentAtIndex(i), QRectF(x, 0, c.widths[i], 28));
            x += c.widths[i];
        }
    }
    // By content: a longer title gets the wider segment.
    for (int i = 0; i < 3; ++i) {
        segments->setWidth(0, i);
    }
    segments->setTitle(QStringLiteral("一个很长很长的标题"), 0);
    segments->setApportionsSegmentWidthsByContent(true);
    EXPECT_GT(segments->rectForSegmentAtIndex(0).width(),
              segments->rectForSegmentAtIndex(1).width());
    EXPECT_EQ(segments->segmentAtPoint(QPointF(1, 10)), 0);
    EXPECT_EQ(segments->segmentAtPoint(QPointF(299, 10)), 2);
    // The point is in the control's coordinates, and y 40 lies below its height of 28.
    EXPECT_EQ(segments->segmentAtPoint(QPointF(10, 40)), SegmentedControl::kNoSegment);
}

TEST_F(SegmentedControlTest, InsertingAndRemovingKeepsTheSelection) {
    segments->setSelectedSegmentIndex(1);
    segments->insertSegmentWithTitle(QStringLiteral("新"), 0);
    EXPECT_EQ(segments->numberOfSegments(), 4);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    // The index moved from 1 to 2 because the selection follows the segment, which still has its
    // old title.
    EXPECT_EQ(segments->titleForSegmentAtIndex(2), QStringLiteral("书城"));
    segments->removeSegmentAtIndex(0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    segments->removeSegmentAtIndex(1);
    // This time the selected segment itself went away, and no neighbour inherits the selection.
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    segments->removeAllSegments();
    EXPECT_EQ(segments->numberOfSegments(), 0);
    // Out-of-range indexes are ignored.
    segments->setTitle(QStringLiteral("x"), 5);
    segments->removeSegmentAtIndex(-1);
    EXPECT_EQ(segments->titleForSegmentAtIndex(5), QString());
}

TEST_F(SegmentedControlTest, SizeFitsTheWidestSegmentTimesTheCount) {
    const QSizeF size = segments->sizeThatFits(QSizeF());
    EXPECT_EQ(size.height(), SegmentedControl::kHeight);
    // Dividing by the count gives one segment's width, as the fitted size gives all three the same
    // share.
    const qreal each = size.width() / 3;
    EXPECT_GT(each, 26); // two ideographs and padding
}

} // namespace

} // namespace segmentedcontroltest
