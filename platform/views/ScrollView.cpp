/*
 * Scrolls by moving the origin of the view's own bounds, which is the content offset. Drags, wheel
 * turns, pinches and calls from code end in applyContentOffset(), which moves the bounds, places
 * the indicators and tells observers and the delegate. Timed movement is described by
 * startMotion() and carried out by step(), which reschedules itself on the clock until
 * finishMotion() clears the state and reports the end. One motion runs at a time and may carry a
 * zoom along, with zoomFrom_ and zoomTo_ equal when it does not. The dragging, tracking and motion
 * state decides when the indicators may fade and what the application is told about user
 * scrolling.
 */
#include "platform/views/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/views/Application.h"
#include "platform/views/ContentTouchDelay.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/PinchGestureRecognizer.h"

#include <QtWidgets/QGraphicsSceneWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr qint64 kAnimatedScrollMs = 300;
constexpr qint64 kPagingMs = 300;
constexpr qint64 kBounceBackMs = 400;
// Both glide limits apply to the duration only: the target stays the same, so a clamped glide
// covers its distance faster or slower.
constexpr qint64 kMinimumGlideMs = 200;
constexpr qint64 kMaximumGlideMs = 2500;
// Below this speed (points per millisecond) a flick has come to rest.
constexpr qreal kRestingSpeed = 0.005;
// A flick faster than this turns the page even when less than half of it was dragged.
constexpr qreal kPageFlickSpeed = 0.3;
// Points per wheel notch (120 eighths of a degree).
constexpr qreal kWheelNotchPoints = 48;
constexpr qreal kIndicatorThickness = 2.5;
constexpr qreal kIndicatorMargin = 3;
// Keeps the indicator visible for very long content, where its proportional length would shrink to
// almost nothing.
constexpr qreal kIndicatorMinimumLength = 36;
constexpr qint64 kIndicatorLingerMs = 500;
constexpr double kIndicatorFadeSeconds = 0.25;
// How far a rubber-banded edge gives: the platform's feel.
constexpr qreal kRubberBandStiffness = 0.55;
// Movement below this, in points, counts as none.
constexpr qreal kEpsilon = 0.5;

// Where a scroll indicator sits on its track, along the axis it shows.
struct IndicatorSpan {
    qreal start = 0; // from the start of the track
    qreal length = 0;
};

// The indicator of a `track` long track for `visible` points of `total` seen from `offset`,
// which runs from `low` to `high` when not pulled past an edge.
IndicatorSpan indicatorSpan(qreal track, qreal visible, qreal total, qreal offset, qreal low,
                            qreal high) {
    // The length is the visible share of the track. With a track of 400, 400 of 1600 points
    // visible and an offset of 600 in a range of 0 to 1200, the length is 100 and the start (400 -
    // 100) * 0.5 = 150. Empty content fills the track.
    qreal length = total > 0 ? track * visible / total : track;
    // Pulled past an edge, the indicator shrinks by the overshoot.
    const qreal overshoot = std::max(low - offset, offset - high);
    length =
        std::max(kIndicatorMinimumLength, std::min(track, length) - std::max<qreal>(0, overshoot));
    // A track shorter than the minimum length wins over that minimum, so the indicator does not
    // stick out of it.
    length = std::min(length, std::max<qreal>(0, track));
    // With no range to scroll the division would be by zero, so the indicator stays at the start.
    const qreal progress = high > low ? std::clamp((offset - low) / (high - low), 0.0, 1.0) : 0.0;
    return IndicatorSpan{(track - length) * progress, length};
}

// `offset` kept within `content` with its `inset`, as seen through a view of `size`.
QPointF offsetWithinContent(const QPointF& offset, const QSizeF& content, const EdgeInsets& inset,
                            const QSizeF& size) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Content 200 wide in a view 320 wide without insets gives max(0, -120) = 0, so the
    // offset is pinned to 0.
    return QPointF(
        std::clamp(offset.x(), -inset.left,
                   std::max(-inset.left, content.width() + inset.right - size.width())),
        std::clamp(offset.y(), -inset.top,
                   std::max(-inset.top, content.height() + inset.bottom - size.height())));
}

// Maps a pull past an edge to a smaller one that grows ever more slowly and stays below
// `dimension`. A pull of 100 in a view of 400 gives (1 - 1 / 1.1375) * 400, about 48 points.
// `excess` must not be negative; rubberBanded() passes the distance beyond the edge.
qreal rubberBand(qreal excess, qreal dimension) {
    if (dimension <= 0) {
        return 0;
    }
    return (1 - 1 / (excess * kRubberBandStiffness / dimension + 1)) * dimension;
}

// The slope at the start is 3, which endDrag() relies on to match the finger's speed.
qreal easeOutCubic(qreal t) {
    const qreal u = 1 - std::clamp<qreal>(t, 0, 1);
    return 1 - u * u * u;
}

QPointF lerp(const QPointF& a, const QPointF& b, qreal t) {
    return a + (b - a) * t;
}

} // namespace

// ---- Delegate defaults ----

void ScrollViewDelegate::scrollViewDidScroll(ScrollView*) {}
// The defaults do nothing, so a delegate overrides only the calls it needs.
void ScrollViewDelegate::scrollViewWillBeginDragging(ScrollView*) {}
// The target comes in as a pointer so that an override can change where the scroll comes to rest;
// leaving it alone accepts the proposal.
void ScrollViewDelegate::scrollViewWillEndDragging(ScrollView*, const QPointF&, QPointF*) {}
void ScrollViewDelegate::scrollViewDidEndDragging(ScrollView*, bool) {}
void ScrollViewDelegate::scrollViewWillBeginDecelerating(ScrollView*) {}
void ScrollViewDelegate::scrollViewDidEndDecelerating(ScrollView*) {}
void ScrollViewDelegate::scrollViewDidEndScrollingAnimation(ScrollView*) {}
// Null means that nothing zooms, and the pinch then refuses to begin.
View* ScrollViewDelegate::viewForZoomingInScrollView(ScrollView*) {
    return nullptr;
}
void ScrollViewDelegate::scrollViewWillBeginZooming(ScrollView*, View*) {}
void ScrollViewDelegate::scrollViewDidZoom(ScrollView*) {}
void ScrollViewDelegate::scrollViewDidEndZooming(ScrollView*, View*, qreal) {}
bool ScrollViewDelegate::scrollViewShouldScrollToTop(ScrollView*) {
    return true;
}
void ScrollViewDelegate::scrollViewDidScrollToTop(ScrollView*) {}

// The scroll view answers for its own recognisers: the pan begins only in a direction the
// content can move, and the pan and the pinch work together.
class ScrollView::RecognizerDelegate : public GestureRecognizerDelegate {
public:
    explicit RecognizerDelegate(ScrollView& owner)
        : owner_(owner) {}

    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override {
        if (recognizer == owner_.pan_) {
            return owner_.panShouldBegin(owner_.pan_);
        }
        if (recognizer == owner_.pinch_) {
            return owner_.zoomingView() != nullptr;
        }
        return true;
    }
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                                        GestureRecognizer* other) override {
        // Both recognisers must belong to this scroll view. A recogniser of another view, such as
        // the pan of a scroll view around this one, gets no permission here to run alongside.
        const auto mine = [this](GestureRecognizer* r) {
            return r == owner_.pan_ || r == owner_.pinch_ || r == owner_.touchWatcher_ ||
                   r == owner_.contentTouchDelay_;
        };
        const bool mineA = mine(recognizer);
        const bool mineB = mine(other);
        return mineA && mineB;
    }

private:
    ScrollView& owner_;
};

// Sees every touch that comes down on the scroll view or its content before they do. A touch on
// a moving list stops it and goes no further (the content gets it cancelled), as on the
// platform; otherwise it only marks the scroll view as tracking and fails when lifted.
class ScrollView::TouchWatcher : public GestureRecognizer {
public:
    explicit TouchWatcher(ScrollView& owner)
        : GestureRecognizer(&owner)
        , owner_(owner) {
        setName(QStringLiteral("ScrollView.touchDown"));
        setDelaysTouchesEnded(false);
    }

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override {
        GestureRecognizer::touchesBegan(touches, event);
        // touchDown() returns true only when it stopped a motion, so a touch on a resting list
        // leaves the recogniser undecided until the finger lifts.
        if (owner_.touchDown()) {
            setState(Recognized);
        }
    }
    void touchesEnded(const TouchSet& touches, Event* event) override {
        GestureRecognizer::touchesEnded(touches, event);
        finish();
    }
    void touchesCancelled(const TouchSet& touches, Event* event) override {
        GestureRecognizer::touchesCancelled(touches, event);
        finish();
    }

private:
    void finish() {
        // Other fingers are still down, so the scroll view is still being tracked.
        if (numberOfTouches() > 0) {
            return;
        }
        // During a drag the flag is left to endDrag(), which clears it together with dragging_.
        if (!owner_.dragging_) {
            owner_.tracking_ = false;
        }
        // Only an undecided recogniser fails; one that already recognised a stopping touch keeps
        // its result.
        if (state() == State::Possible) {
            setState(State::Failed);
        }
    }

    ScrollView& owner_;
};

ScrollView::ScrollView(const QRectF& frame)
    : View(frame)
    , recognizerDelegate_(std::make_unique<RecognizerDelegate>(*this)) {
    setClipsToBounds(true);
    auto pan = new PanGestureRecognizer(this);
    pan->setName(QStringLiteral("ScrollView.pan"));
    // The recognisers get a plain pointer to the delegate this view owns, which is why the
    // initialiser list creates it first and the destructor detaches it.
    pan->setDelegate(recognizerDelegate_.get());
    pan->setDelaysTouchesEnded(false);
    pan->addTarget(this, &ScrollView::handlePan);
    addGestureRecognizer(pan);
    pan_ = pan;

    auto watcher = new TouchWatcher(*this);
    watcher->setDelegate(recognizerDelegate_.get());
    addGestureRecognizer(watcher);
    touchWatcher_ = watcher;

    auto delay = new ContentTouchDelay(this);
    delay->setDelegate(recognizerDelegate_.get());
    addGestureRecognizer(delay);
    contentTouchDelay_ = delay;

    // The indicators are ordinary subviews that take no touches, so a finger on one reaches the
    // content below. They stay hidden until showIndicators() finds something to scroll.
    for (auto* indicator : {&verticalIndicator_, &horizontalIndicator_}) {
        auto view = new View();
        view->setUserInteractionEnabled(false);
        view->setCornerRadius(kIndicatorThickness / 2);
        view->setHidden(true);
        view->setZPosition(1e9); // above every content view, whatever its z
        addSubview(view);
        *indicator = view;
    }
    // Comes after the loop because it colours the two views made there.
    setIndicatorStyle(IndicatorStyle::Default);
}

ScrollView::~ScrollView() {
    cancelStep();
    // Withdraws the last report, so the application does not go on counting a destroyed view as
    // scrolling.
    if (reportedTracking_) {
        Application::shared().setScrollViewTracking(this, false);
    }
    if (indicatorHideTimer_ != 0) {
        Clock::current().cancel(indicatorHideTimer_);
    }
    // The recognisers are children of this view and go with it; keep them from asking a
    // delegate that is already gone.
    if (pan_) {
        pan_->setDelegate(nullptr);
    }
    if (pinch_) {
        pinch_->setDelegate(nullptr);
    }
    if (contentTouchDelay_) {
        contentTouchDelay_->setDelegate(nullptr);
    }
    if (touchWatcher_) {
        touchWatcher_->setDelegate(nullptr);
    }
}

// Called by the touch watcher for a new touch. Returns true when the touch caught a moving list,
// which makes the watcher recognise it and so keeps it from the content.
bool ScrollView::touchDown() {
    tracking_ = true;
    if (motion_ == Motion::None) {
        return false;
    }
    stopScrolling();
    // A stopped list rests where it is, unless that is past an edge.
    const QPointF clamped = clampedOffset(contentOffset());
    // stopScrolling() has left the offset in the middle of its motion, which can be beyond an edge
    // during a bounce; a fresh bounce takes it back even while the finger rests.
    if (clamped != contentOffset()) {
        startMotion(Motion::Decelerating, clamped, kBounceBackMs, 0, QPointF());
    }
    return true;
}

ScrollViewDelegate* ScrollView::delegate() const {
    return delegate_.get();
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate) {
    delegate_.reset(delegate);
    // Whether a pinch is wanted depends on there being a delegate.
    updatePinchRecognizer();
}

// ---- Content ----

void ScrollView::setContentSize(const QSizeF& size) {
    // Negative sizes become zero before the comparison, so setting one on empty content counts as
    // no change.
    const QSizeF clean(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
    if (clean == contentSize_) {
        return;
    }
    const QSizeF before = std::exchange(contentSize_, clean);
    // The offset is not touched here, even if the new size leaves it past an edge. The indicators
    // are placed first, so observers see them match the new size.
    layoutIndicators();
    contentSizeChanges_.changed(before, clean);
}

QPointF ScrollView::contentOffset() const {
    return bounds().topLeft();
}

// Neither form clamps the offset, so a caller may place the content beyond its edges. An animated
// call to the present offset starts nothing, and no end-of-animation call follows from it.
void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    if (!animated) {
        stopScrolling();
        applyContentOffset(offset);
        return;
    }
    if ((offset - contentOffset()).manhattanLength() < 1e-9) {
        return;
    }
    // Equal ends tell step() to leave the zoom alone. Without this, a zoom animation being
    // replaced would go on under the new motion.
    zoomFrom_ = zoomTo_ = zoomScale_;
    startMotion(Motion::Animating, offset, kAnimatedScrollMs, 0, QPointF());
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    // A drag or motion in progress is not disturbed. At rest the offset moves into the new range
    // at once, without animation.
    if (!dragging_ && motion_ == Motion::None) {
        const QPointF clamped = clampedOffset(contentOffset());
        if (clamped != contentOffset()) {
            applyContentOffset(clamped);
        }
    }
    layoutIndicators();
}

QPointF ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// Never below the minimum: content smaller than the view has a single allowed offset, and
// clampedOffset() gets a valid range.
QPointF ScrollView::maximumContentOffset() const {
    const QSizeF size = bounds().size();
    return {
        std::max(-contentInset_.left, contentSize_.width() + contentInset_.right - size.width()),
        std::max(-contentInset_.top, contentSize_.height() + contentInset_.bottom - size.height())};
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const {
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    return {std::clamp(offset.x(), low.x(), high.x()), std::clamp(offset.y(), low.y(), high.y())};
}

// Applies the elastic pull to each axis on its own, so a drag can be past the edge in one
// direction and follow the finger exactly in the other.
QPointF ScrollView::rubberBanded(const QPointF& offset) const {
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    const QSizeF size = bounds().size();
    const auto axis = [](qreal value, qreal lo, qreal hi, qreal dimension) {
        if (value < lo) {
            return lo - rubberBand(lo - value, dimension);
        }
        if (value > hi) {
            return hi + rubberBand(value - hi, dimension);
        }
        return value;
    };
    return {axis(offset.x(), low.x(), high.x(), size.width()),
            axis(offset.y(), low.y(), high.y(), size.height())};
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
    const QRectF visible(contentOffset(), bounds().size());
    QPointF target = contentOffset();
    // A rectangle at least as wide as the view cannot fit, so its left edge is shown. Otherwise
    // the view moves just far enough: in a view 100 high at offset 0, a rectangle from 150 to 180
    // gives the offset 180 - 100 = 80. The vertical axis works the same way.
    if (rect.width() >= visible.width() || rect.left() < visible.left()) {
        target.setX(rect.left());
    } else if (rect.right() > visible.right()) {
        target.setX(rect.right() - visible.width());
    }
    if (rect.height() >= visible.height() || rect.top() < visible.top()) {
        target.setY(rect.top());
    } else if (rect.bottom() > visible.bottom()) {
        target.setY(rect.bottom() - visible.height());
    }
    setContentOffset(clampedOffset(target), animated);
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x() > minimumContentOffset().x();
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y() > minimumContentOffset().y();
}

// The one place that moves the bounds' origin. An unchanged offset sends no notifications, so
// handlers that set the same offset again do not loop. The order is fixed: bounds, indicators, the
// subclass hook, observers, then the delegate, each seeing the new offset already in place.
void ScrollView::applyContentOffset(const QPointF& offset) {
    const QPointF before = contentOffset();
    if (offset == before) {
        return;
    }
    QRectF b = bounds();
    b.moveTopLeft(offset);
    setBounds(b);
    layoutIndicators();
    contentOffsetDidChange();
    contentOffsetChanges_.changed(before, offset);
    if (auto* d = delegate()) {
        d->scrollViewDidScroll(this);
    }
}

void ScrollView::contentOffsetDidChange() {}

QPointF ScrollView::adjustedTargetContentOffset(const QPointF& proposed, const QPointF&) {
    return proposed;
}

// ---- Behaviour ----

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    if (pan_) {
        pan_->setEnabled(enabled);
    }
}

void ScrollView::setDecelerationRate(qreal rate) {
    // The rate must stay below 1: endDrag() divides by 1 - rate and by the logarithm of the rate,
    // and both are zero at 1.
    decelerationRate_ = std::clamp<qreal>(rate, 0.5, 0.9999);
}

void ScrollView::setDelaysContentTouches(bool delays) {
    delaysContentTouches_ = delays;
    if (contentTouchDelay_) {
        contentTouchDelay_->setEnabled(delays);
    }
}

bool ScrollView::canCancelContentTouches() const {
    // The pan recogniser holds this setting itself, so there is no second copy to keep in step.
    return pan_ && pan_->cancelsTouchesInView();
}

void ScrollView::setCanCancelContentTouches(bool cancels) {
    if (pan_) {
        pan_->setCancelsTouchesInView(cancels);
    }
}

// ---- Dragging ----

bool ScrollView::panShouldBegin(PanGestureRecognizer* pan) {
    if (!scrollEnabled_) {
        return false;
    }
    const bool horizontal = canScrollHorizontally();
    const bool vertical = canScrollVertically();
    if (!horizontal && !vertical) {
        return false;
    }
    // A list that moves one way only leaves drags the other way to the views around it.
    const QPointF t = pan->translationInView(this);
    if (horizontal && !vertical) {
        return std::abs(t.x()) >= std::abs(t.y());
    }
    if (vertical && !horizontal) {
        return std::abs(t.y()) >= std::abs(t.x());
    }
    return true;
}

void ScrollView::handlePan(PanGestureRecognizer* pan) {
    switch (pan->state()) {
    case GestureRecognizer::State::Began:
        // The distance moved before the pan was recognised is dropped. Later translations count
        // from here, which matches dragStartOffset_ and keeps the content from jumping.
        pan->setTranslation(QPointF(), this);
        beginDrag();
        break;
    case GestureRecognizer::State::Changed:
        // Something may have ended the drag while the recogniser was still running, so later
        // phases count only while dragging_ is set.
        if (dragging_) {
            dragTo(pan->translationInView(this));
        }
        break;
    case GestureRecognizer::State::Ended:
        if (dragging_) {
            dragTo(pan->translationInView(this));
            // The content moves against the finger, hence the minus sign, and speeds are per
            // millisecond from here on. A finger moving up at 600 points per second has a velocity
            // of -600, which becomes +0.6 and raises the offset.
            endDrag(-pan->velocityInView(this) / 1000.0);
        }
        break;
    case GestureRecognizer::State::Cancelled:
        if (dragging_) {
            // With no velocity the list does not glide on, but endDrag() still brings it back from
            // past an edge or to a page.
            endDrag(QPointF());
        }
        break;
    default:
        break;
    }
}

void ScrollView::beginDrag() {
    // Ends a glide still running before the start offset is read, so the drag does not compete
    // with a timer for the offset.
    stopScrolling();
    tracking_ = true;
    dragging_ = true;
    reportTracking();
    dragStartOffset_ = contentOffset();
    dragLock_ = 0;
    showIndicators();
    if (auto* d = delegate()) {
        d->scrollViewWillBeginDragging(this);
    }
}

void ScrollView::dragTo(const QPointF& translation) {
    QPointF t = translation;
    // The lock is chosen at the first real movement and holds until the next drag begins. A
    // movement of (10, 4) locks to horizontal since 10 > 8; (6, 4) is free, since 6 is not more
    // than 8.
    if (directionalLock_ && dragLock_ == 0 && t.manhattanLength() > 0) {
        if (std::abs(t.x()) > 2 * std::abs(t.y())) {
            dragLock_ = 1;
        } else if (std::abs(t.y()) > 2 * std::abs(t.x())) {
            dragLock_ = 2;
        } else {
            dragLock_ = 3; // diagonal: free for this drag
        }
    }
    if (dragLock_ == 2 || !canScrollHorizontally()) {
        t.setX(0);
    }
    if (dragLock_ == 1 || !canScrollVertically()) {
        t.setY(0);
    }
    // `translation` covers the whole drag and is not a step from the last call. Starting from the
    // drag's first offset keeps the rubber band from being applied to an offset that was already
    // banded.
    const QPointF raw = dragStartOffset_ - t;
    applyContentOffset(bounces_ ? rubberBanded(raw) : clampedOffset(raw));
    showIndicators();
}

// Settles where the list comes to rest, lets the subclass and the delegate adjust it, then picks
// the duration and curve. The velocity is cut to the axes the drag could use, as in dragTo(), so a
// locked drag does not glide sideways.
void ScrollView::endDrag(const QPointF& velocityPerMs) {
    QPointF velocity = velocityPerMs;
    if (dragLock_ == 2 || !canScrollHorizontally()) {
        velocity.setX(0);
    }
    if (dragLock_ == 1 || !canScrollVertically()) {
        velocity.setY(0);
    }
    const QPointF offset = contentOffset();
    const QPointF clamped = clampedOffset(offset);
    const bool outOfRange = (clamped - offset).manhattanLength() > 1e-9;
    const qreal rate = decelerationRate_;
    // The sum of the distances covered if the speed shrinks by `rate` each millisecond. At 0.5
    // points per millisecond and a rate of 0.998 the factor is 499, so the glide is 249.5 points.
    const QPointF glide = velocity * (rate / (1 - rate));

    QPointF target;
    if (pagingEnabled_) {
        target = pagedTarget(velocity);
    } else if (outOfRange) {
        target = clamped;
    } else {
        // The proposal is clamped before the subclass hook sees it and again afterwards, since the
        // hook may return an offset outside the content.
        target =
            clampedOffset(adjustedTargetContentOffset(clampedOffset(offset + glide), velocity));
    }
    // Kept so that a change by the delegate can be told from an untouched target further down.
    const QPointF proposed = target;
    if (auto* d = delegate()) {
        d->scrollViewWillEndDragging(this, velocity, &target);
    }
    // The delegate's choice is held to the edges too.
    target = clampedOffset(target);

    // An eighth of a point or less is not worth a motion; the offset is then set directly.
    const bool willDecelerate = (target - offset).manhattanLength() > kEpsilon / 4;
    // Cleared before the delegate is told, so its handler sees the drag as over. Each call fetches
    // the delegate again, so one replaced inside a handler is not called afterwards.
    dragging_ = false;
    tracking_ = false;
    if (auto* d = delegate()) {
        d->scrollViewDidEndDragging(this, willDecelerate);
    }
    if (!willDecelerate) {
        // Needed only on this path. When a motion follows, startMotion() reports after setting
        // motion_, so the application sees one unbroken stretch from drag to glide.
        reportTracking();
        applyContentOffset(target);
        scheduleIndicatorHide();
        return;
    }
    if (auto* d = delegate()) {
        d->scrollViewWillBeginDecelerating(this);
    }
    zoomFrom_ = zoomTo_ = zoomScale_;
    const qreal speed = std::hypot(velocity.x(), velocity.y());
    if (pagingEnabled_) {
        startMotion(Motion::Decelerating, target, kPagingMs, 0, velocity);
    } else if (outOfRange || speed < kRestingSpeed) {
        startMotion(Motion::Decelerating, target, kBounceBackMs, 0, velocity);
    } else if (target == proposed && (offset + glide) == target) {
        // A free glide: the platform's exponential slow-down, to where it comes to rest.
        const auto ms = qint64(std::log(kRestingSpeed / speed) / std::log(rate));
        startMotion(Motion::Decelerating, target,
                    std::clamp<qint64>(ms, kMinimumGlideMs, kMaximumGlideMs), rate, velocity);
    } else {
        // Stopped by an edge or sent elsewhere: an ease-out that starts at the finger's speed.
        const qreal distance = std::hypot(target.x() - offset.x(), target.y() - offset.y());
        // An ease-out starts at 3 * distance / duration, so this duration makes it start at
        // `speed`: 100 points at 0.5 take 600 ms. The clamp below gives up that match for very
        // short or long results.
        const auto ms = qint64(3 * distance / speed);
        startMotion(Motion::Decelerating, target,
                    std::clamp<qint64>(ms, kMinimumGlideMs, kMaximumGlideMs), 0, velocity);
    }
}

// Picks a page on each axis. With pages of 320, a drag from 320 to 400 stands at page 1.25:
// released slowly it rounds back to page 1, and a flick forward goes to page 2, at 640. A flick
// back gives ceil(1.25) - 1, which is page 1.
QPointF ScrollView::pagedTarget(const QPointF& velocity) const {
    const QSizeF page = bounds().size();
    const QPointF offset = contentOffset();
    const auto axis = [](qreal position, qreal start, qreal pageSize, qreal speed, qreal low,
                         qreal high) {
        if (pageSize <= 0) {
            return position;
        }
        const qreal startPage = std::round(start / pageSize);
        qreal pageIndex = std::round(position / pageSize);
        if (speed > kPageFlickSpeed) {
            pageIndex = std::floor(position / pageSize) + 1;
        } else if (speed < -kPageFlickSpeed) {
            pageIndex = std::ceil(position / pageSize) - 1;
        }
        // One flick turns at most one page from where the drag began.
        pageIndex = std::clamp(pageIndex, startPage - 1, startPage + 1);
        // The last page may be only partly filled, so the page's start is held within the scroll
        // range.
        return std::clamp(pageIndex * pageSize, low, high);
    };
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    return {axis(offset.x(), dragStartOffset_.x(), page.width(), velocity.x(), low.x(), high.x()),
            axis(offset.y(), dragStartOffset_.y(), page.height(), velocity.y(), low.y(), high.y())};
}

// ---- Motion on the clock ----

void ScrollView::startMotion(Motion motion, const QPointF& target, qint64 durationMs, qreal rate,
                             const QPointF&) {
    cancelStep();
    motion_ = motion;
    reportTracking();
    motionStart_ = contentOffset();
    motionTarget_ = target;
    motionStartNs_ = Clock::current().monotonicNanos();
    // At least 1, because step() divides by it.
    motionDurationMs_ = std::max<qint64>(1, durationMs);
    motionRate_ = rate;
    showIndicators();
    scheduleStep();
}

void ScrollView::scheduleStep() {
    // Each timer runs one step, and step() asks for the next.
    stepTimer_ = Clock::current().schedule(
        kFrameMs, [this] { step(); }, this);
}

void ScrollView::cancelStep() {
    if (stepTimer_ != 0) {
        Clock::current().cancel(stepTimer_);
        stepTimer_ = 0;
    }
}

void ScrollView::step() {
    // This timer has fired, so its id is forgotten before a handler can lead to cancelStep().
    stepTimer_ = 0;
    // A delegate may stop the scroll from inside a step, which then still schedules the next one;
    // the chain ends here.
    if (motion_ == Motion::None) {
        return;
    }
    // Progress comes from the clock and not from a count of steps, so late or missed frames do not
    // stretch the motion.
    const qreal elapsedMs = (Clock::current().monotonicNanos() - motionStartNs_) / 1e6;
    const qreal t = std::clamp<qreal>(elapsedMs / motionDurationMs_, 0, 1);
    qreal progress = 1;
    if (t < 1) {
        // Dividing by the value at the full duration makes the curve reach exactly 1 there, even
        // when the duration was clamped and the speed has not yet decayed.
        progress = motionRate_ > 0 ? (1 - std::pow(motionRate_, elapsedMs)) /
                                         (1 - std::pow(motionRate_, qreal(motionDurationMs_)))
                                   : easeOutCubic(t);
    }
    if (zoomFrom_ != zoomTo_) {
        // The zoom comes first because it sets the content size, which the indicators use when the
        // offset is applied.
        applyZoom(zoomFrom_ + (zoomTo_ - zoomFrom_) * progress);
    }
    applyContentOffset(lerp(motionStart_, motionTarget_, progress));
    if (t >= 1) {
        finishMotion();
    } else {
        scheduleStep();
    }
}

// What ended is copied out and the state cleared before the delegate is called, so a handler can
// start a new motion without having it wiped afterwards.
void ScrollView::finishMotion() {
    const Motion finished = motion_;
    if (finished != Motion::Animating) {
        scrollingToTop_ = false;
    }
    const bool zoomed = zoomFrom_ != zoomTo_;
    motion_ = Motion::None;
    reportTracking();
    zoomFrom_ = zoomTo_ = zoomScale_;
    scheduleIndicatorHide();
    auto* d = delegate();
    if (!d) {
        return;
    }
    switch (finished) {
    case Motion::Decelerating:
        d->scrollViewDidEndDecelerating(this);
        break;
    case Motion::Animating:
        // A scroll to the top has its own ending call, sent in place of the one for ordinary
        // animations.
        if (std::exchange(scrollingToTop_, false)) {
            d->scrollViewDidScrollToTop(this);
            break;
        }
        if (zoomed) {
            d->scrollViewDidEndZooming(this, zoomingView(), zoomScale_);
        }
        d->scrollViewDidEndScrollingAnimation(this);
        break;
    case Motion::ZoomBouncing:
        zooming_ = false;
        d->scrollViewDidEndZooming(this, zoomingView(), zoomScale_);
        break;
    case Motion::None:
        break;
    }
}

// Halts the motion at its present offset and scale, without sending the delegate an end call. It
// does not clamp, so callers that may be past an edge must bring the content back themselves.
void ScrollView::stopScrolling() {
    cancelStep();
    scrollingToTop_ = false;
    if (motion_ == Motion::ZoomBouncing) {
        zooming_ = false;
    }
    motion_ = Motion::None;
    zoomFrom_ = zoomTo_ = zoomScale_;
    reportTracking();
}

void ScrollView::reportTracking() {
    // The user's own scrolling: a drag, and the glide or bounce it leaves behind.
    const bool tracking = dragging_ || motion_ == Motion::Decelerating;
    // Only changes are passed on, so this can be called after each state change without repeating
    // a report.
    if (tracking != reportedTracking_) {
        reportedTracking_ = tracking;
        Application::shared().setScrollViewTracking(this, tracking);
    }
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) {
        return false;
    }
    if (auto* d = delegate(); d && !d->scrollViewShouldScrollToTop(this)) {
        return false;
    }
    // Keeps the horizontal position; the top is the minimum offset, which lies above zero when
    // there is a top inset.
    const QPointF target(contentOffset().x(), minimumContentOffset().y());
    stopScrolling();
    startMotion(Motion::Animating, target, kAnimatedScrollMs, 0, QPointF());
    // Set last, since stopScrolling() clears it.
    scrollingToTop_ = true;
    return true;
}

// ---- Mouse wheel ----

void ScrollView::wheelEvent(QGraphicsSceneWheelEvent* event) {
    if (!scrollEnabled_ || !isUserInteractionEnabled()) {
        event->ignore();
        return;
    }
    const bool vertical = event->orientation() == Qt::Vertical;
    // One notch is a delta of 120 and gives 48 points. Turning it the positive way lowers the
    // offset, so 100 becomes 52.
    qreal delta = event->delta() / 120.0 * kWheelNotchPoints;
    // Devices that report exact pixels, such as touchpads, are followed directly instead of by
    // notches.
    if (!event->pixelDelta().isNull()) {
        delta = vertical ? event->pixelDelta().y() : event->pixelDelta().x();
    }
    QPointF target = contentOffset();
    if (vertical && canScrollVertically()) {
        target.ry() -= delta;
    } else if (!vertical && canScrollHorizontally()) {
        target.rx() -= delta;
    }
    // The wheel does not stretch past an edge as a drag does; it stops there.
    target = clampedOffset(target);
    if ((target - contentOffset()).manhattanLength() < 1e-9) {
        // Nothing to move here: let a scroll view around this one take it.
        event->ignore();
        return;
    }
    event->accept();
    // The new target was worked out from the present offset, so a motion still running must not
    // overwrite it.
    stopScrolling();
    applyContentOffset(target);
    showIndicators();
    scheduleIndicatorHide();
}

// ---- Zooming ----

View* ScrollView::zoomingView() const {
    auto* d = delegate();
    if (!d) {
        return nullptr;
    }
    View* view = d->viewForZoomingInScrollView(const_cast<ScrollView*>(this));
    // Only a direct subview counts, because the zoom places its frame in this view's content
    // coordinates.
    return view && view->superview() == this ? view : nullptr;
}

void ScrollView::setMinimumZoomScale(qreal scale) {
    // The lower limit keeps scales above zero, since later zooms divide by the current scale.
    // Equal limits switch the pinch off.
    minimumZoomScale_ = std::max<qreal>(scale, 1e-3);
    updatePinchRecognizer();
}

void ScrollView::setMaximumZoomScale(qreal scale) {
    maximumZoomScale_ = std::max<qreal>(scale, 1e-3);
    updatePinchRecognizer();
}

// Keeps a pinch recogniser only while there is a delegate and a range to zoom in. Calling it again
// with nothing changed does nothing.
void ScrollView::updatePinchRecognizer() {
    const bool wanted = delegate() && maximumZoomScale_ != minimumZoomScale_;
    if (wanted && !pinch_) {
        auto pinch = new PinchGestureRecognizer(this);
        pinch->setName(QStringLiteral("ScrollView.pinch"));
        pinch->setDelegate(recognizerDelegate_.get());
        pinch->addTarget(this, &ScrollView::handlePinch);
        addGestureRecognizer(pinch);
        pinch_ = pinch;
    } else if (!wanted && pinch_) {
        removeGestureRecognizer(pinch_);
        // Deleted later, so a delegate that changes the limits from within a pinch callback does
        // not destroy the recogniser that is still running.
        pinch_->deleteLater();
        pinch_ = nullptr;
    }
}

PanGestureRecognizer* ScrollView::panGestureRecognizer() const {
    return pan_;
}

PinchGestureRecognizer* ScrollView::pinchGestureRecognizer() const {
    return pinch_;
}

// Sets the scale as given, without clamping, because a pinch may go past the limits. With no view
// to zoom, only the number is kept.
void ScrollView::applyZoom(qreal scale) {
    View* view = zoomingView();
    zoomScale_ = scale;
    if (!view) {
        return;
    }
    view->setTransform(QTransform::fromScale(scale, scale));
    // The zoomed view's frame starts at the content's origin and is the content.
    const QRectF frame = view->frame();
    // Scaling about the centre shifts the frame's corner. If it lands at (-50, -50), the centre
    // moves by (50, 50) and the corner returns to the origin.
    view->setCenter(view->center() - frame.topLeft());
    setContentSize(frame.size());
    if (auto* d = delegate()) {
        d->scrollViewDidZoom(this);
    }
}

void ScrollView::setZoomScaleAbout(qreal scale, const QPointF& anchorInBounds) {
    const qreal old = zoomScale_;
    const QPointF offset = contentOffset();
    applyZoom(scale);
    if (old > 0) {
        const qreal factor = scale / old;
        // Keeps the content under the anchor in place. At offset 100 with the anchor at 50,
        // doubling the scale gives (100 + 50) * 2 - 50 = 250. The result may lie past an edge; the
        // caller handles that.
        applyContentOffset((offset + anchorInBounds) * factor - anchorInBounds);
    }
}

// Zooms about the middle of the view within the limits. Without a view to zoom, the scale is
// stored and nothing moves.
void ScrollView::setZoomScale(qreal scale, bool animated) {
    const qreal target = std::clamp(scale, minimumZoomScale_, maximumZoomScale_);
    if (!zoomingView()) {
        zoomScale_ = target;
        return;
    }
    const QPointF centre(bounds().width() / 2, bounds().height() / 2);
    if (!animated) {
        stopScrolling();
        setZoomScaleAbout(target, centre);
        applyContentOffset(clampedOffset(contentOffset()));
        return;
    }
    // Where the offset ends: the centre of the view stays put, within the new content.
    const qreal factor = target / zoomScale_;
    const QSizeF contentAfter = contentSize_ * factor;
    QPointF offset = (contentOffset() + centre) * factor - centre;
    const QSizeF size = bounds().size();
    // clampedOffset() would use the present content size, but the target must fit the size the
    // content will have after the zoom.
    offset = offsetWithinContent(offset, contentAfter, contentInset_, size);
    stopScrolling();
    startMotion(Motion::Animating, offset, kAnimatedScrollMs, 0, QPointF());
    // Set after stopScrolling() and startMotion(), since stopping makes both ends equal again.
    zoomFrom_ = zoomScale_;
    zoomTo_ = target;
}

void ScrollView::zoomToRect(const QRectF& rect, bool animated) {
    View* view = zoomingView();
    if (!view || rect.isEmpty()) {
        return;
    }
    const QSizeF size = bounds().size();
    // The smaller ratio makes the whole rectangle fit. A 100 by 100 rectangle in a view of 300 by
    // 400 gives min(3, 4) = 3, then the zoom limits apply.
    const qreal scale =
        std::clamp(std::min(size.width() / rect.width(), size.height() / rect.height()),
                   minimumZoomScale_, maximumZoomScale_);
    // The zooming view's own coordinates scale by `scale` into the content.
    const QRectF viewBounds = view->bounds();
    // `rect` is in the zooming view's own coordinates, so the present scale plays no part here.
    const QPointF centreInContent = (rect.center() - viewBounds.topLeft()) * scale;
    const QSizeF contentAfter = viewBounds.size() * scale;
    QPointF offset = centreInContent - QPointF(size.width() / 2, size.height() / 2);
    offset = offsetWithinContent(offset, contentAfter, contentInset_, size);
    stopScrolling();
    if (!animated) {
        applyZoom(scale);
        applyContentOffset(offset);
        if (auto* d = delegate()) {
            d->scrollViewDidEndZooming(this, view, scale);
        }
        return;
    }
    startMotion(Motion::Animating, offset, kAnimatedScrollMs, 0, QPointF());
    zoomFrom_ = zoomScale_;
    zoomTo_ = scale;
}

void ScrollView::handlePinch(PinchGestureRecognizer* pinch) {
    View* view = zoomingView();
    if (!view) {
        return;
    }
    // Locations in this view include the scroll offset. Subtracting it gives the distance from the
    // visible corner, which stays meaningful while the offset changes.
    const QPointF anchor = pinch->locationInView(this) - contentOffset();
    switch (pinch->state()) {
    case GestureRecognizer::State::Began:
        stopScrolling();
        zooming_ = true;
        zoomStartScale_ = zoomScale_;
        if (auto* d = delegate()) {
            d->scrollViewWillBeginZooming(this, view);
        }
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        // The recogniser's scale is relative to the start of the pinch, so it multiplies the scale
        // saved at that moment. The first event falls through to here and is applied at once.
        qreal scale = zoomStartScale_ * pinch->scale();
        if (bouncesZoom_) {
            // Past a limit the zoom gives only half as much.
            if (scale > maximumZoomScale_) {
                // With a limit of 2, a pinch to 8 shows 2 * sqrt(4) = 4.
                scale = maximumZoomScale_ * std::sqrt(scale / maximumZoomScale_);
            } else if (scale < minimumZoomScale_) {
                scale = minimumZoomScale_ * std::sqrt(scale / minimumZoomScale_);
            }
        } else {
            scale = std::clamp(scale, minimumZoomScale_, maximumZoomScale_);
        }
        setZoomScaleAbout(scale, anchor);
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        const qreal settled = std::clamp(zoomScale_, minimumZoomScale_, maximumZoomScale_);
        if (settled != zoomScale_) {
            // Back within the limits about the same point, then within the content.
            const qreal factor = settled / zoomScale_;
            const QSizeF size = bounds().size();
            const QSizeF contentAfter = contentSize_ * factor;
            QPointF offset = (contentOffset() + anchor) * factor - anchor;
            offset.setX(
                std::clamp(offset.x(), -contentInset_.left,
                           std::max(-contentInset_.left,
                                    contentAfter.width() + contentInset_.right - size.width())));
            offset.setY(
                std::clamp(offset.y(), -contentInset_.top,
                           std::max(-contentInset_.top,
                                    contentAfter.height() + contentInset_.bottom - size.height())));
            startMotion(Motion::ZoomBouncing, offset, kBounceBackMs, 0, QPointF());
            zoomFrom_ = zoomScale_;
            zoomTo_ = settled;
            // The zoom is not over yet; finishMotion() reports its end when the bounce is done.
            return;
        }
        zooming_ = false;
        // The scale is fine, but zooming about the fingers may have left the content past an edge.
        // It glides back while the end of the zoom is reported at once.
        const QPointF clamped = clampedOffset(contentOffset());
        if (clamped != contentOffset()) {
            zoomFrom_ = zoomTo_ = zoomScale_;
            startMotion(Motion::Decelerating, clamped, kBounceBackMs, 0, QPointF());
        }
        if (auto* d = delegate()) {
            d->scrollViewDidEndZooming(this, view, zoomScale_);
        }
        break;
    }
    default:
        break;
    }
}

// ---- Indicators ----

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    layoutIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    layoutIndicators();
}

void ScrollView::setIndicatorStyle(IndicatorStyle style) {
    indicatorStyle_ = style;
    const QColor color =
        style == IndicatorStyle::White ? QColor(255, 255, 255, 128) : QColor(0, 0, 0, 90);
    for (View* indicator : {verticalScrollIndicator(), horizontalScrollIndicator()}) {
        if (indicator) {
            indicator->setBackgroundColor(color);
        }
    }
}

void ScrollView::setScrollIndicatorInsets(const EdgeInsets& insets) {
    indicatorInsets_ = insets;
    layoutIndicators();
}

View* ScrollView::verticalScrollIndicator() const {
    return verticalIndicator_;
}

View* ScrollView::horizontalScrollIndicator() const {
    return horizontalIndicator_;
}

void ScrollView::flashScrollIndicators() {
    showIndicators();
    scheduleIndicatorHide();
}

// Makes the indicators fully visible and calls off a pending fade. They stay up until
// scheduleIndicatorHide() is called, which the ends of drags, motions and wheel turns do.
void ScrollView::showIndicators() {
    if (indicatorHideTimer_ != 0) {
        Clock::current().cancel(indicatorHideTimer_);
        indicatorHideTimer_ = 0;
    }
    if (verticalIndicator_) {
        verticalIndicator_->setAlpha(1);
        verticalIndicator_->setHidden(!showsVertical_ || !canScrollVertically());
    }
    if (horizontalIndicator_) {
        horizontalIndicator_->setAlpha(1);
        horizontalIndicator_->setHidden(!showsHorizontal_ || !canScrollHorizontally());
    }
    // Comes after the hidden flags are set, because the layout skips hidden indicators.
    layoutIndicators();
}

// Restarts the wait each time, so repeated wheel turns keep the indicators up until the last one
// is half a second old.
void ScrollView::scheduleIndicatorHide() {
    if (indicatorHideTimer_ != 0) {
        Clock::current().cancel(indicatorHideTimer_);
    }
    indicatorHideTimer_ = Clock::current().schedule(
        kIndicatorLingerMs,
        [this] {
            indicatorHideTimer_ = 0;
            // Scrolling began again in the meantime; its own end will schedule the next hide.
            if (dragging_ || motion_ != Motion::None) {
                return;
            }
            // The fade can outlast this scroll view, so its closures hold guarded pointers to the
            // indicators instead of `this`.
            QPointer<View> vertical = verticalIndicator_;
            QPointer<View> horizontal = horizontalIndicator_;
            View::animate(
                kIndicatorFadeSeconds,
                [vertical, horizontal] {
                    for (View* indicator : {vertical.data(), horizontal.data()}) {
                        if (indicator) {
                            indicator->setAlpha(0);
                        }
                    }
                },
                [vertical, horizontal](bool finished) {
                    for (View* indicator : {vertical.data(), horizontal.data()}) {
                        // If showIndicators() ran during the fade, the alpha is 1 again and the
                        // indicator must stay visible.
                        if (finished && indicator && indicator->alpha() == 0) {
                            indicator->setHidden(true);
                        }
                    }
                });
        },
        this);
}

// The indicators are subviews and would scroll away with the content, so each change of offset
// places them anew against the visible bounds.
void ScrollView::layoutIndicators() {
    const QRectF visible = bounds();
    const EdgeInsets& in = indicatorInsets_;
    if (verticalIndicator_ && !verticalIndicator_->isHidden()) {
        // The track leaves a margin at both ends: a view 480 high without indicator insets has 480
        // - 6 = 474 points.
        const qreal track = visible.height() - in.top - in.bottom - 2 * kIndicatorMargin;
        const qreal total = contentSize_.height() + contentInset_.top + contentInset_.bottom;
        const IndicatorSpan span =
            indicatorSpan(track, visible.height(), total, visible.top(), minimumContentOffset().y(),
                          maximumContentOffset().y());
        const qreal y = visible.top() + in.top + kIndicatorMargin + span.start;
        const qreal x = visible.right() - in.right - kIndicatorMargin - kIndicatorThickness;
        verticalIndicator_->setFrame(QRectF(x, y, kIndicatorThickness, span.length));
    }
    if (horizontalIndicator_ && !horizontalIndicator_->isHidden()) {
        // Shorter by one thickness than the vertical formula, which leaves the corner free for the
        // vertical indicator.
        const qreal track =
            visible.width() - in.left - in.right - 2 * kIndicatorMargin - kIndicatorThickness;
        const qreal total = contentSize_.width() + contentInset_.left + contentInset_.right;
        const IndicatorSpan span =
            indicatorSpan(track, visible.width(), total, visible.left(), minimumContentOffset().x(),
                          maximumContentOffset().x());
        const qreal x = visible.left() + in.left + kIndicatorMargin + span.start;
        const qreal y = visible.bottom() - in.bottom - kIndicatorMargin - kIndicatorThickness;
        horizontalIndicator_->setFrame(QRectF(x, y, span.length, kIndicatorThickness));
    }
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    // A new size changes both the track and the scroll range, so the indicators follow the view's
    // own layout.
    layoutIndicators();
}

} // namespace platform
