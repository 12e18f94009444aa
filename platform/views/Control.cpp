/*
 * Keeps a list of actions and runs those whose event mask matches, and turns one tracked touch
 * into control events. A touch opens a session in touchesBegan(), moves report drags, and
 * stopTracking() closes it on a lift, a cancel or a disable. The session and tracking are
 * separate: a hook may decline to follow the touch while its events still go out. Hooks, slots and
 * actions are outside code that may delete the control, hence the QPointer checks between steps.
 */
#include "platform/views/Control.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"

#include <algorithm>

namespace platform {

Control::Control(const QRectF& frame)
    : View(frame) {}

Control::~Control() = default;

// ---- Target-action ----

void Control::addEntry(QObject* target, const QByteArray& key, Action action, unsigned events) {
    if (events == 0 || !action) {
        return;
    }
    pruneDeadTargets();
    if (!key.isEmpty()) {
        for (Entry& entry : entries_) {
            if (entry.key == key && entry.target.get() == target) {
                // The merged entry keeps its first place in the order of actions.
                entry.events |= events;
                return;
            }
        }
    }
    Entry entry;
    entry.target.reset(target);
    entry.key = key;
    entry.events = events;
    entry.action = std::move(action);
    entries_.push_back(std::move(entry));
}

void Control::addTarget(QObject* target, Action action, unsigned events) {
    addEntry(target, QByteArray(), std::move(action), events);
}

void Control::removeEntries(QObject* target, const QByteArray& key, bool matchKey,
                            unsigned events) {
    for (Entry& entry : entries_) {
        const bool targetMatches = target == nullptr || entry.target.get() == target;
        // matchKey separates "whatever the key" from "the empty key", which function actions
        // carry.
        const bool keyMatches = !matchKey || entry.key == key;
        if (targetMatches && keyMatches) {
            // An entry for TouchDown and TouchUpInside (0x41) that loses TouchUpInside (0x40)
            // keeps 0x01 and stays; losing AllEvents leaves 0, and it is erased below.
            entry.events &= ~events;
        }
    }
    std::erase_if(entries_, [](const Entry& entry) { return entry.events == 0; });
    pruneDeadTargets();
}

void Control::removeTarget(QObject* target, unsigned events) {
    removeEntries(target, QByteArray(), false, events);
}

void Control::pruneDeadTargets() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.target.expired(); });
}

std::vector<QObject*> Control::allTargets() const {
    std::vector<QObject*> targets;
    for (const Entry& entry : entries_) {
        QObject* target = entry.target.get();
        if (target != nullptr &&
            std::find(targets.begin(), targets.end(), target) == targets.end()) {
            targets.push_back(target);
        }
    }
    return targets;
}

unsigned Control::allControlEvents() const {
    unsigned events = 0;
    for (const Entry& entry : entries_) {
        if (!entry.target.expired()) {
            events |= entry.events;
        }
    }
    return events;
}

int Control::actionCount(unsigned events) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [events](const Entry& e) {
            return (e.events & events) != 0 && !e.target.expired();
        }));
}

void Control::sendActionsForControlEvents(unsigned events, Event* event) {
    // Actions may add or remove actions, or delete this control: run from a copy and stop when
    // the control is gone.
    std::vector<Entry> due;
    for (const Entry& entry : entries_) {
        // One shared bit is enough, and the entry is copied once: TouchDown with TouchDownRepeat
        // (0x3) runs an action listening for both a single time.
        if ((entry.events & events) != 0) {
            due.push_back(entry);
        }
    }
    const QPointer<Control> self(this);
    for (const Entry& entry : due) {
        if (!self) {
            return;
        }
        // Checked at each step because an earlier action can destroy a later one's target. An
        // action removed meanwhile still runs, as it is in the copy.
        if (entry.target.expired()) {
            continue;
        }
        entry.action(this, event);
    }
    if (self) {
        pruneDeadTargets();
    }
}

// ---- State ----

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // enabled_ is already false here, so the cancel hook and the TouchCancel actions find the
    // control disabled. They receive a null event.
    if (!enabled && touchSession_) {
        stopTracking(true, nullptr);
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    stateDidChange();
}

// The bits add up: highlighted and selected together give 1 | 4 = 5. StateFocused is not set here.
unsigned Control::state() const {
    unsigned state = StateNormal;
    if (highlighted_) {
        state |= StateHighlighted;
    }
    if (!enabled_) {
        state |= StateDisabled;
    }
    if (selected_) {
        state |= StateSelected;
    }
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    if (horizontalAlignment_ != alignment) {
        horizontalAlignment_ = alignment;
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    if (verticalAlignment_ != alignment) {
        verticalAlignment_ = alignment;
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void Control::stateDidChange() {
    setNeedsDisplay();
}

// ---- Tracking ----

bool Control::beginTracking(Touch*, Event*) {
    return true;
}

bool Control::continueTracking(Touch*, Event*) {
    return true;
}

void Control::endTracking(Touch*, Event*) {}

void Control::cancelTracking(Event*) {}

bool Control::isInsideForTracking(const QPointF& point) const {
    // With bounds of 100x40 at the origin, the area runs from -70 to 170 across and from -70 to
    // 110 down.
    const QRectF area =
        bounds().adjusted(-kTrackingMargin, -kTrackingMargin, kTrackingMargin, kTrackingMargin);
    return area.contains(point);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer* recognizer) {
    // Recognizers attached to this control itself are left alone, as are double taps and
    // multi-finger taps; they get the View's answer.
    if (blocksAncestorTap() && recognizer != nullptr && recognizer->view() != this) {
        if (const auto* tap = qobject_cast<TapGestureRecognizer*>(recognizer)) {
            if (tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1) {
                return false;
            }
        }
    }
    return View::gestureRecognizerShouldBegin(recognizer);
}

void Control::touchesBegan(const TouchSet& touches, Event* event) {
    // A disabled control hands the touch on, but a further finger during a session is swallowed,
    // so trackedTouch_ never changes midway.
    if (!enabled_ || touchSession_) {
        if (!touchSession_) {
            View::touchesBegan(touches, event);
        }
        return;
    }
    Touch* touch = anyTouch(touches);
    if (touch == nullptr) {
        return;
    }
    const QPointer<Control> self(this);
    touchSession_ = true;
    trackedTouch_ = touch;
    touchInside_ = true;
    setHighlighted(true);
    const bool accepted = beginTracking(touch, event);
    // beginTracking() can be overridden and setTracking() runs slots, so each is followed by its
    // own check.
    if (!self) {
        return;
    }
    setTracking(accepted);
    if (!self) {
        return;
    }
    unsigned events = TouchDown;
    if (touch->tapCount() > 1) {
        events |= TouchDownRepeat;
    }
    sendActionsForControlEvents(events, event);
}

void Control::touchesMoved(const TouchSet& touches, Event* event) {
    if (!touchSession_) {
        View::touchesMoved(touches, event);
        return;
    }
    if (std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) {
        return;
    }
    const QPointer<Control> self(this);
    const bool inside = isInsideForTracking(trackedTouch_->locationInView(this));
    const bool wasInside = touchInside_;
    // Stored before the highlight and the hook, so an override that asks isTouchInside() gets the
    // new position; wasInside keeps the old one to detect a crossing.
    touchInside_ = inside;
    setHighlighted(inside);
    // Once the hook has declined, it is not asked again for this touch.
    if (tracking_) {
        const bool goesOn = continueTracking(trackedTouch_, event);
        if (!self) {
            return;
        }
        setTracking(goesOn);
        // The hook or a slot may have disabled the control, which already closed the session with
        // TouchCancel; no drag event may follow that.
        if (!self || !touchSession_) {
            return;
        }
    }
    unsigned events = inside ? TouchDragInside : TouchDragOutside;
    // A crossing is sent along with the drag: leaving gives TouchDragOutside | TouchDragExit
    // (0x28) in one pass, so an action listening for both runs once.
    if (inside != wasInside) {
        events |= inside ? TouchDragEnter : TouchDragExit;
    }
    sendActionsForControlEvents(events, event);
}

void Control::touchesEnded(const TouchSet& touches, Event* event) {
    if (!touchSession_) {
        View::touchesEnded(touches, event);
        return;
    }
    if (std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) {
        return;
    }
    // Measured again at the lift, since the value from the last move may be out of date.
    touchInside_ = isInsideForTracking(trackedTouch_->locationInView(this));
    stopTracking(false, event);
}

void Control::touchesCancelled(const TouchSet& touches, Event* event) {
    if (!touchSession_) {
        View::touchesCancelled(touches, event);
        return;
    }
    if (std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) {
        return;
    }
    stopTracking(true, event);
}

void Control::setTracking(bool tracking) {
    if (tracking_ == tracking) {
        return;
    }
    tracking_ = tracking;
    Q_EMIT trackingChanged(tracking);
}

void Control::stopTracking(bool cancelled, Event* event) {
    Touch* touch = trackedTouch_;
    const bool wasTracking = tracking_;
    const bool inside = touchInside_;
    // Cleared before any outside code runs, with the old values kept in locals. A handler that
    // disables the control then finds no session and cannot enter stopTracking() again.
    touchSession_ = false;
    tracking_ = false;
    trackedTouch_ = nullptr;
    const QPointer<Control> self(this);
    if (wasTracking) {
        // Emitted directly because tracking_ is already false, and setTracking(false) would return
        // without a signal.
        Q_EMIT trackingChanged(false);
        if (!self) {
            return;
        }
    }
    setHighlighted(false);
    if (cancelled) {
        // The hook runs only if the control was still following the touch; the TouchCancel actions
        // run either way.
        if (wasTracking) {
            cancelTracking(event);
        }
        if (self) {
            sendActionsForControlEvents(TouchCancel, event);
        }
        return;
    }
    if (wasTracking) {
        endTracking(touch, event);
    }
    if (!self) {
        return;
    }
    if (inside) {
        sendActionsForControlEvents(TouchUpInside, event);
        // Rechecked because a TouchUpInside action may delete or disable the control. The two
        // sends are separate passes, so an action listening for both events runs twice.
        if (self && enabled_) {
            sendActionsForControlEvents(PrimaryActionTriggered, event);
        }
    } else {
        sendActionsForControlEvents(TouchUpOutside, event);
    }
}

} // namespace platform
