/*
 * Turns finger moves into a drag that follows the fingers' centroid, kept in window coordinates
 * and converted only when a caller asks for a view's. The touch handlers keep the origin, the last
 * centroid and the velocity samples in step; when a finger joins or leaves, origin and samples
 * shift together. The state goes from Possible to Began and, on later moves, Changed, then to
 * Ended or Cancelled, or straight to Failed when no drag began.
 */
#include "platform/views/PanGestureRecognizer.h"

#include "platform/views/View.h"

#include <QtCore/QLineF>

#include <algorithm>

namespace platform {

namespace {

QPointF toView(const QPointF& inWindow, const View* view) {
    return view ? view->convertPointFromView(inWindow, nullptr) : inWindow;
}

QPointF toWindow(const QPointF& inView, const View* view) {
    return view ? view->convertPointToView(inView, nullptr) : inView;
}

QPointF centroidWithout(const TouchSet& all, const TouchSet& without) {
    QPointF sum;
    int count = 0;
    for (const Touch* touch : all) {
        if (std::find(without.begin(), without.end(), touch) == without.end()) {
            sum += touch->locationInWindow();
            ++count;
        }
    }
    return count == 0 ? QPointF() : sum / count;
}

} // namespace

PanGestureRecognizer::PanGestureRecognizer(QObject* parent)
    : GestureRecognizer(parent) {}

void PanGestureRecognizer::setMinimumNumberOfTouches(int count) {
    minimumTouches_ = std::max(1, count);
}

void PanGestureRecognizer::setMaximumNumberOfTouches(int count) {
    maximumTouches_ = std::max(1, count);
}

QPointF PanGestureRecognizer::currentCentroid() const {
    // After the last touch goes, the stored centroid keeps the translation readable.
    return touches().empty() ? lastCentroid_ : centroid(touches());
}

QPointF PanGestureRecognizer::translationInView(const View* view) const {
    if (!tracking_) {
        return {};
    }
    // Converting both points before subtracting cancels the view's position, leaving only its
    // scale or rotation.
    return toView(currentCentroid(), view) - toView(origin_, view);
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view) {
    const QPointF now = currentCentroid();
    // With the centroid at x 150 and 20 wanted, the origin goes to 130, so later moves add to the
    // 20.
    origin_ = toWindow(toView(now, view) - translation, view);
}

QPointF PanGestureRecognizer::velocityInView(const View* view) const {
    QPointF velocity = endVelocity_;
    if (!touches().empty()) {
        velocity = samples_.velocity(Touch::currentTimestamp());
    }
    const QPointF at = currentCentroid();
    // Converts the movement of one millisecond, as a velocity is no point: 500 points per second
    // becomes a 0.5 step from the centroid, scaled back up afterwards.
    return (toView(at + velocity / 1000.0, view) - toView(at, view)) * 1000.0;
}

void PanGestureRecognizer::addSample() {
    samples_.add(Touch::currentTimestamp(), centroid(touches()));
}

void PanGestureRecognizer::rebaseAfterTouchChange(const QPointF& oldCentroid) {
    // A finger added or lifted moves the centroid; the translation must not jump with it.
    const QPointF shift = centroid(touches()) - oldCentroid;
    origin_ += shift;
    samples_.shift(shift);
    lastCentroid_ = centroid(touches());
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, Event* event) {
    // Fingers beyond the maximum are not followed; the ones that came first are.
    const int earlier = numberOfTouches() - static_cast<int>(touches.size());
    TouchSet accepted;
    for (Touch* touch : touches) {
        // With a maximum of 2 and one finger down, two landing together give 1 + 0 (accepted),
        // then 1 + 1 (ignored).
        if (earlier + static_cast<int>(accepted.size()) >= maximumTouches_) {
            ignoreTouch(touch, event);
        } else {
            accepted.push_back(touch);
        }
    }
    if (accepted.empty()) {
        return;
    }
    if (!tracking_) {
        tracking_ = true;
        origin_ = centroid(this->touches());
        lastCentroid_ = origin_;
        samples_.clear();
        addSample();
        return;
    }
    rebaseAfterTouchChange(centroidWithout(this->touches(), accepted));
    addSample();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, Event*) {
    if (!tracking_) {
        return;
    }
    lastCentroid_ = centroid(touches());
    addSample();
    // Too few fingers change no state, though the centroid and samples above are kept current.
    if (numberOfTouches() < minimumTouches_) {
        return;
    }
    if (state() == State::Possible) {
        if (QLineF(origin_, lastCentroid_).length() > kHysteresis) {
            setState(State::Began);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) {
    const int remaining = numberOfTouches() - static_cast<int>(touches.size());
    if (state() == State::Began || state() == State::Changed) {
        if (remaining < minimumTouches_) {
            lastCentroid_ = centroid(this->touches());
            // The lifting fingers still count in touches(), so this reads the samples;
            // velocityInView converts the kept window value later.
            endVelocity_ = velocityInView(nullptr);
            setState(State::Ended);
            return;
        }
    } else if (state() == State::Possible && remaining == 0) {
        setState(State::Failed);
        return;
    }
    if (remaining > 0) {
        const QPointF before = centroid(this->touches());
        const QPointF after = centroidWithout(this->touches(), touches);
        // Fingers at x 100 and 200: when the second lifts, the centroid goes from 150 to 100 and
        // the origin moves by -50 too, so the translation holds.
        origin_ += after - before;
        samples_.shift(after - before);
        lastCentroid_ = after;
    }
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    lastCentroid_ = centroid(touches());
    if (state() == State::Began || state() == State::Changed) {
        setState(State::Cancelled);
    } else if (state() == State::Possible) {
        setState(State::Failed);
    }
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Makes the translation read zero and the next touch down set a new origin.
    tracking_ = false;
    samples_.clear();
    origin_ = {};
    endVelocity_ = {};
}

} // namespace platform
