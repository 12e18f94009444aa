// The special-price countdown on the test clock: what the boxes show for a time, how the
// count ends, that a second start never doubles the rate, that a new offer after the end
// counts again, and that the count goes on while a list around it is being dragged.

#include "src/store/RXTimeLabelView.h"

#include "platform/core/Timer.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace storecountdowntest {

namespace {

using platform::EventInjector;

// The three boxes as "hh:mm:ss", or "ended" while the stop text shows instead.
QString shown(const RXTimeLabelView& view) {
    // The hour box stands for all five count parts: each other part must agree with it and the
    // stop text must be its opposite. A view caught half way between the two states therefore
    // fails in any test that calls this. The checks are EXPECT, so a string is still returned for
    // the caller to compare.
    const bool boxes = !view.countdownHourLabel()->isHidden();
    EXPECT_EQ(!view.colonLabel1()->isHidden(), boxes);
    EXPECT_EQ(!view.countdownMinuteLabel()->isHidden(), boxes);
    EXPECT_EQ(!view.colonLabel2()->isHidden(), boxes);
    EXPECT_EQ(!view.countdownSecondLabel()->isHidden(), boxes);
    EXPECT_EQ(view.stopLabel()->isHidden(), boxes) << "the stop text shows only instead";
    if (!boxes) {
        return QStringLiteral("ended");
    }
    // Reads the label texts and not time(), so the tests see what is displayed even where the
    // stored number differs, as it does for negative times.
    return view.countdownHourLabel()->text() + u':' + view.countdownMinuteLabel()->text() + u':' +
           view.countdownSecondLabel()->text();
}

struct TimeCase {
    qint64 seconds;
    const char* shown;
};

class CountdownTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(CountdownTime, BoxesShowHoursMinutesSeconds) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(GetParam().seconds);
    // The stored time is kept as given, even when negative. Only the text stops at zero, so -5
    // reads back as -5 while the boxes show 00:00:00.
    EXPECT_EQ(view.time(), GetParam().seconds);
    EXPECT_EQ(shown(view), QString::fromLatin1(GetParam().shown));
    EXPECT_EQ(view.countdownTimer(), nullptr) << "showing a time starts nothing";
}

// 3725 is 1 * 3600 + 2 * 60 + 5. 360000 is exactly 100 hours, so hours neither wrap at 24 nor get
// cut to two digits.
INSTANTIATE_TEST_SUITE_P(Cases, CountdownTime,
                         ::testing::Values(TimeCase{3725, "01:02:05"},
                                           TimeCase{360000, "100:00:00"},
                                           TimeCase{86399, "23:59:59"}, TimeCase{59, "00:00:59"},
                                           TimeCase{0, "00:00:00"},
                                           // A time already past shows zeros.
                                           TimeCase{-5, "00:00:00"}, TimeCase{-3725, "00:00:00"}));

TEST(CountdownLayout, BoxesInARowAndTheStopTextAtItsPlace) {
    RXTimeLabelView view(QRectF(10, 10, 300, 40));
    // Must be read before layoutIfNeeded(), which replaces this frame with one in the view's own
    // coordinates.
    EXPECT_EQ(view.stopLabel()->frame(), QRectF(10, 10, 300, 40)) << "the frame given at first";
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::white));
    view.layoutIfNeeded();
    EXPECT_EQ(view.stopLabel()->frame(), QRectF(0, 0, 100, 24));
    // Each part starts where the one before ends: 20 + 6 + 20 + 6 + 20 = 72. The 2 points above
    // and below the 20 point boxes match the stop text's height of 24, not the view's 40.
    EXPECT_EQ(view.countdownHourLabel()->frame(), QRectF(0, 2, 20, 20));
    EXPECT_EQ(view.colonLabel1()->frame(), QRectF(20, 2, 6, 20));
    EXPECT_EQ(view.countdownMinuteLabel()->frame(), QRectF(26, 2, 20, 20));
    EXPECT_EQ(view.colonLabel2()->frame(), QRectF(46, 2, 6, 20));
    EXPECT_EQ(view.countdownSecondLabel()->frame(), QRectF(52, 2, 20, 20)) << "72 points in all";
    EXPECT_EQ(view.colonLabel1()->text(), QStringLiteral(":"));
    EXPECT_EQ(view.countdownHourLabel()->cornerRadius(), 2);
    EXPECT_EQ(view.countdownHourLabel()->borderColor(), QColor(165, 165, 165));
    EXPECT_TRUE(view.stopLabel()->isHidden());
}

TEST(CountdownTicks, OneSecondLeftEndsAfterOneSecondWithoutShowingZeros) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.stopLabel()->setText(QString::fromUtf8("本轮特价已结束"));
    view.setTime(1);
    view.begin();
    // Stopping one millisecond short and then adding one pins the tick to exactly 1000 ms after
    // begin().
    EventInjector::advance(999);
    EXPECT_EQ(shown(view), QStringLiteral("00:00:01"));
    // The tick lowers 1 to 0 and ends the count in the same step, so 00:00:00 never appears here.
    EventInjector::advance(1);
    EXPECT_EQ(shown(view), QStringLiteral("ended"));
    EXPECT_EQ(view.stopLabel()->text(), QString::fromUtf8("本轮特价已结束"));
    EXPECT_EQ(view.countdownTimer(), nullptr) << "the timer is dropped at the end";
}

TEST(CountdownTicks, ZeroShowsZerosForOneSecondThenEnds) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    // Zero alone does not end anything. The end comes from a tick, which here takes the time from
    // 0 to -1.
    view.setTime(0);
    view.begin();
    EventInjector::advance(999);
    EXPECT_EQ(shown(view), QStringLiteral("00:00:00"));
    EventInjector::advance(1);
    EXPECT_EQ(shown(view), QStringLiteral("ended"));
}

TEST(CountdownTicks, CountsDownOncePerSecondAcrossTheMinute) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(3601);
    view.begin();
    EventInjector::advance(1000);
    EXPECT_EQ(shown(view), QStringLiteral("01:00:00"));
    EventInjector::advance(1000);
    EXPECT_EQ(shown(view), QStringLiteral("00:59:59"));
    // One call has to fire all 60 ticks that fall due, not a single late one: 3599 - 60 = 3539,
    // which is 58 minutes and 59 seconds.
    EventInjector::advance(60000);
    EXPECT_EQ(shown(view), QStringLiteral("00:58:59"));
    EXPECT_EQ(view.time(), 3539);
}

TEST(CountdownTicks, BeginTwiceKeepsOneTimer) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(10);
    view.begin();
    EventInjector::advance(500);
    // The second start comes half way through the first second and begins a full new one, so the
    // next tick is due at 1500 ms.
    view.begin();
    EventInjector::advance(1000);
    // Had the first timer lived on, it would also have ticked at 1000 ms and the time would be 8.
    EXPECT_EQ(view.time(), 9) << "one tick a second from the second start";
    EventInjector::advance(3000);
    EXPECT_EQ(view.time(), 6);
    EXPECT_EQ(shown(view), QStringLiteral("00:00:06"));
}

TEST(CountdownTicks, APositiveTimeAfterTheEndCountsANewOffer) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(1);
    view.begin();
    EventInjector::advance(1000);
    // ASSERT, because the rest only means something if the stop text is really showing by now.
    ASSERT_EQ(shown(view), QStringLiteral("ended"));

    // The row is handed out again for a new offer.
    view.setTime(125);
    // The boxes are back from setTime() alone, before begin() is called.
    EXPECT_EQ(shown(view), QStringLiteral("00:02:05"));
    view.begin();
    EventInjector::advance(2000);
    EXPECT_EQ(shown(view), QStringLiteral("00:02:03"));

    // A time of zero or less keeps what shows: it never brings the boxes back by itself.
    view.stopCountDown();
    // On a fresh view the same call shows 00:00:00. Here the stop text is already up, so it stays.
    view.setTime(0);
    EXPECT_EQ(shown(view), QStringLiteral("ended"));
    view.setTime(-4);
    EXPECT_EQ(shown(view), QStringLiteral("ended"));
}

TEST(CountdownTicks, ANegativeTimeShowsZerosUntilTheFirstTickEndsIt) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(-30);
    view.begin();
    EXPECT_EQ(shown(view), QStringLiteral("00:00:00"));
    EventInjector::advance(999);
    EXPECT_EQ(shown(view), QStringLiteral("00:00:00"));
    EventInjector::advance(1);
    EXPECT_EQ(shown(view), QStringLiteral("ended"));
    // The tick subtracts first and then finds the time not above zero, so the stored value moves
    // on from -30 to -31.
    EXPECT_EQ(view.time(), -31);
}

TEST(CountdownTicks, PauseHoldsAndContinueGoesOn) {
    RXTimeLabelView view(QRectF(0, 0, 120, 24));
    view.setTime(20);
    view.begin();
    EventInjector::advance(1000);
    view.pauseCountDown();
    EventInjector::advance(60000);
    // The minute spent paused is not counted, neither now nor later as a catch-up: 20 less the one
    // tick before the pause.
    EXPECT_EQ(view.time(), 19);
    view.continueCountDown();
    // Moves the clock by nothing and only runs what is already due, which is the tick that
    // continuing has made due at once.
    EventInjector::advance(0);
    EXPECT_EQ(view.time(), 18) << "fires at once";
    EventInjector::advance(1000);
    EXPECT_EQ(view.time(), 17);
}

TEST(CountdownTicks, GoingAwayStopsTheTimer) {
    auto view = std::make_unique<RXTimeLabelView>(QRectF(0, 0, 120, 24));
    view->setTime(5);
    view->begin();
    // A weak pointer, since a shared one held here would keep the timer alive and it could never
    // expire.
    const std::weak_ptr<platform::Timer> timer = view->countdownTimer();
    // Without a live timer at this point the check after reset() would pass for nothing.
    ASSERT_FALSE(timer.expired());
    view.reset();
    // Either outcome will do: the timer is freed, or something else still holds it but it has been
    // invalidated. The expired() test comes first so that lock() is not followed when it would
    // give null.
    EXPECT_TRUE(timer.expired() || !timer.lock()->isValid());
    EventInjector::advance(2000); // nothing fires into the gone view
}

TEST(CountdownTicks, KeepsCountingWhileTheListAroundItIsDragged) {
    platform::Window window(QRectF(0, 0, 320, 480));
    window.makeKeyAndVisible();
    auto* list = new platform::ScrollView(QRectF(0, 0, 320, 480));
    // The content is 2000 high in a 480 high list, which leaves room for the drag to scroll.
    list->setContentSize(QSizeF(320, 2000));
    window.addSubview(list);
    auto* view = new RXTimeLabelView(QRectF(10, 100, 120, 24));
    list->addSubview(view);
    view->setTime(100);
    view->begin();

    EventInjector injector(&window);
    // A slow drag held for five seconds, the finger never lifted.
    injector.drag(QPointF(160, 400), QPointF(160, 100), 5000, 50, 1, false);
    // Shows that the drag was still under way when the time is read, so the ticks below fell
    // within it.
    EXPECT_TRUE(list->isDragging());
    // 100 less one for each of the five seconds. A timer held back during dragging would leave
    // more than 95.
    EXPECT_EQ(view->time(), 95);
    // Lifts the fingers that the drag left down, so the touch is finished before the window goes
    // away.
    for (const int id : injector.lastTouchIds()) {
        injector.touchUp(id);
    }
}

} // namespace

} // namespace storecountdowntest
