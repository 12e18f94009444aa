/*
 * Judges a stroke by how far the centre of the fingers has moved from its start, and sets the
 * recogniser's state to Ended or Failed. Touch down records the time and place, moves compare the
 * distance with the allowed directions, and a lift or cancel while still undecided fails it. Reset
 * clears the record for the next stroke.
 */
#include "platform/views/SwipeGestureRecognizer.h"

#include <QtCore/QLineF>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Movement in a wrong direction beyond this fails the swipe early.
constexpr qreal kWrongWayTolerance = 15;

} // namespace

SwipeGestureRecognizer::SwipeGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent) {}

void SwipeGestureRecognizer::setNumberOfTouchesRequired(int touches) {
    touchesRequired_ = std::max(1, touches);
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, Event*) {
    if (numberOfTouches() > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // The time limit runs from the first finger down, although the start point is taken again as
    // further fingers land.
    if (!started_) {
        started_ = true;
        startTime_ = Touch::currentTimestamp();
    }
    // The stroke is measured from where all the required fingers are down.
    start_ = centroid(touches());
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, Event*) {
    if (numberOfTouches() != touchesRequired_) {
        return;
    }
    if (Touch::currentTimestamp() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    const QPointF d = centroid(touches()) - start_;
    // Each entry splits the movement into progress and sideways drift. A move of (60, 20) gives
    // Right 60 along and 20 of drift, within the allowed 30, so the swipe ends.
    const struct {
        unsigned bit;
        qreal along;
        qreal drift;
    } options[] = {
        {Right, d.x(), std::abs(d.y())},
        {Left, -d.x(), std::abs(d.y())},
        {Up, -d.y(), std::abs(d.x())},
        {Down, d.y(), std::abs(d.x())},
    };
    qreal bestAlong = -1;
    for (const auto& option : options) {
        if ((direction_ & option.bit) == 0) {
            continue;
        }
        if (option.along >= kMinimumDistance && option.drift <= option.along * kMaximumDrift) {
            setState(State::Ended);
            return;
        }
        // A direction stays in the running while its drift is within half its progress plus 15
        // points: 10 points along allow 20 sideways.
        if (option.drift <= std::max<qreal>(option.along, 0) * kMaximumDrift + kWrongWayTolerance) {
            bestAlong = std::max(bestAlong, option.along);
        }
    }
    const qreal moved = std::hypot(d.x(), d.y());
    // Fails once the fingers have moved more than 15 points and no allowed direction still in the
    // running shows any progress.
    if (moved > kWrongWayTolerance && bestAlong <= 0) {
        setState(State::Failed);
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event*) {
    if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void SwipeGestureRecognizer::reset() {
    GestureRecognizer::reset();
    started_ = false;
    start_ = {};
    startTime_ = 0;
}

} // namespace platform
