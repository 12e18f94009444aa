/*
 * Turns raw finger input into touches, hands them to gesture recognisers first and views second,
 * and decides which recognisers may act. Each accepted finger has a Record in records_, kept until
 * the finger has finished and nothing is held back from its view. dispatch() sends an event
 * through the application, and deliver() takes one window's touches out of such an event.
 * Recognisers ask for states through requestState(), which arbitrates among those in engaged_.
 * depth_ counts nested deliveries; settle(), which resets recognisers and erases records, is left
 * until it is zero, because deliveries work on raw pointers into the records.
 */
#include "platform/views/TouchDispatcher.h"

#include "platform/views/Application.h"
#include "platform/views/Event.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QLineF>

#include <algorithm>

namespace platform {

namespace {

using State = GestureRecognizer::State;

// A terminal recogniser takes no further part until it is reset. Possible is neither terminal nor
// active: it means undecided.
bool isTerminal(State state) {
    return state == State::Ended || state == State::Cancelled || state == State::Failed;
}

// Ended is left out, so a recogniser that has just ended does not count as active when another one
// wants to start.
bool isActive(State state) {
    return state == State::Began || state == State::Changed;
}

template <class T>
bool contains(const std::vector<QPointer<T>>& list, const T* item) {
    // Compares the raw pointers, so an entry whose object is gone reads as null and does not match
    // a live item.
    return std::any_of(list.begin(), list.end(),
                       [item](const QPointer<T>& p) { return p.data() == item; });
}

} // namespace

// The state of one finger, on two separate tracks: `finished` follows the input, while the view
// flags follow what the touched view has been told. The two can differ for a while, as when a
// finger has lifted but its view still waits for the began.
struct TouchDispatcher::Record {
    // Owned here: the Touch pointers handed to events, views and recognisers end with the record.
    std::unique_ptr<Touch> touch;
    QPointer<Window> window;
    // Filled once, when the touch begins, and only shrinks afterwards. A recogniser missing here
    // gets nothing of this touch and cannot delay it for the view.
    std::vector<QPointer<GestureRecognizer>> recognizers;
    // The input ended or was cancelled.
    bool finished = false;
    // What the view has seen: its began, and whether it has had its end (or cancellation, or
    // must see nothing more of the touch).
    bool viewBegan = false;
    bool viewClosed = false;
    // Phases held back from the view while a recogniser that delays them is undecided.
    bool heldBegan = false;
    // May be set together with heldBegan, when a finger lifts before its began was let through;
    // the began is then sent first.
    bool heldEnded = false;
};

// One instance for the whole process, made on first use, so recognisers of different windows meet
// in the same arbitration.
TouchDispatcher& TouchDispatcher::shared() {
    static TouchDispatcher dispatcher;
    return dispatcher;
}

// Constructor and destructor are defined here because the owned records can only be destroyed
// where Record is a complete type.
TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

// ---- Raw input ----

std::vector<int> TouchDispatcher::beginTouches(const std::vector<QPointF>& points) {
    // The answer has one entry per point, in the same order: the new id, or -1 for a point that
    // hit no view. With interaction ignored all entries are -1 and no touch is made.
    std::vector<int> ids;
    if (Application::shared().isIgnoringInteractionEvents()) {
        ids.assign(points.size(), -1);
        return ids;
    }
    const double now = Touch::currentTimestamp();
    // Raw pointers stay valid while records_ changes, because the map holds each record through a
    // unique_ptr.
    std::vector<Record*> fresh;
    for (const QPointF& point : points) {
        View* hit = nullptr;
        Window* window = windowAt(point, &hit);
        if (window == nullptr || hit == nullptr) {
            ids.push_back(-1);
            continue;
        }
        const int id = nextId_++;
        auto record = std::make_unique<Record>();
        record->touch = std::make_unique<Touch>(id, point, now);
        Touch& touch = *record->touch;
        touch.setPhase(Touch::Phase::Began);
        touch.setView(hit);
        touch.setWindow(window);
        // Continues a run of taps only if the last touch ended recently and close by; a negative
        // lastEndTime_ means there is nothing to continue. After a single tap the next touch gets
        // 1 + 1 = 2. Fingers landing in the same call are all compared with that same last tap, so
        // two of them can both get 2.
        const bool nextTap = lastEndTime_ >= 0 &&
                             now - lastEndTime_ <= kMultipleTapIntervalMs / 1000.0 &&
                             QLineF(lastEndLocation_, point).length() <= kMultipleTapDistance;
        touch.setTapCount(nextTap ? lastTapCount_ + 1 : 1);
        record->window = window;
        ids.push_back(id);
        fresh.push_back(record.get());
        records_[id] = std::move(record);
    }
    if (fresh.empty()) {
        return ids;
    }
    // Runs once all new touches are in records_, and before startNewSequence(), which needs to
    // know which recognisers take part in them.
    for (Record* record : fresh) {
        collectRecognizers(*record);
    }
    startNewSequence(fresh);
    dispatch(fresh);
    return ids;
}

void TouchDispatcher::moveTouches(const std::vector<std::pair<int, QPointF>>& moves) {
    const double now = Touch::currentTimestamp();
    std::vector<Record*> changed;
    for (const auto& [id, point] : moves) {
        // Unknown ids and touches already finished are skipped, so late input for a finger does no
        // harm to the rest of the batch.
        Record* record = openRecord(id);
        if (record == nullptr) {
            continue;
        }
        Touch& touch = *record->touch;
        // A finger that did not move is not reported as moved, and its previous location stays as
        // it was. If no finger moved, dispatch() gets an empty list and sends nothing.
        if (touch.locationInWindow() == point) {
            continue;
        }
        touch.setLocationInWindow(point);
        touch.setTimestamp(now);
        touch.setPhase(Touch::Phase::Moved);
        changed.push_back(record);
    }
    dispatch(changed);
}

void TouchDispatcher::endTouches(const std::vector<int>& ids) {
    finishTouches(ids, Touch::Phase::Ended);
}

void TouchDispatcher::cancelTouches(const std::vector<int>& ids) {
    finishTouches(ids, Touch::Phase::Cancelled);
}

// Finds a touch that can still take input. A finished record may stay in the map for its held
// phases, but for input it counts as gone.
TouchDispatcher::Record* TouchDispatcher::openRecord(int id) const {
    const auto it = records_.find(id);
    if (it == records_.end() || it->second->finished) {
        return nullptr;
    }
    return it->second.get();
}

void TouchDispatcher::finishTouches(const std::vector<int>& ids, Touch::Phase phase) {
    const double now = Touch::currentTimestamp();
    std::vector<Record*> changed;
    for (const int id : ids) {
        Record* record = openRecord(id);
        if (record == nullptr) {
            continue;
        }
        // Set before dispatching, so an id that comes twice, in this list or in a later call, is
        // ended only once.
        record->finished = true;
        record->touch->setTimestamp(now);
        record->touch->setPhase(phase);
        // Only a real end can be followed by a double tap; a cancelled touch leaves the last tap
        // as it was. If several fingers end together, the last one in the list is remembered.
        if (phase == Touch::Phase::Ended) {
            lastEndLocation_ = record->touch->locationInWindow();
            lastEndTime_ = now;
            lastTapCount_ = record->touch->tapCount();
        }
        changed.push_back(record);
    }
    dispatch(changed);
}

void TouchDispatcher::cancelAllTouches() {
    // The ids are copied first, because cancelling can erase records and would break a loop over
    // the map.
    std::vector<int> ids;
    for (const auto& [id, record] : records_) {
        if (!record->finished) {
            ids.push_back(id);
        }
    }
    cancelTouches(ids);
}

// Touches that have ended but whose record is kept for a held phase are not counted.
int TouchDispatcher::activeTouchCount() const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const auto& entry) {
        return !entry.second->finished;
    }));
}

// Unlike openRecord(), this also finds a finished touch for as long as its record is kept.
Touch* TouchDispatcher::touch(int id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second->touch.get();
}

std::vector<GestureRecognizer*> TouchDispatcher::engagedRecognizers() const {
    return engagedNow();
}

// ---- Delivery ----

Window* TouchDispatcher::windowAt(const QPointF& point, View** hit) const {
    // Tries the windows from the last in the list to the first. One that is hidden, takes no
    // interaction or answers no view for the point lets the next one try. `hit` is written only
    // when a window is returned.
    const std::vector<Window*> windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* window = *it;
        if (window == nullptr || window->isHidden() || !window->isUserInteractionEnabled()) {
            continue;
        }
        // Layout that is still due is done first, so the hit test sees current frames.
        window->layoutIfNeeded();
        Event probe(Event::Type::Touches);
        View* view = window->hitTest(window->convertPointFromView(point, nullptr), &probe);
        if (view != nullptr) {
            *hit = view;
            return window;
        }
    }
    return nullptr;
}

void TouchDispatcher::collectRecognizers(Record& record) {
    Touch* touch = record.touch.get();
    // Walks from the touched view up to its window, so recognisers of inner views come first in
    // the record and are served first.
    for (View* view = touch->view(); view != nullptr; view = view->superview()) {
        for (GestureRecognizer* recognizer : view->gestureRecognizers()) {
            // A recogniser that has finished and awaits its reset, or has asked to start and waits
            // for another to fail, has made its decision; a new finger must not change it.
            if (recognizer == nullptr || !recognizer->isEnabled() ||
                isTerminal(recognizer->state()) || recognizer->isWaitingForFailure() ||
                contains(record.recognizers, recognizer)) {
                continue;
            }
            const QPointer<GestureRecognizer> guard(recognizer);
            GestureRecognizerDelegate* delegate = recognizer->delegate();
            if (delegate != nullptr &&
                !delegate->gestureRecognizerShouldReceiveTouch(recognizer, touch)) {
                continue;
            }
            // The delegate's answer is foreign code and may have destroyed or disabled the
            // recogniser.
            if (!guard || !recognizer->isEnabled()) {
                continue;
            }
            // From here on the recogniser gets this touch. Being in engaged_ as well makes it
            // visible to the arbitration, which looks at no others.
            record.recognizers.emplace_back(recognizer);
            if (!isEngaged(recognizer)) {
                engaged_.emplace_back(recognizer);
            }
        }
        if (view->isWindow()) {
            break;
        }
    }
}

void TouchDispatcher::startNewSequence(const std::vector<Record*>& fresh) {
    // A finger that lands while an older one is still down joins the running sequence, so nothing
    // is cleared then.
    const bool othersDown = std::any_of(records_.begin(), records_.end(), [&](const auto& entry) {
        return !entry.second->finished &&
               std::find(fresh.begin(), fresh.end(), entry.second.get()) == fresh.end();
    });
    if (othersDown) {
        return;
    }
    // A new sequence: recognisers left possible by the last one with nothing to wait for and no
    // part in the new touches are stale.
    for (GestureRecognizer* recognizer : engagedNow()) {
        const bool takesPart = std::any_of(fresh.begin(), fresh.end(), [&](const Record* record) {
            return contains(record->recognizers, recognizer);
        });
        // Such a recogniser would otherwise stay undecided in engaged_, and others that need its
        // failure would go on waiting for it. One that still holds touches or waits is kept.
        if (!takesPart && recognizer->state() == State::Possible &&
            !recognizer->isWaitingForFailure() && recognizer->touches().empty()) {
            disengage(recognizer);
        }
    }
}

void TouchDispatcher::dispatch(const std::vector<Record*>& changed) {
    if (changed.empty()) {
        return;
    }
    // The event carries the changed touches and all others still down. Those others are marked
    // stationary, so deliver() passes them by. A touch that finished earlier and only waits for
    // its view is left out.
    TouchSet all;
    for (const auto& [id, record] : records_) {
        const bool isChanged =
            std::find(changed.begin(), changed.end(), record.get()) != changed.end();
        if (!isChanged && !record->finished) {
            record->touch->setPhase(Touch::Phase::Stationary);
        }
        if (isChanged || !record->finished) {
            all.push_back(record->touch.get());
        }
    }
    Event event(Event::Type::Touches, Event::Subtype::None, Touch::currentTimestamp());
    event.setAllTouches(all);
    // Recognisers may change state while the event is under way. The raised depth_ puts off their
    // settle(), so no record in use is erased; the outermost call settles once at the end.
    ++depth_;
    Application::shared().sendEvent(&event);
    --depth_;
    if (depth_ == 0) {
        settle();
    }
}

void TouchDispatcher::deliver(Event* event, Window* window) {
    if (event == nullptr || event->type() != Event::Type::Touches) {
        return;
    }
    ++depth_;
    // One phase at a time, so with one finger landing and another lifting in the same event the
    // began is fully handled before the end.
    for (const Touch::Phase phase :
         {Touch::Phase::Began, Touch::Phase::Moved, Touch::Phase::Ended, Touch::Phase::Cancelled}) {
        std::vector<Record*> records;
        for (Touch* touch : event->allTouches()) {
            if (touch->phase() != phase) {
                continue;
            }
            // Looks the touch up again by id and pointer, which leaves out touches that are not
            // the dispatcher's own and those of other windows.
            const auto it = records_.find(touch->identifier());
            if (it != records_.end() && it->second->touch.get() == touch &&
                it->second->window == window) {
                records.push_back(it->second.get());
            }
        }
        if (records.empty()) {
            continue;
        }
        // Recognisers first, each with its touches of this event.
        std::vector<QPointer<GestureRecognizer>> recognizers;
        // Merges the recognisers of all these records without duplicates, so a recogniser on two
        // fingers gets one call with both touches, not two calls.
        for (Record* record : records) {
            for (const auto& recognizer : record->recognizers) {
                if (recognizer && !contains(recognizers, recognizer.data())) {
                    recognizers.push_back(recognizer);
                }
            }
        }
        for (const auto& recognizer : recognizers) {
            if (!recognizer) {
                continue;
            }
            TouchSet touches;
            // The touches are gathered again for each recogniser, since an earlier one's callback
            // may have taken it off a record.
            for (Record* record : records) {
                if (contains(record->recognizers, recognizer.data())) {
                    touches.push_back(record->touch.get());
                }
            }
            if (touches.empty()) {
                continue;
            }
            const bool closing = phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled;
            // A decided or disabled recogniser gets no more callbacks, but it must still let go of
            // a finished touch: resetFinished() resets it only when it holds none.
            if (isTerminal(recognizer->state()) || !recognizer->isEnabled()) {
                if (closing) {
                    for (Touch* touch : touches) {
                        recognizer->forgetTouch(touch);
                    }
                }
                continue;
            }
            switch (phase) {
            case Touch::Phase::Began:
                recognizer->deliverBegan(touches, event);
                break;
            case Touch::Phase::Moved:
                recognizer->deliverMoved(touches, event);
                break;
            case Touch::Phase::Ended:
                recognizer->deliverEnded(touches, event);
                break;
            case Touch::Phase::Cancelled:
                recognizer->deliverCancelled(touches, event);
                break;
            case Touch::Phase::Stationary:
                break;
            }
        }
        // The recognisers may just have failed and so freed a held began. It has to go out before
        // this phase, or the view would miss the began and with it the moves and the end.
        releaseHeldDeliveries();
        deliverToViews(phase, records);
    }
    --depth_;
}

// Only an enabled recogniser that is still undecided holds a view back. As soon as it fails or
// recognises it stops blocking; if it recognised, cancelViewTouches() decides what the view sees.
// Callers pass Began or Ended only.
bool TouchDispatcher::blocksView(const Record& record, Touch::Phase phase) const {
    return std::any_of(record.recognizers.begin(), record.recognizers.end(), [&](const auto& r) {
        if (!r || !r->isEnabled() || r->state() != State::Possible) {
            return false;
        }
        return phase == Touch::Phase::Began ? r->delaysTouchesBegan() : r->delaysTouchesEnded();
    });
}

// Updates what each view has seen and then calls the views. It keeps the sequence whole: a view
// gets moves, an end or a cancellation only after a began, and nothing once the record is closed.
void TouchDispatcher::deliverToViews(Touch::Phase phase, const std::vector<Record*>& records) {
    std::vector<Record*> now;
    for (Record* record : records) {
        if (record->viewClosed) {
            continue;
        }
        switch (phase) {
        case Touch::Phase::Began:
            if (blocksView(*record, Touch::Phase::Began)) {
                record->heldBegan = true;
            } else {
                record->viewBegan = true;
                now.push_back(record);
            }
            break;
        case Touch::Phase::Moved:
            // Moves during a held began are dropped, not stored. When the began is let through,
            // the touch already carries its latest location.
            if (record->viewBegan) {
                now.push_back(record);
            }
            break;
        case Touch::Phase::Ended:
            // Three cases without a call: the began is still held, so the end queues behind it;
            // the view never got a began, so the record just closes; or a recogniser delays the
            // end, which is then held alone.
            if (record->heldBegan) {
                record->heldEnded = true;
            } else if (!record->viewBegan) {
                record->viewClosed = true;
            } else if (blocksView(*record, Touch::Phase::Ended)) {
                record->heldEnded = true;
            } else {
                record->viewClosed = true;
                now.push_back(record);
            }
            break;
        case Touch::Phase::Cancelled:
            // Cancelling throws away held phases. A view that never saw the began is not told of
            // the cancellation either.
            record->heldBegan = false;
            record->heldEnded = false;
            record->viewClosed = true;
            if (record->viewBegan) {
                now.push_back(record);
            }
            break;
        case Touch::Phase::Stationary:
            break;
        }
    }
    if (now.empty()) {
        return;
    }
    // One call per view with its touches, in the order the views were first touched.
    std::vector<std::pair<QPointer<View>, TouchSet>> groups;
    for (Record* record : now) {
        // The touch's view may be gone by now; its touches then go to nobody, though the record
        // keeps its new flags.
        View* view = record->touch->view();
        if (view == nullptr) {
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(),
                               [view](const auto& g) { return g.first.data() == view; });
        if (it == groups.end()) {
            groups.emplace_back(QPointer<View>(view), TouchSet{});
            it = std::prev(groups.end());
        }
        it->second.push_back(record->touch.get());
    }
    TouchSet all;
    // Here the event is built anew: it lists the touches still down plus those being delivered,
    // which may have finished some time ago.
    for (const auto& [id, record] : records_) {
        if (!record->finished || std::find(now.begin(), now.end(), record.get()) != now.end()) {
            all.push_back(record->touch.get());
        }
    }
    Event event(Event::Type::Touches, Event::Subtype::None, Touch::currentTimestamp());
    event.setAllTouches(all);
    for (const auto& [view, touches] : groups) {
        // A view called earlier in this loop may have destroyed this one.
        if (!view) {
            continue;
        }
        switch (phase) {
        case Touch::Phase::Began:
            view->touchesBegan(touches, &event);
            break;
        case Touch::Phase::Moved:
            view->touchesMoved(touches, &event);
            break;
        case Touch::Phase::Ended:
            view->touchesEnded(touches, &event);
            break;
        case Touch::Phase::Cancelled:
            view->touchesCancelled(touches, &event);
            break;
        case Touch::Phase::Stationary:
            break;
        }
    }
}

// Lets held phases through once no recogniser blocks them. For a quick tap under a recogniser that
// delays began, heldBegan and heldEnded are both set; when it fails, the first pass sends the
// began and the second the end, in the same call.
void TouchDispatcher::releaseHeldDeliveries() {
    std::vector<Record*> began;
    std::vector<Record*> ended;
    for (const auto& [id, record] : records_) {
        if (record->viewClosed) {
            continue;
        }
        if (record->heldBegan && !blocksView(*record, Touch::Phase::Began)) {
            record->heldBegan = false;
            began.push_back(record.get());
        }
    }
    if (!began.empty()) {
        deliverToViews(Touch::Phase::Began, began);
    }
    for (const auto& [id, record] : records_) {
        // An end is not sent while its began is still held, so the view cannot get them the wrong
        // way round.
        if (record->viewClosed || record->heldBegan || !record->heldEnded) {
            continue;
        }
        if (!blocksView(*record, Touch::Phase::Ended)) {
            record->heldEnded = false;
            ended.push_back(record.get());
        }
    }
    if (!ended.empty()) {
        deliverToViews(Touch::Phase::Ended, ended);
    }
}

// Takes the recogniser's touches away from their views once it has recognised. Views that saw the
// began get a cancellation; for the others the held phases are dropped and the record closed, so
// they learn nothing of the touch.
void TouchDispatcher::cancelViewTouches(GestureRecognizer* recognizer) {
    if (!recognizer->cancelsTouchesInView()) {
        return;
    }
    std::vector<Record*> cancelled;
    for (const auto& [id, record] : records_) {
        if (record->viewClosed || !contains(record->recognizers, recognizer)) {
            continue;
        }
        record->heldBegan = false;
        record->heldEnded = false;
        record->viewClosed = true;
        if (record->viewBegan) {
            cancelled.push_back(record.get());
        }
    }
    if (cancelled.empty()) {
        return;
    }
    // deliverToViews closes and sends: mark them open for that one call.
    for (Record* record : cancelled) {
        record->viewClosed = false;
    }
    deliverToViews(Touch::Phase::Cancelled, cancelled);
}

// ---- Arbitration ----

std::vector<GestureRecognizer*> TouchDispatcher::engagedNow() const {
    // Returns a copy without destroyed entries, so callers can loop over it while callbacks add to
    // or remove from engaged_.
    std::vector<GestureRecognizer*> result;
    for (const auto& recognizer : engaged_) {
        if (recognizer) {
            result.push_back(recognizer.data());
        }
    }
    return result;
}

bool TouchDispatcher::isEngaged(const GestureRecognizer* recognizer) const {
    return contains(engaged_, recognizer);
}

// One consenting delegate is enough, whichever side it is on. Without any consent the two exclude
// each other.
bool TouchDispatcher::simultaneous(GestureRecognizer* a, GestureRecognizer* b) const {
    GestureRecognizerDelegate* da = a->delegate();
    if (da != nullptr && da->gestureRecognizerShouldRecognizeSimultaneously(a, b)) {
        return true;
    }
    GestureRecognizerDelegate* db = b->delegate();
    return db != nullptr && db->gestureRecognizerShouldRecognizeSimultaneously(b, a);
}

// Tells whether `waiting` may start only after `other` failed. The order of the arguments matters.
// A single yes is enough, from the stored requirements, either recogniser's own hook or either
// delegate.
bool TouchDispatcher::requiresFailure(GestureRecognizer* waiting, GestureRecognizer* other) const {
    if (contains(waiting->failureRequirements_, other)) {
        return true;
    }
    if (waiting->shouldRequireFailureOfGestureRecognizer(other) ||
        other->shouldBeRequiredToFailByGestureRecognizer(waiting)) {
        return true;
    }
    GestureRecognizerDelegate* dw = waiting->delegate();
    if (dw != nullptr && dw->gestureRecognizerShouldRequireFailureOf(waiting, other)) {
        return true;
    }
    GestureRecognizerDelegate* doth = other->delegate();
    return doth != nullptr && doth->gestureRecognizerShouldBeRequiredToFailBy(other, waiting);
}

// Only related recognisers compete: those sharing a touch, or whose views are the same or lie one
// inside the other. Two in sibling views with a finger each can both be active.
bool TouchDispatcher::related(GestureRecognizer* a, GestureRecognizer* b) const {
    for (const auto& [id, record] : records_) {
        if (contains(record->recognizers, a) && contains(record->recognizers, b)) {
            return true;
        }
    }
    View* va = a->view();
    View* vb = b->view();
    if (va == nullptr || vb == nullptr) {
        return false;
    }
    return va == vb || va->isDescendantOfView(vb) || vb->isDescendantOfView(va);
}

// Entry point for a recogniser's wish to change state. What becomes of it depends on the current
// state; a terminal one accepts nothing until it is reset.
void TouchDispatcher::requestState(GestureRecognizer* recognizer, State state) {
    if (recognizer == nullptr) {
        return;
    }
    const State current = recognizer->state();
    if (current == State::Possible) {
        if (recognizer->isWaitingForFailure()) {
            switch (state) {
            case State::Ended:
                // The gesture finished while waiting, so the stored wish moves from Began to
                // Ended. A continuous recogniser still passes through Began when grant() handles
                // it.
                recognizer->pendingState_ = State::Ended;
                break;
            case State::Failed:
            case State::Cancelled:
                // Giving up while waiting drops the stored wish, so it cannot be granted later.
                recognizer->pendingState_ = State::Possible;
                fail(recognizer);
                break;
            default:
                break;
            }
        } else {
            switch (state) {
            case State::Began:
            case State::Changed:
            case State::Ended:
                if (recognizer->isEnabled() && recognizer->view() != nullptr) {
                    // A recogniser can start without having received a touch. It has to be listed,
                    // or others could neither be prevented by it nor wait for it.
                    if (!isEngaged(recognizer)) {
                        engaged_.emplace_back(recognizer);
                    }
                    // Changed counts as a start here: a recogniser cannot change before it has
                    // begun.
                    tryTransition(recognizer, state == State::Ended ? State::Ended : State::Began);
                }
                break;
            case State::Failed:
            case State::Cancelled:
                fail(recognizer);
                break;
            case State::Possible:
                break;
            }
        }
    } else if (isActive(current)) {
        switch (state) {
        case State::Began:
        case State::Changed:
            // Once active, a repeated Began is just another change.
            recognizer->applyState(State::Changed);
            break;
        case State::Ended:
            recognizer->applyState(State::Ended);
            break;
        case State::Cancelled:
        case State::Failed:
            // A recogniser that has begun can no longer fail; asking for it gives Cancelled.
            recognizer->applyState(State::Cancelled);
            break;
        case State::Possible:
            break;
        }
    }
    // Outside a delivery, as when a timer fires, no dispatch() follows to tidy up, so it is done
    // here.
    if (depth_ == 0) {
        settle();
    }
}

// Decides on a start in fixed order: active rivals, recognisers it must wait for, then the views
// and the delegate. The outcome is a failure, a stored wish or grant().
void TouchDispatcher::tryTransition(GestureRecognizer* recognizer, State state) {
    // An active recogniser that cannot share the touches keeps this one from starting.
    for (GestureRecognizer* other : engagedNow()) {
        if (other != recognizer && isActive(other->state()) && related(recognizer, other) &&
            !simultaneous(recognizer, other) && other->canPreventGestureRecognizer(recognizer) &&
            recognizer->canBePreventedByGestureRecognizer(other)) {
            fail(recognizer);
            return;
        }
    }
    // Recognisers it waits for: one that recognised makes it fail, one undecided makes it wait.
    bool waiting = false;
    for (GestureRecognizer* other : engagedNow()) {
        if (other == recognizer || !requiresFailure(recognizer, other)) {
            continue;
        }
        const State otherState = other->state();
        // Does not return yet, because a later one in the list may already have recognised, which
        // means failure, not waiting.
        if (otherState == State::Possible) {
            waiting = true;
        } else if (otherState != State::Failed) {
            fail(recognizer);
            return;
        }
    }
    if (waiting) {
        // The wish is kept until resolveWaiters() tries again. With a single tap that requires a
        // double tap to fail, Ended is stored here while the double tap is undecided, and granted
        // once it fails.
        recognizer->pendingState_ = state;
        return;
    }
    recognizer->pendingState_ = State::Possible;
    const QPointer<GestureRecognizer> guard(recognizer);
    if (!askShouldBegin(recognizer)) {
        if (guard) {
            fail(recognizer);
        }
        return;
    }
    // The questions above run foreign code, which may have destroyed the recogniser or already
    // changed its state.
    if (guard && recognizer->state() == State::Possible) {
        grant(recognizer, state);
    }
}

// Every view its touches began in is asked once, then the delegate; one no is enough. With no
// touches and no delegate the answer is yes. False can also mean the recogniser is gone, so the
// caller checks before using it.
bool TouchDispatcher::askShouldBegin(GestureRecognizer* recognizer) {
    const QPointer<GestureRecognizer> guard(recognizer);
    std::vector<QPointer<View>> views;
    for (Touch* touch : recognizer->touches()) {
        View* view = touch->view();
        if (view != nullptr && !contains(views, view)) {
            views.emplace_back(view);
        }
    }
    for (const auto& view : views) {
        if (view && !view->gestureRecognizerShouldBegin(recognizer)) {
            return false;
        }
        if (!guard) {
            return false;
        }
    }
    GestureRecognizerDelegate* delegate = recognizer->delegate();
    return delegate == nullptr || delegate->gestureRecognizerShouldBegin(recognizer);
}

// Makes the recogniser win: rivals fail, views lose their touches, then the state is applied. A
// continuous recogniser asked straight for Ended takes Began first and Ended after it, so its
// begin is not skipped; a discrete one goes directly to Ended.
void TouchDispatcher::grant(GestureRecognizer* recognizer, State state) {
    const QPointer<GestureRecognizer> guard(recognizer);
    const State first =
        (state == State::Ended && recognizer->isContinuous()) ? State::Began : state;
    // Take the state first, so recognisers woken by the failures below see this one active.
    recognizer->state_ = first;
    recognizer->pendingState_ = State::Possible;
    for (GestureRecognizer* other : engagedNow()) {
        if (!guard) {
            return;
        }
        if (other == recognizer || other->state() != State::Possible) {
            continue;
        }
        // Those that needed this one to fail can no longer succeed, whatever the delegates say
        // about recognising together.
        if (requiresFailure(other, recognizer)) {
            fail(other);
        } else if (related(recognizer, other) && !simultaneous(recognizer, other) &&
                   recognizer->canPreventGestureRecognizer(other) &&
                   other->canBePreventedByGestureRecognizer(recognizer)) {
            fail(other);
        }
    }
    // Failing the others can start waiting recognisers and run callbacks, so the win has to be
    // confirmed before views are told anything.
    if (!guard || recognizer->state() != first) {
        return;
    }
    cancelViewTouches(recognizer);
    if (!guard) {
        return;
    }
    recognizer->applyState(first);
    // The second step is taken only if the callbacks of the first left the recogniser alive and
    // still in Began.
    if (guard && first != state && recognizer->state() == first) {
        recognizer->applyState(state);
    }
}

void TouchDispatcher::fail(GestureRecognizer* recognizer) {
    // Only an undecided recogniser can fail, so failing one twice, or one that has already won,
    // changes nothing.
    if (recognizer->state() != State::Possible) {
        return;
    }
    recognizer->pendingState_ = State::Possible;
    recognizer->applyState(State::Failed);
    // Its failure may be just what others were waiting for.
    resolveWaiters();
    // A recogniser failing on its own time (a timer) lets held touches through at once.
    if (depth_ == 0) {
        releaseHeldDeliveries();
    }
}

void TouchDispatcher::resolveWaiters() {
    // A retry below can make another recogniser fail and lead back here. That nested call only
    // asks for one more pass, which avoids recursion. If A waits for B and B for C, C's failure
    // may find A still blocked in the first pass; should B then fail, the second pass settles A.
    if (resolving_) {
        resolveAgain_ = true;
        return;
    }
    resolving_ = true;
    do {
        resolveAgain_ = false;
        for (GestureRecognizer* waiter : engagedNow()) {
            if (waiter->state() != State::Possible || !waiter->isWaitingForFailure()) {
                continue;
            }
            const State pending = waiter->pendingState_;
            // Cleared before the retry; tryTransition() stores the wish again if there is still
            // something to wait for.
            waiter->pendingState_ = State::Possible;
            tryTransition(waiter, pending);
        }
    } while (resolveAgain_);
    resolving_ = false;
}

// ---- Housekeeping ----

void TouchDispatcher::settle() {
    // Held phases go first: a finished record is kept as long as it holds one, so releasing them
    // lets dropFinishedRecords() erase it in the same run.
    releaseHeldDeliveries();
    resetFinished();
    dropFinishedRecords();
}

void TouchDispatcher::resetFinished() {
    for (GestureRecognizer* recognizer : engagedNow()) {
        // A decided recogniser that still holds a touch stays as it is, so a finger that made it
        // fail cannot start it again before lifting.
        if (!isTerminal(recognizer->state()) || !recognizer->touches().empty()) {
            continue;
        }
        disengage(recognizer);
    }
    std::erase_if(engaged_, [](const QPointer<GestureRecognizer>& r) { return r.isNull(); });
}

void TouchDispatcher::disengage(GestureRecognizer* recognizer) {
    // Taken off every list first, so that the reset recogniser gets nothing more of the old
    // touches.
    forgetRecognizer(recognizer);
    recognizer->resetForDispatcher();
}

void TouchDispatcher::forgetRecognizer(GestureRecognizer* recognizer) {
    std::erase(engaged_, recognizer);
    // Held view deliveries must not wait for a recogniser that left.
    for (const auto& [id, record] : records_) {
        std::erase(record->recognizers, recognizer);
    }
}

void TouchDispatcher::dropFinishedRecords() {
    for (auto it = records_.begin(); it != records_.end();) {
        Record& record = *it->second;
        // Only an open record can still owe its view something; held flags on a closed one do not
        // keep it alive.
        const bool waitingForView = !record.viewClosed && (record.heldBegan || record.heldEnded);
        if (record.finished && !waitingForView) {
            // The Touch dies with its record, so recognisers have to drop their pointers to it
            // before the erase.
            for (GestureRecognizer* recognizer : engagedNow()) {
                recognizer->forgetTouch(record.touch.get());
            }
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes a recogniser out of the dispatcher. One being destroyed is only removed from the lists; a
// living one is also cancelled if active, and reset if anything is left of its last gesture.
void TouchDispatcher::detach(GestureRecognizer* recognizer, bool destroying) {
    const bool wasEngaged = isEngaged(recognizer);
    forgetRecognizer(recognizer);
    if (!destroying) {
        if (isActive(recognizer->state())) {
            recognizer->applyState(State::Cancelled);
        }
        if (recognizer->state() != State::Possible || !recognizer->touches().empty() ||
            recognizer->isWaitingForFailure()) {
            recognizer->resetForDispatcher();
        }
    }
    if (wasEngaged) {
        // Recognisers waiting for this one no longer find it in engaged_, so they have to be tried
        // again or they would wait on.
        resolveWaiters();
        if (depth_ == 0) {
            settle();
        }
    }
}

// Separates the recogniser from one touch only: it stays engaged with its others. It also stops
// holding back this touch's phases from the view.
void TouchDispatcher::ignoreTouch(GestureRecognizer* recognizer, Touch* touch) {
    for (const auto& [id, record] : records_) {
        if (record->touch.get() == touch) {
            std::erase(record->recognizers, recognizer);
        }
    }
    recognizer->forgetTouch(touch);
}

} // namespace platform
