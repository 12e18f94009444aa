#pragma once
// The presentation of a popover: a rounded panel with an arrow pointing at a rectangle of a
// source view or at a bar button item, sized by the presented controller's preferred content
// size, placed on the side the permitted arrow directions and the room allow. Touches outside
// it dismiss it unless they land on a pass-through view, which gets them as if no popover
// were there.

#include "platform/views/BarButtonItem.h"
#include "platform/views/PresentationController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <vector>

namespace platform {

class PopoverPresentationController;

// Optional answers about a popover; each default is the platform's.
class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    virtual void prepareForPopoverPresentation(PopoverPresentationController* popover);
    // Asked before a tap outside dismisses the popover; false keeps it.
    virtual bool
    popoverPresentationControllerShouldDismissPopover(PopoverPresentationController* popover);
    virtual void
    popoverPresentationControllerDidDismissPopover(PopoverPresentationController* popover);
};

class PopoverPresentationController : public PresentationController {
public:
    // Arrow directions (platform numbers), combinable for permittedArrowDirections().
    enum ArrowDirection : unsigned {
        ArrowUp = 1u << 0,
        ArrowDown = 1u << 1,
        ArrowLeft = 1u << 2,
        ArrowRight = 1u << 3,
        ArrowAny = 15u,
        ArrowUnknown = ~0u,
    };
    static constexpr qreal kArrowHeight = 13;
    static constexpr qreal kArrowWidth = 26;
    static constexpr qreal kScreenMargin = 10;
    static constexpr qreal kCornerRadius = 13;
    // The content size when the presented controller prefers none.
    static constexpr qreal kDefaultWidth = 320;
    static constexpr qreal kDefaultHeight = 480;

    PopoverPresentationController(ViewController* presented, ViewController* presenting);

    View* sourceView() const { return sourceView_; }
    void setSourceView(View* view) { sourceView_ = view; }
    // In the source view's bounds coordinates; its bounds when empty.
    QRectF sourceRect() const { return sourceRect_; }
    void setSourceRect(const QRectF& rect) { sourceRect_ = rect; }
    BarButtonItem* barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(BarButtonItem* item) { barButtonItem_ = item; }
    unsigned permittedArrowDirections() const { return permitted_; }
    void setPermittedArrowDirections(unsigned directions) { permitted_ = directions; }
    // The side the arrow points to, once placed; ArrowUnknown without an anchor.
    unsigned arrowDirection() const { return arrow_; }
    std::vector<View*> passthroughViews() const;
    void setPassthroughViews(const std::vector<View*>& views);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    PopoverPresentationControllerDelegate* popoverDelegate() const { return popoverDelegate_; }
    // Not owned.
    void setPopoverDelegate(PopoverPresentationControllerDelegate* delegate) {
        popoverDelegate_ = delegate;
    }

    // The rectangle pointed at, in window coordinates (empty without anchor).
    QRectF anchorRectInWindow() const;
    // The panel with its arrow, in window coordinates (the container covers the window).
    QRectF frameOfPresentedViewInContainerView() const override;
    // The presented controller's view inside the panel, in the panel's coordinates.
    QRectF contentRectInPanel() const;
    bool dismissesOnTapOutside() const override { return true; }
    bool hasDimming() const override { return false; }
    bool fades() const override { return true; }
    bool passesTouchThrough(const QPointF& windowPoint) const override;

protected:
    void presentationTransitionWillBegin() override;
    View* makePresentedView(View* controllerView) override;
    bool shouldDismissOnTapOutside() override;
    void didDismissOnTapOutside() override;

private:
    QSizeF contentSize() const;
    // The panel frame (arrow included) for an arrow direction.
    QRectF placed(unsigned direction, const QRectF& anchor, const QSizeF& size) const;

    QPointer<View> sourceView_;
    QRectF sourceRect_;
    QPointer<BarButtonItem> barButtonItem_;
    unsigned permitted_ = ArrowAny;
    mutable unsigned arrow_ = ArrowUnknown;
    std::vector<QPointer<View>> passthrough_;
    QColor backgroundColor_ = QColor(255, 255, 255);
    PopoverPresentationControllerDelegate* popoverDelegate_ = nullptr;
};

} // namespace platform
