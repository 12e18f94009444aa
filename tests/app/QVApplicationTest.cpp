// The screen kept awake while a book is open: the first touch switches the idle timer off for
// 300 s from that touch, and nothing else starts or stretches the window.

#include "src/app/QVApplication.h"
#include "src/controller/bookshelf/read/ReaderManager.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ScreenSaverInhibitor.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace qvapplicationtest {

namespace {

// Runs each test against a freshly installed QVApplication with a visible window. Touches are
// injected into that window and time is moved by hand on the test clock, after which the tests
// read the idle flag and the timer from the application.
class QVApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::install(std::make_unique<QVApplication>());
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The reader manager is shared, so a reading flag left on would leak into the next test.
        // The window goes next, while the application it was shown under is still installed.
        ReaderManager::sharedManager().setIsReading(false);
        window.reset();
        platform::Application::install(std::make_unique<platform::Application>());
    }
    QVApplication& application() {
        // Unchecked cast: valid only between SetUp() and TearDown(), while the shared application
        // is the QVApplication installed there.
        return static_cast<QVApplication&>(platform::Application::shared());
    }
    void touch() { platform::EventInjector(window.get()).tap(QPointF(100, 100)); }
    void advanceSeconds(qint64 seconds) {
        // The clock counts in milliseconds. Moving it is not enough, since a timer that has become
        // due fires when events are processed.
        testsupport::testClock().advance(seconds * 1000);
        testsupport::processEvents();
    }
    qint64 secondsLeft() {
        // Measured on the same clock that advanceSeconds() moves. It needs a running timer,
        // because rOccupyingTimer() is null when there is none.
        return platform::Clock::current().now().secsTo(application().rOccupyingTimer()->fireDate());
    }

    std::unique_ptr<platform::Window> window;
};

// The window runs from the first touch: at 200 s another touch still finds 100 s left, not a new
// 300. At 301 s the timer has fired, the idle timer is back on and the timer object is gone, which
// lets the next touch start over.
TEST_F(QVApplicationTest, TheFirstTouchWhileReadingKeepsTheScreenOnFor300SecondsFromIt) {
    ReaderManager::sharedManager().setIsReading(true);
    touch();
    EXPECT_TRUE(application().isIdleTimerDisabled());
    ASSERT_NE(application().rOccupyingTimer(), nullptr);
    EXPECT_NEAR(double(secondsLeft()), 300, 1);

    advanceSeconds(200);
    touch();
    EXPECT_NEAR(double(secondsLeft()), 100, 1) << "later touches change nothing";

    advanceSeconds(101);
    EXPECT_FALSE(application().isIdleTimerDisabled());
    EXPECT_EQ(application().rOccupyingTimer(), nullptr);

    // The next touch opens a new window.
    touch();
    EXPECT_TRUE(application().isIdleTimerDisabled());
    EXPECT_NEAR(double(secondsLeft()), 300, 1);
}

// The reading flag matters when the window is opened, not while it runs. With the book closed
// straight away, the screen is still held at 299 s and released by 301 s.
TEST_F(QVApplicationTest, ClosingTheBookDoesNotStopTheRunningTimer) {
    ReaderManager::sharedManager().setIsReading(true);
    touch();
    ReaderManager::sharedManager().setIsReading(false);
    advanceSeconds(299);
    EXPECT_TRUE(application().isIdleTimerDisabled());
    advanceSeconds(2);
    EXPECT_FALSE(application().isIdleTimerDisabled());
}

// Outside reading, an explicit switch has no time limit: 1000 s is well past the 300 s window, and
// the flag holds because no timer was created to end it.
TEST_F(QVApplicationTest, WithoutABookTouchesChangeNothingAndASwitchStartsNoTimer) {
    touch();
    EXPECT_FALSE(application().isIdleTimerDisabled());
    application().setIdleTimerDisabled(true);
    EXPECT_TRUE(application().isIdleTimerDisabled());
    EXPECT_EQ(application().rOccupyingTimer(), nullptr);
    advanceSeconds(1000);
    EXPECT_TRUE(application().isIdleTimerDisabled()) << "off until something switches it on";
    application().enableIdleTimer();
    EXPECT_FALSE(application().isIdleTimerDisabled());
}

// No touch is involved here: switching the idle timer off while a book is open is enough to create
// the timer.
TEST_F(QVApplicationTest, TheReadingScreenSwitchingItOffGetsTheSameLimit) {
    ReaderManager::sharedManager().setIsReading(true);
    application().setIdleTimerDisabled(true);
    ASSERT_NE(application().rOccupyingTimer(), nullptr);
    advanceSeconds(301);
    EXPECT_FALSE(application().isIdleTimerDisabled());
}

TEST_F(QVApplicationTest, TheSessionScreenSaverFollowsTheIdleTimer) {
    ReaderManager::sharedManager().setIsReading(true);
    EXPECT_EQ(application().screenSaverInhibitor(), nullptr) << "nothing until first needed";
    touch();
    ASSERT_NE(application().screenSaverInhibitor(), nullptr);
    // Expected with or without a session bus, so isInhibited() tells what was asked for, while
    // cookie() tells what was granted.
    EXPECT_TRUE(application().screenSaverInhibitor()->isInhibited());
    advanceSeconds(301);
    EXPECT_FALSE(application().screenSaverInhibitor()->isInhibited());
    // Without a session bus no inhibition is ever granted.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_FALSE(application().screenSaverInhibitor()->cookie().has_value());
    }
}

} // namespace

} // namespace qvapplicationtest
