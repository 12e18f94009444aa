#pragma once
// A view that shows a larger content through its bounds and lets the user move it: dragging
// with rubber-band edges, kinetic deceleration, paging, direction lock, the mouse wheel,
// animated offset changes, pinch zooming of one content view, and scroll indicators.
//
// The content offset is the bounds origin, so subviews placed in content coordinates move as
// it changes. Every frame of deceleration, bouncing, paging and animated scrolling runs on
// platform::Clock in steps of kFrameMs; each step reports scrollViewDidScroll. Delegate calls
// come on the main thread, synchronously with the change that causes them.

#include "platform/core/EdgeInsets.h"
#include "platform/core/ObservableProperty.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <memory>

class QGraphicsSceneWheelEvent;

namespace platform {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// What a scroll view tells and asks its delegate; every operation is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset, also during animations and deceleration.
    virtual void scrollViewDidScroll(ScrollView* scrollView);
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView);
    // `velocity` in points per millisecond, positive when the offset grows. The offset the
    // scroll will come to rest at may be changed through `targetContentOffset`.
    virtual void scrollViewWillEndDragging(ScrollView* scrollView, const QPointF& velocity,
                                           QPointF* targetContentOffset);
    virtual void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate);
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView);
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView);
    // After setContentOffset(…, true), scrollRectToVisible(…, true) or an animated zoom ends.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView);

    // The view that zooms; none (the default) turns zooming off.
    virtual View* viewForZoomingInScrollView(ScrollView* scrollView);
    virtual void scrollViewWillBeginZooming(ScrollView* scrollView, View* view);
    virtual void scrollViewDidZoom(ScrollView* scrollView);
    virtual void scrollViewDidEndZooming(ScrollView* scrollView, View* view, qreal scale);

    virtual bool scrollViewShouldScrollToTop(ScrollView* scrollView);
    virtual void scrollViewDidScrollToTop(ScrollView* scrollView);
};

class ScrollView : public View {
    Q_OBJECT

public:
    // The time between two steps of a scroll animation.
    static constexpr qint64 kFrameMs = 16;
    // Deceleration rates: the share of the velocity kept per millisecond.
    static constexpr qreal kDecelerationRateNormal = 0.998;
    static constexpr qreal kDecelerationRateFast = 0.99;

    enum class IndicatorStyle { Default, Black, White };

    explicit ScrollView(const QRectF& frame = QRectF());
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it is destroyed.
    void setDelegate(ScrollViewDelegate* delegate);

    // ---- Content ----
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const;
    // Told of every change of contentOffset() and contentSize().
    ObservableProperty<QPointF>& contentOffsetChanges() { return contentOffsetChanges_; }
    ObservableProperty<QSizeF>& contentSizeChanges() { return contentSizeChanges_; }
    // Moves the content at once (stopping any scroll in progress) or in an animation of 0.3 s.
    void setContentOffset(const QPointF& offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    // Keeps the offset, but clamps it to the new range when no drag runs.
    void setContentInset(const EdgeInsets& inset);
    // The offsets the content can rest at: from (-left, -top) to the content's far edge.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls as little as needed to show `rect` (content coordinates).
    void scrollRectToVisible(const QRectF& rect, bool animated);

    // ---- Behaviour ----
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
    qreal decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(qreal rate);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    // Kept for the callers that set them; touches reach the content at once here, and a drag
    // that begins cancels them (the pan cancels its view's touches).
    bool delaysContentTouches() const { return delaysContentTouches_; }
    // While set (the default), touches on the content begin there only after a short wait
    // without a drag (see ContentTouchDelay).
    void setDelaysContentTouches(bool delays);
    bool canCancelContentTouches() const;
    void setCanCancelContentTouches(bool cancels);

    // ---- Indicators ----
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    IndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(IndicatorStyle style);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets);
    // Shows the indicators for a moment.
    void flashScrollIndicators();
    // The indicator views, for tests and screenshots; hidden while not scrolling.
    View* verticalScrollIndicator() const;
    View* horizontalScrollIndicator() const;

    // ---- State ----
    // A finger is down on the content (it may not have moved yet).
    bool isTracking() const { return tracking_; }
    // The user is moving the content.
    bool isDragging() const { return dragging_; }
    // The content is moving on after the finger lifted (including paging and bouncing back).
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return motion_ == Motion::ZoomBouncing; }

    // ---- Zooming (needs the delegate's viewForZoomingInScrollView) ----
    qreal zoomScale() const { return zoomScale_; }
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(qreal scale);
    qreal maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(qreal scale);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
    // Zooms so that `rect` (in the zooming view's coordinates) fills the bounds as far as the
    // scale limits allow, centred on it.
    void zoomToRect(const QRectF& rect, bool animated);

    // ---- Recognisers ----
    PanGestureRecognizer* panGestureRecognizer() const;
    // Present while zooming is possible (a zooming view and a scale range).
    PinchGestureRecognizer* pinchGestureRecognizer() const;

    // Scrolls to the top as a tap on the status bar does; false when it did not (not enabled,
    // or the delegate refused).
    bool scrollToTop();

    // Stops deceleration and animated scrolling where they are.
    void stopScrolling();

protected:
    void layoutSubviews() override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    // After the content offset changed, before the delegate hears of it: subclasses lay out
    // what the new visible part shows.
    virtual void contentOffsetDidChange();
    // Where a drag released with `velocity` (points per millisecond) comes to rest, before the
    // delegate may change it; the free glide's end by default. Not asked while paging.
    virtual QPointF adjustedTargetContentOffset(const QPointF& proposed, const QPointF& velocity);
    // Asked when the pan would begin; the default allows it when the content can move in the
    // direction of the drag.
    virtual bool panShouldBegin(PanGestureRecognizer* pan);

private:
    enum class Motion { None, Decelerating, Animating, ZoomBouncing };
    class RecognizerDelegate;
    class TouchWatcher;
    friend class RecognizerDelegate;
    friend class TouchWatcher;

    // A finger came down; true when it stopped a moving scroll.
    bool touchDown();
    void handlePan(PanGestureRecognizer* pan);
    void handlePinch(PinchGestureRecognizer* pinch);
    void beginDrag();
    void dragTo(const QPointF& translation);
    void endDrag(const QPointF& velocityPerMs);
    // Places the content without stopping motion: the one place offsets are applied.
    void applyContentOffset(const QPointF& offset);
    QPointF clampedOffset(const QPointF& offset) const;
    QPointF rubberBanded(const QPointF& offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    QPointF pagedTarget(const QPointF& velocityPerMs) const;
    void startMotion(Motion motion, const QPointF& target, qint64 durationMs, qreal rate,
                     const QPointF& velocityPerMs);
    void scheduleStep();
    void step();
    void finishMotion();
    // Tells Application when the user's scrolling (a drag or a glide) starts or ends.
    void reportTracking();
    void cancelStep();
    void setZoomScaleAbout(qreal scale, const QPointF& anchorInBounds);
    void applyZoom(qreal scale);
    void updatePinchRecognizer();
    View* zoomingView() const;
    void showIndicators();
    void scheduleIndicatorHide();
    void layoutIndicators();

    WeakDelegate<ScrollViewDelegate> delegate_;
    std::unique_ptr<RecognizerDelegate> recognizerDelegate_;
    QPointer<PanGestureRecognizer> pan_;
    QPointer<PinchGestureRecognizer> pinch_;
    QPointer<GestureRecognizer> touchWatcher_;
    QPointer<GestureRecognizer> contentTouchDelay_;

    QSizeF contentSize_;
    ObservableProperty<QPointF> contentOffsetChanges_;
    ObservableProperty<QSizeF> contentSizeChanges_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    qreal decelerationRate_ = kDecelerationRateNormal;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::Default;
    QPointer<View> verticalIndicator_;
    QPointer<View> horizontalIndicator_;
    quint64 indicatorHideTimer_ = 0;

    bool tracking_ = false;
    // What Application was last told of this view's scrolling (a drag or a glide).
    bool reportedTracking_ = false;
    bool dragging_ = false;
    QPointF dragStartOffset_;
    // 0 free, 1 horizontal only, 2 vertical only: the direction lock of the running drag.
    int dragLock_ = 0;

    Motion motion_ = Motion::None;
    QPointF motionStart_;
    QPointF motionTarget_;
    qint64 motionStartNs_ = 0;
    qint64 motionDurationMs_ = 0;
    qreal motionRate_ = 0; // 0: an ease-out curve; else the decay per millisecond
    quint64 stepTimer_ = 0;
    bool scrollingToTop_ = false;

    qreal zoomScale_ = 1;
    qreal minimumZoomScale_ = 1;
    qreal maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool zooming_ = false;
    qreal zoomStartScale_ = 1;
    qreal zoomFrom_ = 1;
    qreal zoomTo_ = 1;
    QPointF zoomAnchor_;
};

} // namespace platform
