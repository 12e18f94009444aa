// The reader's brightness faded in when a book takes over the screen and out when it leaves,
// and the render queue the PDF reader shares.

#include "controller/bookshelf/read/ReaderManager.h"

#include "platform/core/DelayedCalls.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

// Each fade takes this many turns of the main event loop, whatever the distance.
constexpr double kFadeSteps = 60;
constexpr char kAdaptCall[] = "adaptToReaderBrightness";
constexpr char kRestoreCall[] = "restoreOutsideBrightness";
constexpr char kRenderQueueName[] = "ReaderManager render queue";

// One step of a fade on the screen toward `target`; true when more steps follow.
bool stepToward(double target, double step) {
    platform::Screen& screen = platform::Screen::mainScreen();
    const double now = screen.brightness();
    if (step != 0 && std::abs(now - target) > std::abs(step)) {
        screen.setBrightness(now + std::copysign(std::abs(step), target - now));
        return true;
    }
    screen.setBrightness(target);
    return false;
}

} // namespace

QObject* ReaderManager::mainCallTarget() {
    if (!mainCallTarget_) {
        mainCallTarget_ = std::make_unique<QObject>();
        // Its calls run on the thread it lives on: the main one.
        if (const QCoreApplication* app = QCoreApplication::instance()) {
            mainCallTarget_->moveToThread(app->thread());
        }
    }
    return mainCallTarget_.get();
}

void ReaderManager::adaptToReaderBrightness() {
    QObject* target = mainCallTarget();
    platform::DelayedCalls::cancel(target, QString::fromLatin1(kRestoreCall));
    if (useSystemBrightness_ || platform::Application::shared().applicationState() !=
                                    platform::Application::State::Active) {
        return;
    }
    const double goal = readerBrightness();
    const double step = (goal - savedSystemBrightness_) / kFadeSteps;
    if (stepToward(goal, step)) {
        platform::DelayedCalls::perform(target, QString::fromLatin1(kAdaptCall), 0,
                                        [this] { adaptToReaderBrightness(); });
    }
}

void ReaderManager::restoreOutsideBrightness(std::optional<bool> animated) {
    QObject* target = mainCallTarget();
    platform::DelayedCalls::cancel(target, QString::fromLatin1(kAdaptCall));
    if (useSystemBrightness_) {
        return;
    }
    if (!animated.value_or(false)) {
        platform::Screen::mainScreen().setBrightness(savedSystemBrightness_);
        return;
    }
    const double step = (savedSystemBrightness_ - readerBrightness()) / kFadeSteps;
    if (stepToward(savedSystemBrightness_, step)) {
        platform::DelayedCalls::perform(target, QString::fromLatin1(kRestoreCall), 0,
                                        [this] { restoreOutsideBrightness(true); });
    }
}

platform::OperationQueue& ReaderManager::queue() {
    std::call_once(queueOnce_, [this] {
        queue_ = std::make_unique<platform::OperationQueue>(QString::fromLatin1(kRenderQueueName));
        queue_->setMaxConcurrentOperationCount(1);
        queue_->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
    });
    return *queue_;
}
