/*
 * Ties the platform's idle timer flag to a one-shot timer. A touch goes from sendEvent to
 * setIdleTimerDisabled(true), which arms the timer; its firing comes back through enableIdleTimer
 * to the same setter, which drops it.
 */
#include "app/QVApplication.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/Timer.h"
#include "platform/views/Touch.h"

QVApplication::QVApplication() = default;

QVApplication::~QVApplication() {
    dropOccupyingTimer();
}

void QVApplication::sendEvent(platform::Event* event) {
    platform::Application::sendEvent(event);
    if (!event || event->type() != platform::Event::Type::Touches ||
        !ReaderManager::sharedManager().isReading()) {
        return;
    }
    const platform::Touch* touch = platform::anyTouch(event->allTouches());
    if (touch && touch->phase() == platform::Touch::Phase::Began) {
        setIdleTimerDisabled(true);
    }
}

void QVApplication::setIdleTimerDisabled(bool disabled) {
    // Since an unchanged value stops here, later touches do not extend the wait: with touches at 0
    // s and 200 s the timer still fires at 300 s.
    if (disabled == isIdleTimerDisabled()) {
        return;
    }
    platform::Application::setIdleTimerDisabled(disabled);
    if (disabled) {
        restartOccupyingTimer();
    } else {
        dropOccupyingTimer();
    }
}

void QVApplication::enableIdleTimer() {
    setIdleTimerDisabled(false);
}

void QVApplication::restartOccupyingTimer() {
    const bool running = rOccupyingTimer_ && rOccupyingTimer_->isValid();
    // With no book open, switching the idle timer off starts no timer, so it stays off until
    // something calls the setter with false.
    if (!ReaderManager::sharedManager().isReading()) {
        if (running) {
            dropOccupyingTimer();
        }
        return;
    }
    if (running) {
        rOccupyingTimer_->fireAfter(kOccupyingIntervalMs);
        return;
    }
    rOccupyingTimer_ = platform::Timer::scheduled(
        kOccupyingIntervalMs, false, [this](platform::Timer&) { enableIdleTimer(); }, this);
}

void QVApplication::dropOccupyingTimer() {
    if (rOccupyingTimer_) {
        rOccupyingTimer_->invalidate();
        rOccupyingTimer_.reset();
    }
}
