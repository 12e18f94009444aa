/*
 * Turns the distance between two fingers into a scale and its rate of change. The second finger
 * down sets the starting distance; once the distance has changed enough the pinch begins, and each
 * later move multiplies the reference scale by the ratio of the distances. setScale() moves that
 * reference mid-pinch. One finger lifting ends it, with the velocity kept for reading afterwards.
 */
#include "platform/views/PinchGestureRecognizer.h"

#include <QtCore/QLineF>

#include <cmath>

namespace platform {

PinchGestureRecognizer::PinchGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent) {}

qreal PinchGestureRecognizer::distance() const {
    if (numberOfTouches() < 2) {
        return 0;
    }
    return QLineF(touches()[0]->locationInWindow(), touches()[1]->locationInWindow()).length();
}

void PinchGestureRecognizer::setScale(qreal scale) {
    scale_ = scale;
    referenceScale_ = scale;
    const qreal d = distance();
    // A zero distance is not taken as the reference, as touchesMoved divides by it.
    if (d > 0) {
        referenceDistance_ = d;
    }
    // Samples of the old scale would read as a jump.
    samples_.clear();
}

qreal PinchGestureRecognizer::velocity() const {
    if (numberOfTouches() < 2) {
        return endVelocity_;
    }
    return samples_.velocity(Touch::currentTimestamp());
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, Event* event) {
    // Only the first two fingers count.
    int followed = numberOfTouches() - static_cast<int>(touches.size());
    for (Touch* touch : touches) {
        if (followed >= 2) {
            ignoreTouch(touch, event);
        } else {
            ++followed;
        }
    }
    if (numberOfTouches() == 2 && state() == State::Possible) {
        startDistance_ = distance();
        referenceDistance_ = startDistance_;
        referenceScale_ = 1;
        scale_ = 1;
        samples_.clear();
        samples_.add(Touch::currentTimestamp(), scale_);
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, Event*) {
    if (numberOfTouches() < 2 || referenceDistance_ <= 0) {
        return;
    }
    const qreal d = distance();
    if (state() == State::Possible) {
        // Measured from the start, not the reference, so setScale() can't alter when the pinch
        // begins; spreading and closing both count.
        if (std::abs(d - startDistance_) <= kHysteresis) {
            return;
        }
    }
    // Fingers 200 apart at setScale(1), then 300 apart, give 1 * 300 / 200 = 1.5.
    scale_ = referenceScale_ * d / referenceDistance_;
    samples_.add(Touch::currentTimestamp(), scale_);
    if (state() == State::Possible) {
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, Event*) {
    if (state() == State::Began || state() == State::Changed) {
        // Read before the state changes, while the lifting finger still counts and velocity() uses
        // the samples.
        endVelocity_ = velocity();
        setState(State::Ended);
    } else if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Cancelled);
    } else if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    startDistance_ = 0;
    referenceDistance_ = 0;
    referenceScale_ = 1;
    scale_ = 1;
    samples_.clear();
    endVelocity_ = 0;
}

} // namespace platform
