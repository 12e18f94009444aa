/*
 * Checks a refresh control that sits above the content of a scroll view and goes from Stopped
 * through Triggered to Loading and back. The tests reach Loading either by a simulated drag or by
 * triggerRefresh(), and leave it with stopAnimating(). While loading, the control adds its height
 * to the top inset so that its band stays in view, and stopping has to give exactly that height
 * back. Offsets settle by animation, so the tests advance the clock before reading them.
 */
#include "platform/components/PullToRefresh.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pulltorefreshtest {

namespace {

using platform::EventInjector;
using platform::PullToRefresh;
using platform::ScrollView;

// Clock first, events second: the inset and offset animations need both before their end values
// can be read.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// A visible window holding one 375 x 600 scroll view with taller content, plus a counter for the
// refresh action.
struct Fixture {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Does not own the view. It is added to the window, and a QPointer becomes null should the
    // view be deleted first.
    QPointer<ScrollView> scroll;
    int refreshes = 0;

    explicit Fixture(ScrollView* scrollView) {
        window->makeKeyAndVisible();
        scroll = scrollView;
        scroll->setFrame(QRectF(0, 0, 375, 600));
        scroll->setContentSize(QSizeF(375, 2000));
        window->addSubview(scroll);
    }
    PullToRefresh* add() {
        // The action captures this, so the fixture must stay in place for as long as the control
        // can call it.
        return PullToRefresh::addTo(scroll, [this] { ++refreshes; });
    }
};

TEST(PullToRefreshTest, APullPastItsHeightRefreshesOnRelease) {
    Fixture f(new ScrollView());
    PullToRefresh* control = f.add();
    ASSERT_NE(control, nullptr);
    // The control lies just above the content, at a negative y, and is out of sight until the
    // content is pulled down.
    EXPECT_EQ(control->frame(), QRectF(0, -PullToRefresh::kHeight, 375, PullToRefresh::kHeight));
    EXPECT_EQ(PullToRefresh::of(f.scroll), control);

    EventInjector injector(f.window.get());
    // The last argument leaves the finger down, so the state before release can be examined. The
    // touches are lifted by hand further on.
    injector.drag(QPointF(100, 100), QPointF(100, 500), 300, 10, 1, false);
    EXPECT_LT(f.scroll->contentOffset().y(), -PullToRefresh::kHeight);
    // Passing the height only arms the control and changes its title. The action waits for the
    // release.
    EXPECT_EQ(control->state(), PullToRefresh::State::Triggered);
    EXPECT_EQ(control->titleLabel()->text(), QString::fromUtf8(PullToRefresh::kReleaseTitle));
    EXPECT_EQ(f.refreshes, 0) << "nothing happens before the finger lifts";

    for (int id : injector.lastTouchIds()) {
        injector.touchUp(id);
    }
    EXPECT_EQ(control->state(), PullToRefresh::State::Loading);
    EXPECT_EQ(f.refreshes, 1);
    advance(1500);
    // The larger inset is what stops the scroll view from springing back to 0 while loading.
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, PullToRefresh::kHeight);
    EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), -PullToRefresh::kHeight)
        << "the band stays in view while loading";

    // Loading does not end by itself; the owner of the data has to report that it is done.
    control->stopAnimating();
    advance(1500);
    EXPECT_EQ(control->state(), PullToRefresh::State::Stopped);
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, 0);
    EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), 0);
    EXPECT_EQ(f.refreshes, 1);
}

TEST(PullToRefreshTest, AShortPullOrAHiddenControlDoesNothing) {
    struct Case {
        qreal distance;
        bool shown;
    };
    // A pull of 40 is too short to arm the control. The pull of 400 is as long as the one that
    // refreshes in the test above, so there only the hidden control can be the reason that nothing
    // happens.
    const Case cases[] = {{40, true}, {400, false}};
    for (const Case& c : cases) {
        Fixture f(new ScrollView());
        PullToRefresh* control = f.add();
        control->setShowsPullToRefresh(c.shown);
        // The finger is lifted at the end of this drag, so a control that had been armed would
        // start loading.
        EventInjector(f.window.get()).drag(QPointF(100, 100), QPointF(100, 100 + c.distance));
        advance(1500);
        EXPECT_EQ(control->state(), PullToRefresh::State::Stopped);
        EXPECT_EQ(f.refreshes, 0);
        EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), 0);
    }
}

TEST(PullToRefreshTest, TriggeringFromCodeRunsTheActionOnceAndWorksOnTables) {
    Fixture f(new platform::TableView());
    PullToRefresh* control = f.add();
    control->triggerRefresh();
    control->triggerRefresh(); // already loading
    // Checked before the clock moves: the action runs inside triggerRefresh(), and the second call
    // finds the control loading and does nothing.
    EXPECT_EQ(f.refreshes, 1);
    advance(1000);
    EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), -PullToRefresh::kHeight);
    control->stopAnimating();
    // A second stop must not take the height off the inset again, which would leave it at minus
    // the height instead of 0.
    control->stopAnimating();
    advance(1000);
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, 0);

    // The control is in the Stopped state, so a title set for that state shows at once.
    control->setTitle(QStringLiteral("拉"), PullToRefresh::State::Stopped);
    EXPECT_EQ(control->titleLabel()->text(), QStringLiteral("拉"));
    EXPECT_EQ(PullToRefresh::addTo(nullptr, {}), nullptr);
    PullToRefresh* second = f.add();
    EXPECT_EQ(PullToRefresh::of(f.scroll), second) << "a second add replaces the first";
}

TEST(PullToRefreshTest, KeepsAnExistingTopInset) {
    Fixture f(new ScrollView());
    // The inset is in place before the control is added, as under a bar 64 points high. Loading
    // must add to it, and stopping must return to 64, not to 0.
    f.scroll->setContentInset(platform::EdgeInsets(64, 0, 0, 0));
    f.scroll->setContentOffset(QPointF(0, -64));
    PullToRefresh* control = f.add();
    control->triggerRefresh();
    advance(1000);
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, 64 + PullToRefresh::kHeight);
    control->stopAnimating();
    advance(1000);
    EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, 64);
    EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), -64);
}

// A list that answers before the scroll to the band has moved rests with the band out of
// sight, at its own top, whatever inset it had.
TEST(PullToRefreshTest, AnAnswerBeforeTheBandScrolledInLeavesItOutOfSight) {
    for (const qreal top : {0.0, 64.0}) {
        SCOPED_TRACE(top);
        Fixture f(new platform::TableView());
        f.scroll->setContentInset(platform::EdgeInsets(top, 0, 0, 0));
        f.scroll->setContentOffset(QPointF(0, -top));
        PullToRefresh* control = f.add();
        control->triggerRefresh();
        // No time passes between the two calls, so the scroll to the band is still pending. If it
        // were to finish after the stop, the list would rest at an offset showing an idle band.
        control->stopAnimating();
        advance(1000);
        EXPECT_DOUBLE_EQ(f.scroll->contentInset().top, top);
        EXPECT_DOUBLE_EQ(f.scroll->contentOffset().y(), -top);
        EXPECT_EQ(control->state(), PullToRefresh::State::Stopped);
    }
}

} // namespace

} // namespace pulltorefreshtest
