/*
 * Counts fingers and completed taps to decide between Ended and Failed. Each tap gathers fingers
 * in touchesBegan, is checked for drift in touchesMoved and is counted in touchesEnded once the
 * last finger lifts. Between taps a timer runs that fails the gesture unless a new touch cancels
 * it, and reset clears the counters for the next attempt.
 */
#include "platform/views/TapGestureRecognizer.h"

#include <QtCore/QLineF>

#include <algorithm>

namespace platform {

TapGestureRecognizer::TapGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent) {}

TapGestureRecognizer::~TapGestureRecognizer() {
    // The pending callback captures this, so it must not outlive the recognizer.
    cancelTimer();
}

void TapGestureRecognizer::setNumberOfTapsRequired(int taps) {
    tapsRequired_ = std::max(1, taps);
}

void TapGestureRecognizer::setNumberOfTouchesRequired(int touches) {
    touchesRequired_ = std::max(1, touches);
}

bool TapGestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer* prevented) const {
    const auto* tap = qobject_cast<const TapGestureRecognizer*>(prevented);
    // With one tap required here, a recognizer needing two is spared, while one needing a single
    // tap can be prevented.
    return tap == nullptr || tap->numberOfTapsRequired() <= tapsRequired_;
}

void TapGestureRecognizer::cancelTimer() {
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
        timer_ = 0;
    }
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, Event*) {
    cancelTimer();
    // No fingers seen after a finished tap means that the next tap is starting; fingers that join
    // it later are not measured against the first tap.
    if (tapsDone_ > 0 && fingersSeen_ == 0 &&
        QLineF(firstTap_, centroid(touches)).length() > kMaximumTapDistance) {
        setState(State::Failed);
        return;
    }
    for (const Touch* touch : touches) {
        starts_[touch] = touch->locationInWindow();
    }
    fingersSeen_ += static_cast<int>(touches.size());
    fingersDown_ += static_cast<int>(touches.size());
    if (fingersSeen_ > touchesRequired_) {
        setState(State::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    for (const Touch* touch : touches) {
        const auto it = starts_.find(touch);
        if (it != starts_.end() &&
            QLineF(it->second, touch->locationInWindow()).length() > kAllowableMovement) {
            setState(State::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) {
    fingersDown_ -= static_cast<int>(touches.size());
    // The tap is judged only when all fingers are up, so they may lift one by one.
    if (fingersDown_ > 0) {
        return;
    }
    if (fingersSeen_ != touchesRequired_) {
        setState(State::Failed);
        return;
    }
    if (tapsDone_ == 0) {
        firstTap_ = centroid(this->touches());
    }
    ++tapsDone_;
    // The finger count and start points belong to one tap, while tapsDone_ and firstTap_ carry
    // over to the next.
    fingersSeen_ = 0;
    starts_.clear();
    if (tapsDone_ >= tapsRequired_) {
        setState(State::Ended);
        return;
    }
    // The next tap has to come in time.
    timer_ = Clock::current().schedule(
        kMaximumTapIntervalMs,
        [this] {
            // The timer has fired, so its id is cleared first and cancelTimer finds nothing to
            // cancel.
            timer_ = 0;
            if (state() == State::Possible) {
                setState(State::Failed);
            }
        },
        this);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    setState(State::Failed);
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    cancelTimer();
    tapsDone_ = 0;
    fingersSeen_ = 0;
    fingersDown_ = 0;
    starts_.clear();
}

} // namespace platform
