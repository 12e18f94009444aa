/*
 * Places a panel with an arrow beside an anchor rectangle and wraps the presented controller's
 * view in it. The base class drives the calls: its runPresentation() first runs
 * presentationTransitionWillBegin(), where the delegate can still change the anchor or the
 * permitted directions, then makePresentedView(), and then asks for the frame again.
 * frameOfPresentedViewInContainerView() tries the sides in turn and, though const, records the
 * chosen one in arrow_. The content rectangle and the arrow's tip depend on that record, so the
 * frame must be computed before arrow_ is read.
 */
#include "platform/views/PopoverPresentationController.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/View.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace platform {

namespace {

using Popover = PopoverPresentationController;

// The panel around a popover's content: a rounded rectangle with an arrow whose tip touches
// the anchor, drawn with a soft shadow; the content is clipped to the rounded part.
class PopoverPanelView : public View {
public:
    // Clipping and rounded corners go on the inner view, because the panel itself draws its arrow
    // outside that view's frame. Until configure() runs, the direction is ArrowUnknown and the
    // outline has no arrow.
    PopoverPanelView(const QColor& fill)
        : fill_(fill) {
        setShadowColor(QColor(0, 0, 0));
        setShadowOpacity(0.2);
        setShadowRadius(12);
        setShadowOffset(QSizeF(0, 2));
        content_ = new View();
        content_->setClipsToBounds(true);
        content_->setCornerRadius(Popover::kCornerRadius);
        addSubview(content_);
    }

    View* content() const { return content_; }

    // `tip` is measured in the panel's own coordinates along the edge that carries the arrow: an x
    // for ArrowUp and ArrowDown, a y for ArrowLeft and ArrowRight. Direction, tip and content
    // frame must be stored before panelPath() is called for the shadow, since it reads all three.
    void configure(unsigned direction, qreal tip, const QRectF& contentRect) {
        direction_ = direction;
        tip_ = tip;
        content_->setFrame(contentRect);
        setShadowPath(panelPath());
        setNeedsDisplay();
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(panelPath(), fill_);
    }

private:
    // The body is the content view's frame, so the arrow fills the strip that contentRectInPanel()
    // left free. With ArrowUp, a body top of 13 and a tip at 280, the triangle runs (267, 13),
    // (280, 0), (293, 13), its point on the panel's upper edge.
    QPainterPath panelPath() const {
        QPainterPath path;
        const QRectF body = content_->frame();
        path.addRoundedRect(body, Popover::kCornerRadius, Popover::kCornerRadius);
        const qreal half = Popover::kArrowWidth / 2;
        const qreal h = Popover::kArrowHeight;
        QPolygonF arrow;
        switch (direction_) {
        case Popover::ArrowUp:
            arrow << QPointF(tip_ - half, body.top()) << QPointF(tip_, body.top() - h)
                  << QPointF(tip_ + half, body.top());
            break;
        case Popover::ArrowDown:
            arrow << QPointF(tip_ - half, body.bottom()) << QPointF(tip_, body.bottom() + h)
                  << QPointF(tip_ + half, body.bottom());
            break;
        case Popover::ArrowLeft:
            arrow << QPointF(body.left(), tip_ - half) << QPointF(body.left() - h, tip_)
                  << QPointF(body.left(), tip_ + half);
            break;
        case Popover::ArrowRight:
            arrow << QPointF(body.right(), tip_ - half) << QPointF(body.right() + h, tip_)
                  << QPointF(body.right(), tip_ + half);
            break;
        default:
            return path;
        }
        QPainterPath arrowPath;
        arrowPath.addPolygon(arrow);
        arrowPath.closeSubpath();
        return path.united(arrowPath);
    }

    QColor fill_;
    View* content_ = nullptr;
    unsigned direction_ = Popover::ArrowUnknown;
    qreal tip_ = 0;
};

} // namespace

void PopoverPresentationControllerDelegate::prepareForPopoverPresentation(
    PopoverPresentationController*) {}

bool PopoverPresentationControllerDelegate::popoverPresentationControllerShouldDismissPopover(
    PopoverPresentationController*) {
    return true;
}

void PopoverPresentationControllerDelegate::popoverPresentationControllerDidDismissPopover(
    PopoverPresentationController*) {}

// effectiveStyle() returns Popover unchanged on every device, so containerBounds() gives the
// window's bounds and not those of the presenting view.
PopoverPresentationController::PopoverPresentationController(ViewController* presented,
                                                             ViewController* presenting)
    : PresentationController(presented, presenting, Style::Popover) {}

std::vector<View*> PopoverPresentationController::passthroughViews() const {
    std::vector<View*> views;
    for (const auto& view : passthrough_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

void PopoverPresentationController::setPassthroughViews(const std::vector<View*>& views) {
    passthrough_.assign(views.begin(), views.end());
}

QRectF PopoverPresentationController::anchorRectInWindow() const {
    // The bar button item wins over the source view when both are set; an item that has no view
    // falls through to the source view.
    if (barButtonItem_ && barButtonItem_->view()) {
        View* view = barButtonItem_->view();
        return view->convertRectToView(view->bounds(), nullptr);
    }
    if (sourceView_) {
        // Only a rectangle whose width and height are both zero counts as unset; one with a single
        // zero side is used as it stands.
        const QRectF rect = sourceRect_.isNull() ? sourceView_->bounds() : sourceRect_;
        return sourceView_->convertRectToView(rect, nullptr);
    }
    return {};
}

QSizeF PopoverPresentationController::contentSize() const {
    QSizeF size =
        presentedViewController() ? presentedViewController()->preferredContentSize() : QSizeF();
    if (size.isEmpty()) {
        size = QSizeF(kDefaultWidth, kDefaultHeight);
    }
    // Both axes give up two margins and one arrow height, because the side is not chosen yet: a
    // window 320 wide leaves 320 - 33 = 287 for the content. The floor of 1 by 1 keeps the size
    // positive when the container is smaller than that or there is no window.
    const QSizeF room = containerBounds().size() -
                        QSizeF(2 * kScreenMargin + kArrowHeight, 2 * kScreenMargin + kArrowHeight);
    return size.boundedTo(room.expandedTo(QSizeF(1, 1)));
}

QRectF PopoverPresentationController::placed(unsigned direction, const QRectF& anchor,
                                             const QSizeF& size) const {
    const QRectF bounds(QPointF(0, 0), containerBounds().size());
    // Centres the panel on the anchor, then pushes it back inside the margins: in a window 400
    // wide, an anchor centred at 350 and a width of 320 give 190, cut to 400 - 10 - 320 = 70. The
    // std::max keeps the upper limit from falling below the lower one, for which std::clamp is
    // undefined.
    auto clampX = [&](qreal width) {
        return std::clamp(
            anchor.center().x() - width / 2, bounds.left() + kScreenMargin,
            std::max(bounds.left() + kScreenMargin, bounds.right() - kScreenMargin - width));
    };
    auto clampY = [&](qreal height) {
        return std::clamp(
            anchor.center().y() - height / 2, bounds.top() + kScreenMargin,
            std::max(bounds.top() + kScreenMargin, bounds.bottom() - kScreenMargin - height));
    };
    const qreal w = size.width();
    const qreal h = size.height();
    // The direction names where the arrow points, so the panel lies on the opposite side: ArrowUp
    // puts it below the anchor. The arrow's height is added on that axis only, and the edge with
    // the tip touches the anchor.
    switch (direction) {
    case ArrowUp:
        return QRectF(clampX(w), anchor.bottom(), w, h + kArrowHeight);
    case ArrowDown:
        return QRectF(clampX(w), anchor.top() - h - kArrowHeight, w, h + kArrowHeight);
    case ArrowLeft:
        return QRectF(anchor.right(), clampY(h), w + kArrowHeight, h);
    case ArrowRight:
        return QRectF(anchor.left() - w - kArrowHeight, clampY(h), w + kArrowHeight, h);
    default:
        return {};
    }
}

QRectF PopoverPresentationController::frameOfPresentedViewInContainerView() const {
    const QRectF bounds(QPointF(0, 0), containerBounds().size());
    const QSizeF size = contentSize();
    const QRectF anchor = anchorRectInWindow();
    if (anchor.isNull() && !sourceView_ && !barButtonItem_) {
        // Nothing to point at: a centred panel without arrow.
        arrow_ = ArrowUnknown;
        QRectF frame(QPointF(0, 0), size);
        frame.moveCenter(bounds.center());
        return frame;
    }
    const QRectF safe =
        bounds.adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin);
    unsigned fallback = ArrowUnknown;
    // Starts below zero so that even a side with no visible area becomes the fallback;
    // ArrowUnknown then remains only if no direction is permitted.
    qreal bestRoom = -1;
    for (unsigned direction : {ArrowUp, ArrowDown, ArrowLeft, ArrowRight}) {
        if (!(permitted_ & direction)) {
            continue;
        }
        // The first permitted side that fits wins, in the order of the list. In a 400 by 800
        // window with an anchor from y 600 to 640 and content of 320 by 480, ArrowUp would reach
        // 1133 and keeps only 320 * 150 = 48000, while ArrowDown spans 107 to 600 and is taken. On
        // equal room the earlier side stays.
        const QRectF frame = placed(direction, anchor, size);
        if (safe.contains(frame)) {
            arrow_ = direction;
            return frame;
        }
        const QRectF kept = safe.intersected(frame);
        const qreal room = kept.width() * kept.height();
        if (room > bestRoom) {
            bestRoom = room;
            fallback = direction;
        }
    }
    // No side has room for the whole panel: the roomiest side, cut to the screen.
    arrow_ = fallback;
    if (fallback == ArrowUnknown) {
        QRectF frame(QPointF(0, 0), size);
        frame.moveCenter(bounds.center());
        return frame;
    }
    return safe.intersected(placed(fallback, anchor, size));
}

QRectF PopoverPresentationController::contentRectInPanel() const {
    // Called for its side effect as well: it sets arrow_, which the switch below reads.
    const QRectF panel = frameOfPresentedViewInContainerView();
    const QRectF local(QPointF(0, 0), panel.size());
    switch (arrow_) {
    case ArrowUp:
        return local.adjusted(0, kArrowHeight, 0, 0);
    case ArrowDown:
        return local.adjusted(0, 0, 0, -kArrowHeight);
    case ArrowLeft:
        return local.adjusted(kArrowHeight, 0, 0, 0);
    case ArrowRight:
        return local.adjusted(0, 0, -kArrowHeight, 0);
    default:
        return local;
    }
}

bool PopoverPresentationController::passesTouchThrough(const QPointF& windowPoint) const {
    for (View* view : passthroughViews()) {
        // Views that are hidden or outside a window cannot claim the touch; the point is converted
        // from window coordinates into each view's own before the test.
        if (view->window() && !view->isHidden() &&
            view->pointInside(view->convertPointFromView(windowPoint, nullptr), nullptr)) {
            return true;
        }
    }
    return false;
}

void PopoverPresentationController::presentationTransitionWillBegin() {
    if (popoverDelegate_) {
        popoverDelegate_->prepareForPopoverPresentation(this);
    }
}

View* PopoverPresentationController::makePresentedView(View* controllerView) {
    auto* panel = new PopoverPanelView(backgroundColor_);
    // This call settles arrow_ for everything below, so it has to come before the test for a
    // vertical arrow.
    const QRectF frame = frameOfPresentedViewInContainerView();
    const QRectF content = contentRectInPanel();
    const QRectF anchor = anchorRectInWindow();
    const bool vertical = arrow_ == ArrowUp || arrow_ == ArrowDown;
    // Half the arrow plus the corner radius, 13 + 13 = 26, is the least distance of the tip from a
    // panel corner; it keeps the arrow's base on the straight part of the edge. On a panel too
    // short for that, the limits collapse to 26.
    const qreal half = kArrowWidth / 2 + kCornerRadius;
    const qreal tip = vertical ? std::clamp(anchor.center().x() - frame.left(), half,
                                            std::max(half, frame.width() - half))
                               : std::clamp(anchor.center().y() - frame.top(), half,
                                            std::max(half, frame.height() - half));
    panel->setFrame(frame);
    panel->configure(arrow_, tip, content);
    // The controller's view starts at the content view's origin, not at the panel's, as it becomes
    // a child of the content view.
    controllerView->setFrame(QRectF(QPointF(0, 0), content.size()));
    controllerView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    panel->content()->addSubview(controllerView);
    return panel;
}

bool PopoverPresentationController::shouldDismissOnTapOutside() {
    // The popover delegate is asked only if the base class, which asks the general delegate, has
    // agreed; either of them can keep the popover open.
    return PresentationController::shouldDismissOnTapOutside() &&
           (!popoverDelegate_ ||
            popoverDelegate_->popoverPresentationControllerShouldDismissPopover(this));
}

void PopoverPresentationController::didDismissOnTapOutside() {
    PresentationController::didDismissOnTapOutside();
    if (popoverDelegate_) {
        popoverDelegate_->popoverPresentationControllerDidDismissPopover(this);
    }
}

} // namespace platform
