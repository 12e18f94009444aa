#pragma once
// Shows a controller's view in a popover over the window: a panel drawn by an appearance (fill,
// strokes, shadow, corner radii, content insets, arrow size) with an arrow pointing at a
// rectangle of a view or at a bar button item, placed on the first permitted side with room,
// kept inside the window's margins. A touch outside the panel asks the delegate and dismisses
// the popover, unless it lands on a pass-through view, which gets it as if no popover were
// there. The panel fades in and out on platform::Clock.
//
// Ownership: the presenter takes the content controller (QObject parent) unless it already has
// one; the caller holds the presenter. The overlay and panel belong to the window while shown
// and go away with the dismissal (or with the presenter). Main thread only; callbacks and
// completions run on it.

#include "platform/core/EdgeInsets.h"
#include "platform/views/PopoverPresentationController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <functional>
#include <vector>

namespace platform {

class BarButtonItem;
class PopoverPresenter;
class View;
class ViewController;

// The look of the panel and its arrow. Every popover starts from defaultAppearance().
struct PopoverAppearance {
    // Between the panel's inner border and the content.
    EdgeInsets contentInsets = EdgeInsets::uniform(10);
    QColor outerStrokeColor = QColor(0, 0, 0, 60);
    QColor outerShadowColor = QColor(0, 0, 0, 190);
    qreal outerShadowBlurRadius = 8;
    QSizeF outerShadowOffset = QSizeF(0, 2);
    // A vertical gradient from top to bottom.
    QColor fillTopColor = QColor(248, 248, 248);
    QColor fillBottomColor = QColor(248, 248, 248);
    QColor innerShadowColor;
    qreal innerShadowBlurRadius = 0;
    QSizeF innerShadowOffset;
    QColor innerStrokeColor;
    QColor glossShadowColor;
    qreal arrowBase = 25;
    qreal arrowHeight = 13;
    // The band of fill between the outer edge and the inner (content) area.
    qreal borderWidth = 0;
    qreal outerCornerRadius = 8;
    qreal innerCornerRadius = 0;
    // Whether the content area gets the inner corner radius and clips the content to it.
    bool clipsContent = true;
};

// Optional answers about a popover.
class PopoverPresenterDelegate {
public:
    virtual ~PopoverPresenterDelegate() = default;
    // Asked before a touch outside dismisses the popover; false keeps it.
    virtual bool popoverControllerShouldDismissPopover(PopoverPresenter* popover);
    // After a dismissal a touch outside started has ended.
    virtual void popoverControllerDidDismissPopover(PopoverPresenter* popover);
};

class PopoverPresenter : public QObject {
    Q_OBJECT

public:
    using ArrowDirection = PopoverPresentationController::ArrowDirection;
    using Completion = std::function<void()>;

    // The look new popovers take; the app may change it before showing any.
    static PopoverAppearance& defaultAppearance();

    explicit PopoverPresenter(ViewController* contentViewController, QObject* parent = nullptr);
    ~PopoverPresenter() override;

    ViewController* contentViewController() const { return content_; }
    // The content's size; the content's preferred size, else 320 x 480, while unset.
    QSizeF popoverContentSize() const;
    // A new size while the popover is shown places the panel again at once, at the same anchor
    // and with the same permitted arrows.
    void setPopoverContentSize(const QSizeF& size);
    PopoverAppearance appearance() const { return appearance_; }
    void setAppearance(const PopoverAppearance& appearance);
    // Space kept free at the window's edges; 10 on every side by default.
    EdgeInsets popoverLayoutMargins() const { return layoutMargins_; }
    void setPopoverLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
    // Seconds; 0.2 each by default.
    double fadeInDuration() const { return fadeIn_; }
    void setFadeInDuration(double seconds) { fadeIn_ = seconds; }
    double fadeOutDuration() const { return fadeOut_; }
    void setFadeOutDuration(double seconds) { fadeOut_ = seconds; }
    std::vector<View*> passthroughViews() const;
    void setPassthroughViews(const std::vector<View*>& views);
    PopoverPresenterDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(PopoverPresenterDelegate* delegate) { delegate_ = delegate; }

    // Shows the popover pointing at `rect` of `view` (its bounds coordinates). Nothing when the
    // view is in no window or the popover is already visible.
    void presentPopoverFromRect(const QRectF& rect, View* view, unsigned permittedArrowDirections,
                                bool animated, Completion completion = {});
    void presentPopoverFromBarButtonItem(BarButtonItem* item, unsigned permittedArrowDirections,
                                         bool animated, Completion completion = {});
    // Closes it without asking the delegate; the completion runs once it is gone (at once when
    // it is not shown).
    void dismissPopoverAnimated(bool animated, Completion completion = {});
    bool isPopoverVisible() const;

    // The side the arrow points to; ArrowUnknown while not shown.
    unsigned arrowDirection() const { return arrow_; }
    // The panel (arrow included) and the content, in window coordinates; empty while not shown.
    QRectF panelFrameInWindow() const;
    QRectF contentFrameInWindow() const;
    // The arrow's tip in window coordinates.
    QPointF arrowTipInWindow() const { return tip_; }
    // The view over the window that catches touches outside the panel; nullptr while not shown.
    View* overlayView() const;
    // Replaces what a touch on the overlay does (by default: ask the delegate, then dismiss).
    void setOverlayTouchHandler(std::function<void()> handler) {
        overlayHandler_ = std::move(handler);
    }

private:
    class Overlay;
    class Panel;
    void present(const QRectF& anchorInWindow, View* window, unsigned directions, bool animated,
                 Completion completion);
    void overlayTouched();
    void tearDown();
    QRectF place(const QRectF& anchor, const QRectF& area, unsigned directions);

    QPointer<ViewController> content_;
    QSizeF contentSize_;
    PopoverAppearance appearance_;
    EdgeInsets layoutMargins_ = EdgeInsets::uniform(10);
    double fadeIn_ = 0.2;
    double fadeOut_ = 0.2;
    std::vector<QPointer<View>> passthrough_;
    PopoverPresenterDelegate* delegate_ = nullptr;
    QPointer<View> overlay_;
    QPointer<View> panel_;
    // Where the shown popover points, to place it again when its size changes.
    QRectF anchorInWindow_;
    QPointer<View> window_;
    unsigned permittedDirections_ = 0;
    unsigned arrow_ = PopoverPresentationController::ArrowUnknown;
    QPointF tip_;
    bool dismissing_ = false;
    std::function<void()> overlayHandler_;
};

} // namespace platform
