/*
 * Tells a held press from a tap or a drag with one timer slot that serves two turns: the press
 * time while the fingers are down, and the longest gap between taps while they are up. The press
 * timer moves the state from Possible to Began, and touch events then carry it to Changed and
 * Ended. Moving too far, lifting early or adding a finger too many fails it. The count of taps
 * survives each lift and is cleared by reset().
 */
#include "platform/views/LongPressGestureRecognizer.h"

#include "platform/views/TapGestureRecognizer.h"

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>

namespace platform {

LongPressGestureRecognizer::LongPressGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent) {}

// The pending callback captures this, so it must not outlive the recogniser.
LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::setMinimumPressDuration(double seconds) {
    minimumDuration_ = std::max(0.0, seconds);
}

void LongPressGestureRecognizer::setAllowableMovement(qreal points) {
    allowableMovement_ = std::max<qreal>(0, points);
}

void LongPressGestureRecognizer::setNumberOfTouchesRequired(int touches) {
    touchesRequired_ = std::max(1, touches);
}

void LongPressGestureRecognizer::setNumberOfTapsRequired(int taps) {
    tapsRequired_ = std::max(0, taps);
}

// Zero stands for no timer, so a second call does nothing.
void LongPressGestureRecognizer::cancelTimer() {
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
        timer_ = 0;
    }
}

void LongPressGestureRecognizer::startPressTimer() {
    cancelTimer();
    timer_ = Clock::current().schedule(
        std::llround(minimumDuration_ * 1000),
        [this] {
            timer_ = 0;
            if (state() == State::Possible && numberOfTouches() == touchesRequired_) {
                setState(State::Began);
            }
        },
        this);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, Event* event) {
    if (state() != State::Possible) {
        // Fingers added after the press began are not followed.
        for (Touch* touch : touches) {
            ignoreTouch(touch, event);
        }
        return;
    }
    // Stops the wait for the next tap, or a press time begun with fewer fingers.
    cancelTimer();
    for (const Touch* touch : touches) {
        starts_[touch] = touch->locationInWindow();
    }
    if (numberOfTouches() > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // During the taps asked for first, the fingers are expected to lift, not to press.
    if (numberOfTouches() == touchesRequired_ && tapsDone_ == tapsRequired_) {
        // With two fingers required, the first alone starts nothing and the press time counts from
        // the second.
        startPressTimer();
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    if (state() == State::Possible) {
        for (const Touch* touch : touches) {
            // Measured from where the finger came down, not from the last event, so slow drift
            // adds up.
            const auto it = starts_.find(touch);
            if (it != starts_.end() &&
                QLineF(it->second, touch->locationInWindow()).length() > allowableMovement_) {
                setState(State::Failed);
                return;
            }
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) {
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Ended);
        return;
    }
    if (state() != State::Possible) {
        return;
    }
    cancelTimer();
    // A lift before the press time counts as one of the taps asked for first, else fails.
    const int remaining = numberOfTouches() - static_cast<int>(touches.size());
    // The timer is already stopped here: when one of two fingers lifts, the press can no longer
    // begin, and the outcome waits for the other.
    if (remaining > 0) {
        return;
    }
    if (tapsDone_ < tapsRequired_) {
        ++tapsDone_;
        starts_.clear();
        // The next finger down cancels this wait; if none comes in time, the attempt fails.
        timer_ = Clock::current().schedule(
            TapGestureRecognizer::kMaximumTapIntervalMs,
            [this] {
                timer_ = 0;
                if (state() == State::Possible) {
                    setState(State::Failed);
                }
            },
            this);
        return;
    }
    setState(State::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    cancelTimer();
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Cancelled);
    } else if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimer();
    tapsDone_ = 0;
    starts_.clear();
}

} // namespace platform
