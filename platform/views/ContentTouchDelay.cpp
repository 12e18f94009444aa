/*
 * Ties a one-shot timer to the recognizer's state: the first touch starts it, and its firing, a
 * lift or a cancel sets Failed. timer_ holds the pending timer's id, or 0 when there is none.
 */
#include "platform/views/ContentTouchDelay.h"

#include <cmath>

namespace platform {

ContentTouchDelay::ContentTouchDelay(QObject* parent)
    : GestureRecognizer(parent) {
    setName(QStringLiteral("ScrollView.delayContentTouches"));
    setDelaysTouchesBegan(true);
    setDelaysTouchesEnded(false);
    setCancelsTouchesInView(false);
}

ContentTouchDelay::~ContentTouchDelay() {
    stopTimer();
}

void ContentTouchDelay::touchesBegan(const TouchSet& touches, Event* event) {
    GestureRecognizer::touchesBegan(touches, event);
    // A second finger landing while the timer runs does not restart the 150 ms.
    if (timer_ == 0 && state() == State::Possible) {
        const auto delayMs = static_cast<qint64>(std::lround(kDelaySeconds * 1000));
        timer_ = Clock::current().schedule(
            delayMs,
            [this] {
                // The id is spent once the timer fires; zero lets a later touch schedule anew.
                timer_ = 0;
                setState(State::Failed);
            },
            this);
    }
}

void ContentTouchDelay::touchesEnded(const TouchSet& touches, Event* event) {
    GestureRecognizer::touchesEnded(touches, event);
    setState(State::Failed);
}

void ContentTouchDelay::touchesCancelled(const TouchSet& touches, Event* event) {
    GestureRecognizer::touchesCancelled(touches, event);
    setState(State::Failed);
}

void ContentTouchDelay::reset() {
    // A timer left over from this touch would fail the next one early.
    stopTimer();
    GestureRecognizer::reset();
}

void ContentTouchDelay::stopTimer() {
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
        timer_ = 0;
    }
}

} // namespace platform
