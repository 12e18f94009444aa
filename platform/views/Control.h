#pragma once
// The base of the views a user works to change something: target-action for the control
// events, the normal, highlighted, selected and disabled states, and touch tracking that turns
// a finger into touch-down, drag-enter/exit, up-inside/outside and cancel events.
//
// Actions run synchronously on the main thread, in the order they were added, while the event
// that causes them is handled. Targets are not owned: an action whose target QObject is gone is
// dropped. A disabled control lets its touches go on to its superview, as the platform does.

#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

class Control : public View {
    Q_OBJECT

public:
    // The control events, numbered as the platform numbers them.
    enum Events : unsigned {
        TouchDown = 1u << 0,
        TouchDownRepeat = 1u << 1,
        TouchDragInside = 1u << 2,
        TouchDragOutside = 1u << 3,
        TouchDragEnter = 1u << 4,
        TouchDragExit = 1u << 5,
        TouchUpInside = 1u << 6,
        TouchUpOutside = 1u << 7,
        TouchCancel = 1u << 8,
        ValueChanged = 1u << 12,
        PrimaryActionTriggered = 1u << 13,
        EditingDidBegin = 1u << 16,
        EditingChanged = 1u << 17,
        EditingDidEnd = 1u << 18,
        EditingDidEndOnExit = 1u << 19,
        AllTouchEvents = 0x00000FFFu,
        AllEditingEvents = 0x000F0000u,
        ApplicationReserved = 0x0F000000u,
        SystemReserved = 0xF0000000u,
        AllEvents = 0xFFFFFFFFu,
    };
    // The control states, combinable, numbered as the platform numbers them.
    enum States : unsigned {
        StateNormal = 0,
        StateHighlighted = 1u << 0,
        StateDisabled = 1u << 1,
        StateSelected = 1u << 2,
        StateFocused = 1u << 3,
    };
    // Where a control places its content across and down its bounds.
    enum class ContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
    enum class ContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

    // How far outside its bounds a tracked touch still counts as inside.
    static constexpr qreal kTrackingMargin = 70;

    using Action = std::function<void(Control* sender, Event* event)>;

    explicit Control(const QRectF& frame = QRectF());
    ~Control() override;

    // ---- Target-action ----
    // `method` may take nothing, the sender, or the sender and the event; the sender type may be
    // the control's own class. Adding the same target and method again only adds the events.
    template <class T>
    void addTarget(T* target, void (T::*method)(), unsigned events) {
        addEntry(
            asObject(target), methodKey(method),
            [target, method](Control*, Event*) { (target->*method)(); }, events);
    }
    template <class T, class C>
    void addTarget(T* target, void (T::*method)(C*), unsigned events) {
        static_assert(std::is_base_of_v<Control, C>, "the sender is a control");
        addEntry(
            asObject(target), methodKey(method),
            [target, method](Control* sender, Event*) { (target->*method)(senderAs<C>(sender)); },
            events);
    }
    template <class T, class C>
    void addTarget(T* target, void (T::*method)(C*, Event*), unsigned events) {
        static_assert(std::is_base_of_v<Control, C>, "the sender is a control");
        addEntry(
            asObject(target), methodKey(method),
            [target, method](Control* sender, Event* event) {
                (target->*method)(senderAs<C>(sender), event);
            },
            events);
    }
    // An action given as a function. `target`, when given, bounds its life and lets
    // removeTarget(target, ...) drop it; each call adds a new action.
    void addTarget(QObject* target, Action action, unsigned events);
    void addAction(Action action, unsigned events) {
        addTarget(nullptr, std::move(action), events);
    }

    // Takes `events` away from the target's method; an action left with no events goes.
    template <class T, class M>
    void removeTarget(T* target, M method, unsigned events) {
        removeEntries(asObject(target), methodKey(method), true, events);
    }
    // Takes `events` away from every action of `target`; nullptr means every action.
    void removeTarget(QObject* target, unsigned events = AllEvents);

    // The live targets with actions (each once), in the order first added.
    std::vector<QObject*> allTargets() const;
    // The union of the events of every action.
    unsigned allControlEvents() const;
    // How many actions listen for any of `events`.
    int actionCount(unsigned events = AllEvents) const;

    // Runs every action that listens for any of `events`, once each, in the order added.
    void sendActionsForControlEvents(unsigned events, Event* event = nullptr);

    // ---- State ----
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The combination of States that applies now.
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // ---- Tracking ----
    // True from touch down until the tracked touch ends, while the control follows it.
    bool isTracking() const { return tracking_; }
    // Whether the tracked touch is inside the bounds grown by kTrackingMargin.
    bool isTouchInside() const { return touchInside_; }

    // Controls keep a superview's single tap from taking their own taps.
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

Q_SIGNALS:
    // Sent whenever isTracking() changes: true once beginTracking() accepts a touch, false when
    // the control stops following it (continueTracking() declined, the touch ended or was
    // cancelled, or the control was disabled under the finger).
    void trackingChanged(bool tracking);

protected:
    // Tracking hooks, in the order the touch goes: answer false to stop following the touch
    // (the touch events are still sent).
    virtual bool beginTracking(Touch* touch, Event* event);
    virtual bool continueTracking(Touch* touch, Event* event);
    virtual void endTracking(Touch* touch, Event* event);
    virtual void cancelTracking(Event* event);

    // After enabled, selected or highlighted changed; redraws by default.
    virtual void stateDidChange();
    // Whether this control's taps win over `recognizer`, a single tap of an ancestor; true for
    // the controls the platform lists (buttons, switches, segments, page dots).
    virtual bool blocksAncestorTap() const { return false; }
    // Whether a touch at `point` (bounds coordinates) counts as inside while tracking.
    bool isInsideForTracking(const QPointF& point) const;

private:
    struct Entry {
        WeakDelegate<QObject> target;
        QByteArray key; // empty for function actions
        unsigned events = 0;
        Action action;
    };

    template <class T>
    static QObject* asObject(T* target) {
        if constexpr (std::is_base_of_v<QObject, T>) {
            return target;
        } else {
            return nullptr;
        }
    }
    template <class M>
    static QByteArray methodKey(M method) {
        QByteArray key(static_cast<int>(sizeof(M)), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    template <class C>
    static C* senderAs(Control* sender) {
        auto* typed = dynamic_cast<C*>(sender);
        Q_ASSERT_X(typed != nullptr, "Control", "action method takes another sender type");
        return typed;
    }
    void addEntry(QObject* target, const QByteArray& key, Action action, unsigned events);
    void removeEntries(QObject* target, const QByteArray& key, bool matchKey, unsigned events);
    void pruneDeadTargets();
    void stopTracking(bool cancelled, Event* event);
    // Stores the tracking state and tells the observers when it really changed.
    void setTracking(bool tracking);

    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
    bool tracking_ = false;     // following the touch (beginTracking's answer)
    bool touchSession_ = false; // a touch is down on this control
    bool touchInside_ = false;
    Touch* trackedTouch_ = nullptr;
};

} // namespace platform
