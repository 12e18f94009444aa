#pragma once
// What the kit HUD's tests share: moving the test clock in small steps while a HUD's task runs
// on its own thread, so the task keeps pace with the clock.

#include "src/ui/HudTaskThread.h"
#include "src/ui/QVToastProgressHUD.h"
#include "tests/ui/UiTestSupport.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace hudtest {

// Waits (in real time, briefly) until the HUD's task is blocked on a clock timer or has ended,
// then runs what the main thread was handed. The HUD is watched, not held: its task's end may
// remove and delete it while the events run.
inline void settle(const QPointer<QVToastProgressHUD>& hud) {
    const bool settled = testsupport::waitUntil([hud] {
        const auto task = hud ? hud->taskThread() : nullptr;
        return !task || !task->isRunning() || task->isWaiting();
    });
    EXPECT_TRUE(settled) << "the task thread did not reach its next wait";
    testsupport::processEvents();
}

// Moves the clock `ms` forward in steps of `step`, the task keeping pace.
inline void run(const QPointer<QVToastProgressHUD>& hud, qint64 ms, qint64 step = 10) {
    for (qint64 done = 0; done < ms; done += step) {
        settle(hud);
        uitest::advance(std::min(step, ms - done));
    }
    settle(hud);
}

// Moves the clock in steps until `task` has ended (it may belong to no HUD any more), then runs
// what the main thread was handed.
inline void finish(const std::shared_ptr<const HudTaskThread>& task, qint64 step = 10) {
    for (int guard = 0; task && task->isRunning() && guard < 100000; ++guard) {
        testsupport::waitUntil([&task] { return !task->isRunning() || task->isWaiting(); });
        if (task->isRunning()) {
            uitest::advance(step);
        }
    }
    testsupport::processEvents();
}

// Records what a HUD tells its delegate.
class RecordingHudDelegate : public QVToastProgressHUDDelegate {
public:
    int hidden = 0;
    int taps = 0;
    void hudWasHidden(QVToastProgressHUD*) override { ++hidden; }
    void didTapWaitDialog() override { ++taps; }
};

} // namespace hudtest
