/*
 * Keeps a gesture recogniser's actions, delegate, failure requirements, followed touches and last
 * location. It does not decide states itself: setState only passes a request to the shared
 * TouchDispatcher, and applyState is the way back, storing the state, emitting the signal and
 * running the actions. Touches come in through the deliver functions, which keep touches_ and
 * lastLocation_ in step around the overridable hooks. Subclass hooks, slots and actions may delete
 * the recogniser, so code that runs after them checks a QPointer to itself first.
 */
#include "platform/views/GestureRecognizer.h"

#include "platform/views/Event.h"
#include "platform/views/TouchDispatcher.h"
#include "platform/views/View.h"

#include <algorithm>

namespace platform {

bool GestureRecognizerDelegate::gestureRecognizerShouldBegin(GestureRecognizer*) {
    return true;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldReceiveTouch(GestureRecognizer*, Touch*) {
    return true;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer*,
                                                                               GestureRecognizer*) {
    return false;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldRequireFailureOf(GestureRecognizer*,
                                                                        GestureRecognizer*) {
    return false;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer*,
                                                                          GestureRecognizer*) {
    return false;
}

GestureRecognizer::GestureRecognizer(QObject* parent)
    : QObject(parent) {}

GestureRecognizer::~GestureRecognizer() {
    // The subclass part is already destroyed here, so a virtual call made back on this object
    // reaches only this class's versions. The flag is true only here; setEnabled and setView pass
    // false because the object lives on.
    TouchDispatcher::shared().detach(this, true);
}

void GestureRecognizer::addTarget(QObject* target, Action action) {
    // The empty key skips the duplicate check in addAction, as two std::functions cannot be
    // compared. The same function added twice therefore runs twice.
    addAction(target, {}, std::move(action));
}

void GestureRecognizer::addAction(QObject* target, const QByteArray& key, Action action) {
    if (!action) {
        return;
    }
    if (!key.isEmpty()) {
        const bool known = std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) {
            return t.target.isWatched() && t.target.get() == target && t.key == key;
        });
        if (known) {
            return;
        }
    }
    Target entry;
    entry.target.reset(target);
    entry.key = key;
    entry.action = std::move(action);
    targets_.push_back(std::move(entry));
}

void GestureRecognizer::removeAction(QObject* target, const QByteArray& key) {
    std::erase_if(targets_, [&](const Target& t) {
        return t.target.isWatched() && t.target.get() == target && t.key == key;
    });
}

void GestureRecognizer::removeTarget(QObject* target) {
    // Functions added without a target can be removed only this way, together with all the others.
    if (target == nullptr) {
        targets_.clear();
        return;
    }
    std::erase_if(targets_, [&](const Target& t) {
        return t.target.isWatched() && t.target.get() == target;
    });
}

int GestureRecognizer::actionCount() const {
    // Entries of a destroyed target stay in targets_, so the vector's size can be larger than this
    // count.
    return static_cast<int>(std::count_if(targets_.begin(), targets_.end(),
                                          [](const Target& t) { return !t.target.expired(); }));
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // The flag is stored before detaching, so anything that runs during the detach already sees
    // isEnabled() as false.
    if (!enabled) {
        TouchDispatcher::shared().detach(this, false);
    }
}

View* GestureRecognizer::view() const {
    return view_.data();
}

void GestureRecognizer::setView(View* view) {
    if (view_ == view) {
        return;
    }
    // Detaching comes before the assignment, so code that runs during it still finds the old view
    // in view().
    TouchDispatcher::shared().detach(this, false);
    view_ = view;
}

GestureRecognizerDelegate* GestureRecognizer::delegate() const {
    return delegate_.get();
}

void GestureRecognizer::setDelegate(GestureRecognizerDelegate* delegate) {
    delegate_.reset(delegate);
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer* other) {
    // A recogniser waiting for itself to fail could never leave Possible.
    if (other == nullptr || other == this) {
        return;
    }
    // Destroyed recognisers leave null pointers behind; they are swept out here so the list does
    // not grow with them.
    std::erase_if(failureRequirements_,
                  [](const QPointer<GestureRecognizer>& r) { return r.isNull(); });
    if (std::find(failureRequirements_.begin(), failureRequirements_.end(), other) ==
        failureRequirements_.end()) {
        failureRequirements_.emplace_back(other);
    }
}

std::vector<GestureRecognizer*> GestureRecognizer::failureRequirements() const {
    std::vector<GestureRecognizer*> result;
    for (const auto& r : failureRequirements_) {
        if (r) {
            result.push_back(r.data());
        }
    }
    return result;
}

QPointF GestureRecognizer::locationInView(const View* view) const {
    // Once the last touch is forgotten, the centroid stored by the latest delivery stands in, so a
    // location can still be read after the gesture ended.
    const QPointF inWindow = touches_.empty() ? lastLocation_ : centroid(touches_);
    return view ? view->convertPointFromView(inWindow, nullptr) : inWindow;
}

QPointF GestureRecognizer::locationOfTouch(int index, const View* view) const {
    if (index < 0 || index >= numberOfTouches()) {
        return {};
    }
    return touches_[static_cast<size_t>(index)]->locationInView(view);
}

bool GestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer*) const {
    return true;
}

bool GestureRecognizer::canBePreventedByGestureRecognizer(const GestureRecognizer*) const {
    return true;
}

bool GestureRecognizer::shouldRequireFailureOfGestureRecognizer(const GestureRecognizer*) const {
    return false;
}

bool GestureRecognizer::shouldBeRequiredToFailByGestureRecognizer(const GestureRecognizer*) const {
    return false;
}

void GestureRecognizer::touchesBegan(const TouchSet&, Event*) {}
void GestureRecognizer::touchesMoved(const TouchSet&, Event*) {}
void GestureRecognizer::touchesEnded(const TouchSet&, Event*) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, Event*) {}
void GestureRecognizer::reset() {}

void GestureRecognizer::setState(State state) {
    // Nothing is stored here. state_ changes only in applyState and resetForDispatcher, so a
    // subclass must not assume that it got the state it asked for.
    TouchDispatcher::shared().requestState(this, state);
}

void GestureRecognizer::ignoreTouch(Touch* touch, Event*) {
    TouchDispatcher::shared().ignoreTouch(this, touch);
}

QPointF GestureRecognizer::centroid(const TouchSet& touches) {
    if (touches.empty()) {
        return {};
    }
    // Touches at (0, 0) and (10, 20) give (5, 10).
    QPointF sum;
    for (const Touch* touch : touches) {
        sum += touch->locationInWindow();
    }
    return sum / static_cast<qreal>(touches.size());
}

void GestureRecognizer::applyState(State state) {
    state_ = state;
    // Any state other than Possible ends the wait that isWaitingForFailure reports.
    if (state != State::Possible) {
        pendingState_ = State::Possible;
    }
    // A slot of stateChanged may delete this recogniser; the actions run only if it survived.
    const QPointer<GestureRecognizer> self(this);
    Q_EMIT stateChanged(state);
    if (self && state != State::Possible && state != State::Failed) {
        sendActions();
    }
}

void GestureRecognizer::sendActions() {
    const QPointer<GestureRecognizer> self(this);
    // Actions may add or remove targets, or delete this recogniser.
    const std::vector<Target> targets = targets_;
    // The loop runs over a copy: an action added meanwhile waits for the next state change, and
    // one removed meanwhile still runs this time.
    for (const Target& target : targets) {
        if (!self) {
            return;
        }
        // Checked on every round, because an earlier action may have destroyed a later one's
        // target.
        if (target.target.expired()) {
            continue;
        }
        target.action(this);
    }
}

void GestureRecognizer::deliverBegan(const TouchSet& touches, Event* event) {
    for (Touch* touch : touches) {
        // A touch listed twice would count double in the centroid and in numberOfTouches.
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
            touches_.push_back(touch);
        }
    }
    lastLocation_ = centroid(touches_);
    touchesBegan(touches, event);
}

void GestureRecognizer::deliverMoved(const TouchSet& touches, Event* event) {
    lastLocation_ = centroid(touches_);
    touchesMoved(touches, event);
}

void GestureRecognizer::deliverEnded(const TouchSet& touches, Event* event) {
    // Taken while the ending touches are still in the list, since forgetting them below may empty
    // it.
    lastLocation_ = centroid(touches_);
    const QPointer<GestureRecognizer> self(this);
    touchesEnded(touches, event);
    if (self) {
        for (Touch* touch : touches) {
            forgetTouch(touch);
        }
    }
}

void GestureRecognizer::deliverCancelled(const TouchSet& touches, Event* event) {
    lastLocation_ = centroid(touches_);
    const QPointer<GestureRecognizer> self(this);
    touchesCancelled(touches, event);
    if (self) {
        for (Touch* touch : touches) {
            forgetTouch(touch);
        }
    }
}

void GestureRecognizer::forgetTouch(Touch* touch) {
    std::erase(touches_, touch);
}

void GestureRecognizer::resetForDispatcher() {
    touches_.clear();
    pendingState_ = State::Possible;
    // Remembered before the overwrite, so a recogniser that was already Possible emits nothing.
    // The fields are cleared ahead of reset() and the signal, so both see no touches and state()
    // as Possible; lastLocation_ is kept.
    const bool changed = state_ != State::Possible;
    state_ = State::Possible;
    reset();
    if (changed) {
        Q_EMIT stateChanged(State::Possible);
    }
}

} // namespace platform
