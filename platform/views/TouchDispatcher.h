#pragma once
// Turns raw finger input (a mouse, a test's injected touches) into touch events and delivers
// them as the platform does: a new touch goes to the front-most window that hit-tests a view at
// its point, stays with that view for its whole life, and is handed first to the enabled
// recognisers of that view and its ancestors, then to the view itself (unless a recogniser that
// recognised cancelled it, or one that delays it is still undecided). The dispatcher also
// arbitrates the recognisers' state changes (should-begin, require-to-fail, simultaneous
// recognition) and resets them when their touches are gone.
//
// One per process, on the main thread. It owns the Touch objects; they live from the touch's
// start to the end of the event that ends or cancels it.

#include "platform/views/GestureRecognizer.h"
#include "platform/views/Touch.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Event;
class View;
class Window;

class TouchDispatcher {
public:
    // A new touch that begins within this time of the last one's end, and this close to it,
    // counts as the next tap of a multiple tap.
    static constexpr qint64 kMultipleTapIntervalMs = 350;
    static constexpr qreal kMultipleTapDistance = 45;

    static TouchDispatcher& shared();

    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // ---- Raw input, in screen (scene) coordinates; each call is one event ----
    // Answers an identifier per point; -1 for a touch that was dropped (no window under it,
    // or the application ignores interaction). Dropped touches ignore later calls.
    std::vector<int> beginTouches(const std::vector<QPointF>& points);
    int beginTouch(const QPointF& point) { return beginTouches({point}).front(); }
    void moveTouches(const std::vector<std::pair<int, QPointF>>& moves);
    void moveTouch(int id, const QPointF& point) { moveTouches({{id, point}}); }
    void endTouches(const std::vector<int>& ids);
    void endTouch(int id) { endTouches({id}); }
    void cancelTouches(const std::vector<int>& ids);
    void cancelTouch(int id) { cancelTouches({id}); }
    // Cancels every touch in progress (the desktop took the mouse away, a system alert).
    void cancelAllTouches();
    // The touches down now.
    int activeTouchCount() const;
    Touch* touch(int id) const;

    // ---- Used by Window::sendEvent ----
    // Hands the event's touches of `window` to recognisers and views.
    void deliver(Event* event, Window* window);

    // ---- Used by GestureRecognizer ----
    void requestState(GestureRecognizer* recognizer, GestureRecognizer::State state);
    // The recogniser was disabled, moved to another view or is going away.
    void detach(GestureRecognizer* recognizer, bool destroying);
    void ignoreTouch(GestureRecognizer* recognizer, Touch* touch);

    // Every recogniser taking part in the touches now, for tests.
    std::vector<GestureRecognizer*> engagedRecognizers() const;

private:
    struct Record;

    // Sends one event with the changed touches (the others stationary) through the application.
    void dispatch(const std::vector<Record*>& changed);
    // The record of a touch that has neither ended nor been cancelled; nullptr otherwise.
    Record* openRecord(int id) const;
    // Ends or cancels (by `phase`) the open touches among `ids` and dispatches them.
    void finishTouches(const std::vector<int>& ids, Touch::Phase phase);
    Window* windowAt(const QPointF& point, View** hit) const;
    void collectRecognizers(Record& record);
    bool simultaneous(GestureRecognizer* a, GestureRecognizer* b) const;
    bool requiresFailure(GestureRecognizer* waiting, GestureRecognizer* other) const;
    bool related(GestureRecognizer* a, GestureRecognizer* b) const;
    bool isEngaged(const GestureRecognizer* recognizer) const;
    std::vector<GestureRecognizer*> engagedNow() const;
    void tryTransition(GestureRecognizer* recognizer, GestureRecognizer::State state);
    bool askShouldBegin(GestureRecognizer* recognizer);
    void grant(GestureRecognizer* recognizer, GestureRecognizer::State state);
    void fail(GestureRecognizer* recognizer);
    void resolveWaiters();
    void cancelViewTouches(GestureRecognizer* recognizer);
    bool blocksView(const Record& record, Touch::Phase phase) const;
    void releaseHeldDeliveries();
    void deliverToViews(Touch::Phase phase, const std::vector<Record*>& records);
    void settle();
    void resetFinished();
    // Takes a recogniser out of the touches now and resets it.
    void disengage(GestureRecognizer* recognizer);
    // Takes a recogniser out of the touches now and out of every touch's list, leaving its state.
    void forgetRecognizer(GestureRecognizer* recognizer);
    void dropFinishedRecords();
    void startNewSequence(const std::vector<Record*>& fresh);

    std::map<int, std::unique_ptr<Record>> records_;
    std::vector<QPointer<GestureRecognizer>> engaged_;
    int nextId_ = 1;
    // Nesting of deliveries: view deliveries and resets wait for the outermost one to finish.
    int depth_ = 0;
    bool resolving_ = false;
    bool resolveAgain_ = false;
    // The last touch's end, for tap counts.
    QPointF lastEndLocation_;
    double lastEndTime_ = -1;
    int lastTapCount_ = 0;
};

} // namespace platform
