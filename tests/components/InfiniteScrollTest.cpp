/*
 * Checks when an InfiniteScroll control attached to a scroll view calls its load callback. A
 * Fixture puts a 375 by 600 scroll view in a window, attaches the control and counts the
 * callbacks. The tests then move the content offset directly, or drag with injected touches, and
 * follow the control's state; stopAnimating ends a load so that the next one can start.
 */
#include "platform/components/InfiniteScroll.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace infinitescrolltest {

namespace {

using platform::EventInjector;
using platform::InfiniteScroll;
using platform::ScrollView;

// The clock moves first, so that work made due by the new time runs before this returns.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

struct Fixture {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // A QPointer turns null when the view is destroyed, so it cannot be left dangling if the
    // window takes the view down.
    QPointer<ScrollView> scroll = new ScrollView(QRectF(0, 0, 375, 600));
    InfiniteScroll* control = nullptr;
    int loads = 0;

    explicit Fixture(qreal contentHeight = 1000) {
        window->makeKeyAndVisible();
        scroll->setContentSize(QSizeF(375, contentHeight));
        window->addSubview(scroll);
        // The callback captures this fixture's address, so a Fixture has to stay in place while
        // the control can still fire.
        control = InfiniteScroll::addTo(scroll, [this] { ++loads; });
    }
};

TEST(InfiniteScrollTest, SitsUnderTheContentAndLoadsAtTheEnd) {
    Fixture f;
    ASSERT_NE(f.control, nullptr);
    EXPECT_EQ(InfiniteScroll::of(f.scroll), f.control);
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().bottom, InfiniteScroll::kHeight);
    EXPECT_EQ(f.control->frame(), QRectF(0, 1000, 375, InfiniteScroll::kHeight));

    // The content ends at offset 1000 - 600 = 400. So 300 stops short of it, and 450 goes 50
    // points past.
    f.scroll->setContentOffset(QPointF(0, 300));
    EXPECT_EQ(f.loads, 0);
    f.scroll->setContentOffset(QPointF(0, 450));
    EXPECT_EQ(f.control->state(), InfiniteScroll::State::Loading);
    f.scroll->setContentOffset(QPointF(0, 460));
    EXPECT_EQ(f.loads, 1) << "one load at a time";

    // The next page arrives: the content grows and the band moves under it.
    f.scroll->setContentSize(QSizeF(375, 2000));
    f.control->stopAnimating();
    EXPECT_EQ(f.control->frame().top(), 2000);
    // The end is now at 2000 - 600 = 1400, so 500 must not load, while 1450 is again 50 points
    // past it.
    f.scroll->setContentOffset(QPointF(0, 500));
    EXPECT_EQ(f.control->state(), InfiniteScroll::State::Stopped);
    f.scroll->setContentOffset(QPointF(0, 1450));
    EXPECT_EQ(f.loads, 2);
}

TEST(InfiniteScrollTest, ADragToTheEndLoadsWhenTheFingerLifts) {
    Fixture f;
    EventInjector injector(f.window.get());
    // Dragging up 500 points from offset 0 passes the end at 400. The last argument leaves the
    // finger down, which is why the touches are lifted by hand below.
    injector.drag(QPointF(100, 550), QPointF(100, 50), 300, 10, 1, false);
    EXPECT_EQ(f.control->state(), InfiniteScroll::State::Triggered);
    EXPECT_EQ(f.loads, 0);
    for (int id : injector.lastTouchIds()) {
        injector.touchUp(id);
    }
    EXPECT_EQ(f.loads, 1);
    // Gives any movement after the release time to play out, which must not start a second load.
    advance(2000);
    EXPECT_EQ(f.loads, 1);
}

TEST(InfiniteScrollTest, NoMoreDataShortContentAndHidingNeverLoad) {
    {
        Fixture f;
        f.control->setNoMoreData();
        EXPECT_EQ(f.control->state(), InfiniteScroll::State::NoMoreData);
        f.scroll->setContentOffset(QPointF(0, 460));
        // Ending a load must not clear the no-more-data state; resetNoMoreData does that.
        f.control->stopAnimating();
        EXPECT_EQ(f.control->state(), InfiniteScroll::State::NoMoreData);
        EXPECT_EQ(f.loads, 0);
        f.control->resetNoMoreData();
        f.scroll->setContentOffset(QPointF(0, 450));
        EXPECT_EQ(f.loads, 1);
    }
    {
        Fixture f(300);
        f.scroll->setContentOffset(QPointF(0, 40));
        EXPECT_EQ(f.loads, 0) << "content shorter than the view";
    }
    {
        Fixture f;
        f.control->setShowsInfiniteScrolling(false);
        EXPECT_DOUBLE_EQ(f.scroll->contentInset().bottom, 0);
        // The same offset loads while the control is shown, so only hiding can hold the count at
        // 0.
        f.scroll->setContentOffset(QPointF(0, 450));
        EXPECT_EQ(f.loads, 0);
        f.control->setShowsInfiniteScrolling(true);
        EXPECT_DOUBLE_EQ(f.scroll->contentInset().bottom, InfiniteScroll::kHeight);
    }
    EXPECT_EQ(InfiniteScroll::addTo(nullptr, {}), nullptr);
}

} // namespace

} // namespace infinitescrolltest
