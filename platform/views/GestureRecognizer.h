#pragma once
// The base of the gesture recognisers: the platform's states, target-action, delegate,
// require-to-fail and simultaneous recognition, cancelling the view's touches on recognition.
//
// A recogniser watches the touches that begin in its view or the view's subviews (the touch
// dispatcher hands them over before the views get them) and moves through its states:
//   discrete (tap, swipe):          Possible -> Ended (recognised) or Failed
//   continuous (pan, pinch, press): Possible -> Began -> Changed... -> Ended or Cancelled,
//                                   or Possible -> Failed
// Leaving Possible for Began or Ended is arbitrated by the dispatcher: the delegate's and the
// touched views' gestureRecognizerShouldBegin may veto it (Failed); a recogniser that has to
// wait for another one to fail stays Possible until that one fails (then it goes on) or
// recognises (then it fails); a recogniser that begins makes every other recogniser of the same
// touches fail unless one of their delegates lets the two recognise simultaneously.
// Actions run synchronously on every state change except to Failed, on the main thread. After
// Ended, Cancelled or Failed, the recogniser is reset to Possible once its touches are gone.
//
// Ownership: a view's recognisers are QObject children of the view unless they had a parent
// when added. Targets and the delegate are not owned; actions of a destroyed target QObject are
// dropped.

#include "platform/views/Touch.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstring>
#include <functional>
#include <vector>

namespace platform {

class Event;
class GestureRecognizer;
class TouchDispatcher;

// Optional answers a recogniser asks its delegate; each default is the platform's.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    // Asked when the recogniser would leave Possible; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer);
    // Asked before the recogniser sees a new touch; false keeps the touch from it.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer* recognizer, Touch* touch);
    // Either recogniser's delegate answering true lets both recognise at once.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                                                GestureRecognizer* other);
    // True makes `recognizer` wait for `other` to fail.
    virtual bool gestureRecognizerShouldRequireFailureOf(GestureRecognizer* recognizer,
                                                         GestureRecognizer* other);
    // True makes `other` wait for `recognizer` to fail.
    virtual bool gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer* recognizer,
                                                           GestureRecognizer* other);
};

class GestureRecognizer : public QObject {
    Q_OBJECT

public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    // Discrete recognisers report recognition as Ended.
    static constexpr State Recognized = State::Ended;

    using Action = std::function<void(GestureRecognizer*)>;

    explicit GestureRecognizer(QObject* parent = nullptr);
    ~GestureRecognizer() override;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // ---- Target-action ----
    // Calls `method` on `target` at every reported state change. Adding the same target and
    // method again changes nothing. `G` may be this recogniser's own class.
    template <class T, class G>
    void addTarget(T* target, void (T::*method)(G*)) {
        addAction(target, methodKey(method), [target, method](GestureRecognizer* recognizer) {
            (target->*method)(static_cast<G*>(recognizer));
        });
    }
    template <class T, class G>
    void removeTarget(T* target, void (T::*method)(G*)) {
        removeAction(target, methodKey(method));
    }
    // An action given as a function; `target`, when given, bounds its life and lets
    // removeTarget(target) drop it.
    void addTarget(QObject* target, Action action);
    void addAction(Action action) { addTarget(nullptr, std::move(action)); }
    // Drops every action of `target`; nullptr drops every action.
    void removeTarget(QObject* target);
    int actionCount() const;

    // ---- State ----
    State state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a recogniser that is recognising cancels it; one that is possible fails.
    void setEnabled(bool enabled);
    // The view it is attached to.
    View* view() const;
    // Called by View::addGestureRecognizer/removeGestureRecognizer; a change cancels what runs.
    void setView(View* view);

    GestureRecognizerDelegate* delegate() const;
    // Not owned. A delegate that is also a QObject is forgotten when it is destroyed; any
    // other delegate must outlive the recogniser or be cleared.
    void setDelegate(GestureRecognizerDelegate* delegate);

    // True by default: recognition sends touchesCancelled to the views of its touches, which
    // then see no more of them.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // False by default: with true, the view gets a touch's began only once this recogniser
    // has failed (never when it recognises).
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    // True by default: while this recogniser may still recognise, the view gets a touch's end
    // only once it has failed (a button under a double tap ends after the second tap's wait).
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }

    // This recogniser waits for `other` to fail before it leaves Possible.
    void requireGestureRecognizerToFail(GestureRecognizer* other);
    std::vector<GestureRecognizer*> failureRequirements() const;

    // ---- Where ----
    // The centroid of the touches (after they ended: of the last ones) in `view`'s
    // coordinates; nullptr gives window coordinates.
    virtual QPointF locationInView(const View* view) const;
    int numberOfTouches() const { return static_cast<int>(touches_.size()); }
    QPointF locationOfTouch(int index, const View* view) const;
    // The touches this recogniser follows now, in the order they began.
    const TouchSet& touches() const { return touches_; }

    // A name for diagnostics.
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Continuous recognisers report Began and Changed; discrete ones only Ended.
    virtual bool isContinuous() const { return false; }

    // ---- Subclass hooks the platform offers for custom arbitration ----
    // Whether this recogniser, recognising, may make `prevented` fail; true by default.
    virtual bool canPreventGestureRecognizer(const GestureRecognizer* prevented) const;
    // Whether `preventing`, recognising, may make this recogniser fail; true by default.
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer* preventing) const;
    // Like the delegate's answers, for subclasses; false by default.
    virtual bool shouldRequireFailureOfGestureRecognizer(const GestureRecognizer* other) const;
    virtual bool shouldBeRequiredToFailByGestureRecognizer(const GestureRecognizer* other) const;

    // True while it waits for the failure of others before it can begin or recognise.
    bool isWaitingForFailure() const { return pendingState_ != State::Possible; }

Q_SIGNALS:
    // After every state change, including to Failed and the reset to Possible.
    void stateChanged(platform::GestureRecognizer::State state);

protected:
    // Touches of this recogniser's view tree, as the dispatcher delivers them. touches() holds
    // them already in touchesBegan and still in touchesEnded and touchesCancelled.
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);
    // Back to Possible: forget the gesture. Overriders call the base.
    virtual void reset();
    // Asks for a state; see the class comment for what the dispatcher makes of it.
    void setState(State state);
    // Stops following `touch`: it is no longer delivered to this recogniser.
    void ignoreTouch(Touch* touch, Event* event);
    // The centroid of `touches` in window coordinates.
    static QPointF centroid(const TouchSet& touches);

private:
    friend class TouchDispatcher;

    struct Target {
        WeakDelegate<QObject> target;
        QByteArray key;
        Action action;
    };

    template <class M>
    static QByteArray methodKey(M method) {
        QByteArray key(static_cast<int>(sizeof(M)), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    void addAction(QObject* target, const QByteArray& key, Action action);
    void removeAction(QObject* target, const QByteArray& key);

    // Used by the dispatcher.
    void applyState(State state);
    void sendActions();
    void deliverBegan(const TouchSet& touches, Event* event);
    void deliverMoved(const TouchSet& touches, Event* event);
    void deliverEnded(const TouchSet& touches, Event* event);
    void deliverCancelled(const TouchSet& touches, Event* event);
    void forgetTouch(Touch* touch);
    void resetForDispatcher();

    State state_ = State::Possible;
    State pendingState_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    QPointer<View> view_;
    WeakDelegate<GestureRecognizerDelegate> delegate_;
    std::vector<Target> targets_;
    std::vector<QPointer<GestureRecognizer>> failureRequirements_;
    TouchSet touches_;
    QPointF lastLocation_;
    QString name_;
};

} // namespace platform
