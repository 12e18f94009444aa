/*
 * Moves a test clock by hand and counts the callbacks of a DisplayLink, so frame rates are checked
 * without waiting. One link goes through rate changes, a pause, a resume and an invalidation in
 * turn, each case building on the state the last one left. Further links are ended from inside
 * their callback or by deletion.
 */
#include "platform/views/DisplayLink.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace displaylinktest {

using platform::DisplayLink;

TEST(DisplayLink, FramesFollowTheClock) {
    int frames = 0;
    double lastTimestamp = 0;
    DisplayLink link([&](DisplayLink& l) {
        ++frames;
        EXPECT_GT(l.timestamp(), lastTimestamp);
        lastTimestamp = l.timestamp();
    });
    testsupport::testClock().advance(100);
    EXPECT_EQ(frames, 0); // not started
    link.start();
    testsupport::testClock().advance(1000);
    EXPECT_EQ(frames, 60);
    EXPECT_NEAR(link.duration(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(link.targetTimestamp() - link.timestamp(), 1.0 / 60, 1e-9);

    // Rates derive from 60 frames a second: an interval of 3 gives 60 / 3 = 20, and a request for
    // 240 is capped at 60.
    const struct {
        const char* name;
        std::function<void()> change;
        int perSecond;
    } cases[] = {
        {"thirty a second", [&] { link.setPreferredFramesPerSecond(30); }, 30},
        {"every third frame", [&] { link.setFrameInterval(3); }, 20},
        {"above the screen's rate", [&] { link.setPreferredFramesPerSecond(240); }, 60},
        {"paused", [&] { link.setPaused(true); }, 0},
        {"resumed", [&] { link.setPaused(false); }, 60},
        {"invalidated", [&] { link.invalidate(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's rate but not its pause, so "resumed" must follow "paused";
        // "invalidated" comes last because it can't be undone.
        link.setPreferredFramesPerSecond(0);
        c.change();
        frames = 0;
        testsupport::testClock().advance(1000);
        EXPECT_EQ(frames, c.perSecond);
    }
    EXPECT_FALSE(link.isValid());
    link.start(); // a link, once invalidated, stays stopped
    testsupport::testClock().advance(1000);
    EXPECT_EQ(frames, 0);
}

TEST(DisplayLink, CallbackMayEndTheLink) {
    int frames = 0;
    auto owned = std::make_unique<DisplayLink>([&](DisplayLink& l) {
        // The clock has time for 60 frames, but none may follow the third.
        if (++frames == 3) {
            l.invalidate();
        }
    });
    owned->start();
    testsupport::testClock().advance(1000);
    EXPECT_EQ(frames, 3);
    // Deleting a running link cancels its frames.
    int other = 0;
    auto doomed = std::make_unique<DisplayLink>([&](DisplayLink&) { ++other; });
    doomed->start();
    doomed.reset();
    testsupport::testClock().advance(1000);
    EXPECT_EQ(other, 0);
}

} // namespace displaylinktest
