/*
 * Shows a view controller's content in a panel with an arrow pointing at an anchor rectangle,
 * above everything else in a window. Presenting converts the anchor to window coordinates, place()
 * picks the side, size and arrow tip, and present() builds the overlay, the panel and a host view
 * for the content. A touch outside the panel or a call to dismiss fades the panel out and ends in
 * tearDown(), which resets the state for the next presentation. While an overlay exists, even a
 * fading one, a new presentation is refused.
 */
#include "platform/components/PopoverPresenter.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace platform {

namespace {

constexpr qreal kDefaultWidth = 320;
constexpr qreal kDefaultHeight = 480;

} // namespace

bool PopoverPresenterDelegate::popoverControllerShouldDismissPopover(PopoverPresenter*) {
    // Without an override, a touch outside the panel closes the popover.
    return true;
}

void PopoverPresenterDelegate::popoverControllerDidDismissPopover(PopoverPresenter*) {}

// Covers the window and catches the touches outside the panel, except over pass-through views.
class PopoverPresenter::Overlay : public View {
public:
    Overlay(const QRectF& frame, PopoverPresenter* owner)
        : View(frame)
        , owner_(owner) {}

    bool pointInside(const QPointF& point, Event* event) override {
        if (owner_) {
            // The pass-through views can sit anywhere in the window's hierarchy, so the point and
            // their bounds are compared in window coordinates. Answering false makes the overlay
            // decline the touch, leaving it to the views below.
            const QPointF inWindow = convertPointToView(point, nullptr);
            for (View* view : owner_->passthroughViews()) {
                if (view->window() &&
                    view->convertRectToView(view->bounds(), nullptr).contains(inWindow)) {
                    return false;
                }
            }
        }
        return View::pointInside(point, event);
    }
    void touchesBegan(const TouchSet&, Event*) override {
        if (owner_) {
            owner_->overlayTouched();
        }
    }
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}

private:
    QPointer<PopoverPresenter> owner_;
};

// The panel with its arrow, drawn from the appearance; touches on its border stop here.
class PopoverPresenter::Panel : public View {
public:
    // The body and the tip are in the panel's own coordinates, not the window's; present() shifts
    // them before the call.
    Panel(const QRectF& frame, const PopoverAppearance& look, unsigned arrow, const QRectF& body,
          const QPointF& tip)
        : View(frame)
        , look_(look)
        , arrow_(arrow)
        , body_(body)
        , tip_(tip) {
        const QPainterPath outline = path();
        // The colour's alpha becomes the shadow's opacity and the colour itself is made opaque, or
        // the alpha would count twice. An alpha of 128 gives an opacity of about 0.5.
        QColor shadow = look_.outerShadowColor;
        if (shadow.isValid() && shadow.alpha() > 0) {
            setShadowOpacity(shadow.alphaF());
            shadow.setAlpha(255);
            setShadowColor(shadow);
            setShadowRadius(look_.outerShadowBlurRadius);
            setShadowOffset(look_.outerShadowOffset);
            setShadowPath(outline);
        }
    }

    // The body's rounded rectangle with the arrow on the side it points to.
    QPainterPath path() const {
        QPainterPath body;
        body.addRoundedRect(body_, look_.outerCornerRadius, look_.outerCornerRadius);
        if (arrow_ == PopoverPresentationController::ArrowUnknown) {
            return body;
        }
        // Each triangle's base lies 1 unit inside the body, so the two shapes overlap and merge
        // without a seam. For an upward arrow with a base of 40, a tip at (160, 0) and a body top
        // of 20, the corners are (140, 21), (160, 0) and (180, 21).
        const qreal half = look_.arrowBase / 2;
        QPolygonF triangle;
        switch (arrow_) {
        case PopoverPresentationController::ArrowUp:
            triangle << QPointF(tip_.x() - half, body_.top() + 1) << tip_
                     << QPointF(tip_.x() + half, body_.top() + 1);
            break;
        case PopoverPresentationController::ArrowDown:
            triangle << QPointF(tip_.x() - half, body_.bottom() - 1) << tip_
                     << QPointF(tip_.x() + half, body_.bottom() - 1);
            break;
        case PopoverPresentationController::ArrowLeft:
            triangle << QPointF(body_.left() + 1, tip_.y() - half) << tip_
                     << QPointF(body_.left() + 1, tip_.y() + half);
            break;
        default:
            triangle << QPointF(body_.right() - 1, tip_.y() - half) << tip_
                     << QPointF(body_.right() - 1, tip_.y() + half);
            break;
        }
        QPainterPath arrow;
        arrow.addPolygon(triangle);
        arrow.closeSubpath();
        // Uniting the shapes leaves a single outline, so the outer stroke does not run across the
        // arrow's base.
        return body.united(arrow);
    }

    QRectF innerRect() const {
        // Both the inner stroke and the content host are placed from this rectangle, which keeps
        // them aligned.
        return body_.adjusted(look_.borderWidth, look_.borderWidth, -look_.borderWidth,
                              -look_.borderWidth);
    }

    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}

protected:
    void draw(QPainter& painter, const QRectF&) override {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = path();
        // The gradient spans the body only. An arrow above or below it lies past the gradient's
        // ends and takes the nearest end colour.
        QLinearGradient fill(body_.topLeft(), body_.bottomLeft());
        fill.setColorAt(0, look_.fillTopColor);
        fill.setColorAt(1, look_.fillBottomColor);
        painter.fillPath(outline, fill);
        if (look_.innerStrokeColor.isValid() && look_.innerStrokeColor.alpha() > 0) {
            painter.setPen(QPen(look_.innerStrokeColor, 1));
            painter.setBrush(Qt::NoBrush);
            // A pen 1 wide is centred on its path; moving the path in by 0.5 keeps the whole line
            // inside the inner rectangle.
            painter.drawRoundedRect(innerRect().adjusted(0.5, 0.5, -0.5, -0.5),
                                    look_.innerCornerRadius, look_.innerCornerRadius);
        }
        if (look_.outerStrokeColor.isValid() && look_.outerStrokeColor.alpha() > 0) {
            painter.setPen(QPen(look_.outerStrokeColor, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline);
        }
        painter.restore();
    }

private:
    PopoverAppearance look_;
    unsigned arrow_;
    QRectF body_;
    QPointF tip_;
};

PopoverAppearance& PopoverPresenter::defaultAppearance() {
    // One instance is shared by all presenters, and each copies it when constructed. A change made
    // through the reference therefore reaches only presenters created afterwards.
    static PopoverAppearance appearance;
    return appearance;
}

PopoverPresenter::PopoverPresenter(ViewController* contentViewController, QObject* parent)
    : QObject(parent)
    , content_(contentViewController)
    , appearance_(defaultAppearance()) {
    // Content without a parent is adopted and goes with the presenter; content that has one stays
    // its parent's to delete.
    if (content_ && !content_->parent()) {
        content_->setParent(this);
    }
}

PopoverPresenter::~PopoverPresenter() {
    // A popover still on screen goes at once, without a fade or the delegate being told.
    tearDown();
}

QSizeF PopoverPresenter::popoverContentSize() const {
    // The size set here wins, then the content's preferred size, then the default. A size with a
    // zero or negative side counts as not set.
    if (!contentSize_.isEmpty()) {
        return contentSize_;
    }
    if (content_ && !content_->preferredContentSize().isEmpty()) {
        return content_->preferredContentSize();
    }
    return QSizeF(kDefaultWidth, kDefaultHeight);
}

void PopoverPresenter::setPopoverContentSize(const QSizeF& size) {
    contentSize_ = size;
    // While nothing is shown, or during the fade out, the size is only stored for the next
    // presentation.
    if (!isPopoverVisible() || !window_) {
        return;
    }
    // The content stays shown: the panel is made again for the new size, without a fade.
    const QPointer<View> window = window_;
    const QRectF anchor = anchorInWindow_;
    const unsigned directions = permittedDirections_;
    // present() refuses to run while an overlay exists, so the old one has to go first. It is
    // given the permitted directions rather than the side in use, so the new size may move the
    // panel to another side.
    tearDown();
    present(anchor, window, directions, false, {});
}

void PopoverPresenter::setAppearance(const PopoverAppearance& appearance) {
    // A panel on screen keeps the copy it was built with; the new look is used when the next panel
    // is made.
    appearance_ = appearance;
}

std::vector<View*> PopoverPresenter::passthroughViews() const {
    std::vector<View*> views;
    // Null entries are left out, so the overlay can use the pointers unchecked.
    for (const auto& view : passthrough_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

void PopoverPresenter::setPassthroughViews(const std::vector<View*>& views) {
    passthrough_.assign(views.begin(), views.end());
}

bool PopoverPresenter::isPopoverVisible() const {
    // A popover that is fading out already counts as hidden, although its overlay is still in the
    // window.
    return overlay_ && !dismissing_;
}

View* PopoverPresenter::overlayView() const {
    return overlay_;
}

QRectF PopoverPresenter::panelFrameInWindow() const {
    return panel_ ? panel_->convertRectToView(panel_->bounds(), nullptr) : QRectF();
}

QRectF PopoverPresenter::contentFrameInWindow() const {
    if (!panel_ || panel_->subviews().empty()) {
        return {};
    }
    // The panel's first subview is the host added in present(), so the result leaves out the
    // border, the insets and the arrow.
    View* host = panel_->subviews().front();
    return host->convertRectToView(host->bounds(), nullptr);
}

void PopoverPresenter::presentPopoverFromRect(const QRectF& rect, View* view,
                                              unsigned permittedArrowDirections, bool animated,
                                              Completion completion) {
    // Without a window there are no coordinates to place the panel in; nothing is shown and the
    // completion is not called.
    if (!view || !view->window()) {
        return;
    }
    // Converted once: the popover does not follow the view if it moves later.
    const QRectF anchor = view->convertRectToView(rect, nullptr);
    present(anchor, view->window(), permittedArrowDirections, animated, std::move(completion));
}

void PopoverPresenter::presentPopoverFromBarButtonItem(BarButtonItem* item,
                                                       unsigned permittedArrowDirections,
                                                       bool animated, Completion completion) {
    View* view = item ? item->view() : nullptr;
    if (!view) {
        return;
    }
    presentPopoverFromRect(view->bounds(), view, permittedArrowDirections, animated,
                           std::move(completion));
}

// Returns the panel's frame in window coordinates, arrow included, and also sets arrow_ and tip_,
// which present() reads right afterwards.
QRectF PopoverPresenter::place(const QRectF& anchor, const QRectF& area, unsigned directions) {
    const PopoverAppearance& look = appearance_;
    // What the frame adds around the content: with insets of 5 on each side and a border of 2,
    // content 320 wide needs a body of 334.
    const qreal frameW = look.contentInsets.horizontal() + 2 * look.borderWidth;
    const qreal frameH = look.contentInsets.vertical() + 2 * look.borderWidth;
    const QSizeF wanted = popoverContentSize() + QSizeF(frameW, frameH);
    const qreal arrowHeight = look.arrowHeight;
    struct Side {
        unsigned direction;
        qreal room;   // along the arrow's axis
        qreal across; // the other axis
    };
    // The order is the preference. The arrow points at the anchor, so ArrowUp means a panel below
    // it. In an area ending at 667, an anchor ending at 100 and an arrow 20 high leave a room of
    // 547 below.
    const Side sides[] = {
        {PopoverPresentationController::ArrowUp, area.bottom() - anchor.bottom() - arrowHeight,
         area.width()},
        {PopoverPresentationController::ArrowDown, anchor.top() - area.top() - arrowHeight,
         area.width()},
        {PopoverPresentationController::ArrowLeft, area.right() - anchor.right() - arrowHeight,
         area.height()},
        {PopoverPresentationController::ArrowRight, anchor.left() - area.left() - arrowHeight,
         area.height()},
    };
    const Side* chosen = nullptr;
    const Side* roomiest = nullptr;
    for (const Side& side : sides) {
        if (!(directions & side.direction)) {
            continue;
        }
        const bool vertical = side.direction == PopoverPresentationController::ArrowUp ||
                              side.direction == PopoverPresentationController::ArrowDown;
        const qreal need = vertical ? wanted.height() : wanted.width();
        const qreal needAcross = vertical ? wanted.width() : wanted.height();
        // The first permitted side that fits along both axes wins, even if a later one has more
        // room. The roomiest side is tracked for when none fits; on a tie the earlier one stays.
        if (!chosen && side.room >= need && side.across >= needAcross) {
            chosen = &side;
        }
        if (!roomiest || side.room > roomiest->room) {
            roomiest = &side;
        }
    }
    if (!chosen) {
        // The first entry is used only when the mask names none of the four directions.
        chosen = roomiest ? roomiest : &sides[0];
    }
    arrow_ = chosen->direction;
    const bool vertical = arrow_ == PopoverPresentationController::ArrowUp ||
                          arrow_ == PopoverPresentationController::ArrowDown;
    QSizeF size = wanted;
    if (vertical) {
        // A panel that does not fit shrinks to the room but keeps at least 1 unit for the content.
        // A wanted height of 500 with a room of 300 becomes 300; with a frame of 14 and a negative
        // room it becomes 15.
        size = QSizeF(std::min(wanted.width(), area.width()),
                      std::clamp(chosen->room, frameH + 1, wanted.height()));
    } else {
        size = QSizeF(std::clamp(chosen->room, frameW + 1, wanted.width()),
                      std::min(wanted.height(), area.height()));
    }
    // Keeps the arrow's base clear of the rounded corners: a radius of 8 and a base of 40 hold the
    // tip 28 away from the body's ends.
    const qreal inset = look.outerCornerRadius + look.arrowBase / 2;
    QRectF body(QPointF(), size);
    QRectF frame;
    switch (arrow_) {
    case PopoverPresentationController::ArrowUp:
    case PopoverPresentationController::ArrowDown: {
        // Centred on the anchor, then pushed into the area. An anchor centre at 30 and a width of
        // 320 give -130, which an area starting at 10 turns into 10. The max keeps the upper bound
        // from falling below the lower one.
        const qreal x = std::clamp(anchor.center().x() - size.width() / 2, area.left(),
                                   std::max(area.left(), area.right() - size.width()));
        const bool up = arrow_ == PopoverPresentationController::ArrowUp;
        body.moveTopLeft(QPointF(x, up ? anchor.bottom() + arrowHeight
                                       : anchor.top() - arrowHeight - size.height()));
        // The tip follows the anchor's centre as far as the corners allow. With the body from 10
        // to 330 and an inset of 28, a centre at 30 gives a tip at 38.
        const qreal tipX = std::clamp(anchor.center().x(), body.left() + inset,
                                      std::max(body.left() + inset, body.right() - inset));
        tip_ = QPointF(tipX, up ? anchor.bottom() : anchor.top());
        // The frame grows by the arrow's height on the anchor's side, so that the arrow lies
        // within the panel's bounds.
        frame = up ? body.adjusted(0, -arrowHeight, 0, 0) : body.adjusted(0, 0, 0, arrowHeight);
        break;
    }
    default: {
        // The same steps with the axes swapped, for a panel beside the anchor.
        const qreal y = std::clamp(anchor.center().y() - size.height() / 2, area.top(),
                                   std::max(area.top(), area.bottom() - size.height()));
        const bool left = arrow_ == PopoverPresentationController::ArrowLeft;
        body.moveTopLeft(QPointF(
            left ? anchor.right() + arrowHeight : anchor.left() - arrowHeight - size.width(), y));
        const qreal tipY = std::clamp(anchor.center().y(), body.top() + inset,
                                      std::max(body.top() + inset, body.bottom() - inset));
        tip_ = QPointF(left ? anchor.right() : anchor.left(), tipY);
        frame = left ? body.adjusted(-arrowHeight, 0, 0, 0) : body.adjusted(0, 0, arrowHeight, 0);
        break;
    }
    }
    return frame;
}

void PopoverPresenter::present(const QRectF& anchor, View* window, unsigned directions,
                               bool animated, Completion completion) {
    // An overlay that is still fading out also blocks a new presentation; the completion is then
    // not called.
    if (overlay_ || !content_) {
        return;
    }
    const QRectF area = layoutMargins_.inset(window->bounds());
    const QRectF frame =
        place(anchor, area, directions ? directions : PopoverPresentationController::ArrowAny);
    // Takes the arrow's strip off again to get back the body that place() worked out.
    const QRectF body = frame.adjusted(
        arrow_ == PopoverPresentationController::ArrowLeft ? appearance_.arrowHeight : 0,
        arrow_ == PopoverPresentationController::ArrowUp ? appearance_.arrowHeight : 0,
        arrow_ == PopoverPresentationController::ArrowRight ? -appearance_.arrowHeight : 0,
        arrow_ == PopoverPresentationController::ArrowDown ? -appearance_.arrowHeight : 0);

    auto* overlay = new Overlay(window->bounds(), this);
    overlay->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Moves the body and the tip into the panel's coordinates: with a frame at (10, 100), a tip at
    // (38, 100) becomes (28, 0).
    auto* panel = new Panel(frame, appearance_, arrow_, body.translated(-frame.topLeft()),
                            tip_ - frame.topLeft());
    const QRectF inner = panel->innerRect();
    auto* host = new View(appearance_.contentInsets.inset(inner));
    if (appearance_.clipsContent) {
        // Only the host clips. Clipping the panel instead would cut off its shadow.
        host->setClipsToBounds(true);
        host->setCornerRadius(appearance_.innerCornerRadius);
    }
    View* contentView = content_->view();
    contentView->setFrame(host->bounds());
    contentView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    host->addSubview(contentView);
    panel->addSubview(host);
    overlay->addSubview(panel);
    window->addSubview(overlay);
    overlay_ = overlay;
    anchorInWindow_ = anchor;
    window_ = window;
    permittedDirections_ = directions;
    panel_ = panel;

    content_->beginAppearanceTransition(true, animated);
    // The presenter may be deleted before the fade ends; the completion does not depend on it and
    // still runs when this callback does.
    QPointer<PopoverPresenter> self(this);
    const auto done = [self, completion = std::move(completion)](bool) {
        if (self && self->content_) {
            self->content_->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
    };
    if (animated && fadeIn_ > 0) {
        panel->setAlpha(0);
        View::animate(
            fadeIn_, [panel] { panel->setAlpha(1); }, done);
    } else {
        done(true);
    }
}

void PopoverPresenter::dismissPopoverAnimated(bool animated, Completion completion) {
    if (!overlay_ || dismissing_) {
        // With nothing shown the popover counts as dismissed and the completion runs at once.
        // During a running dismissal the call is dropped along with its completion.
        if (completion && !dismissing_) {
            completion();
        }
        return;
    }
    // Set before the content is told and the fade starts, so that touches and further dismissals
    // in the meantime are ignored; tearDown() resets it.
    dismissing_ = true;
    if (content_) {
        content_->beginAppearanceTransition(false, animated);
    }
    QPointer<PopoverPresenter> self(this);
    const auto done = [self, completion = std::move(completion)](bool) {
        if (self) {
            // The content's view leaves the window before its transition ends. The state is also
            // reset before the completion runs, so the completion can present again.
            self->tearDown();
            if (self->content_) {
                self->content_->endAppearanceTransition();
            }
        }
        if (completion) {
            completion();
        }
    };
    QPointer<View> panel = panel_;
    if (animated && fadeOut_ > 0 && panel) {
        View::animate(
            fadeOut_, [panel] { panel->setAlpha(0); }, done);
    } else {
        done(true);
    }
}

// An overlay handler replaces the default behaviour altogether: the delegate is not asked and
// closing is left to the handler. Otherwise the popover closes unless a delegate refuses.
void PopoverPresenter::overlayTouched() {
    if (dismissing_) {
        return;
    }
    if (overlayHandler_) {
        overlayHandler_();
        return;
    }
    if (delegate_ && !delegate_->popoverControllerShouldDismissPopover(this)) {
        return;
    }
    QPointer<PopoverPresenter> self(this);
    // Only a dismissal by touch is reported to the delegate; a direct call to
    // dismissPopoverAnimated is not. Both pointers are checked again because the fade takes time.
    dismissPopoverAnimated(true, [self] {
        if (self && self->delegate_) {
            self->delegate_->popoverControllerDidDismissPopover(self);
        }
    });
}

void PopoverPresenter::tearDown() {
    // The content's view belongs to its controller, so it is taken out before the overlay is
    // deleted. The isViewLoaded check keeps view() from creating a view just to remove it.
    if (content_ && content_->isViewLoaded()) {
        View* contentView = content_->view();
        if (contentView->superview()) {
            contentView->removeFromSuperview();
        }
    }
    if (overlay_) {
        overlay_->removeFromSuperview();
        delete overlay_.data();
    }
    // Clearing these makes a repeated call harmless and lets present() run again.
    overlay_ = nullptr;
    panel_ = nullptr;
    arrow_ = PopoverPresentationController::ArrowUnknown;
    dismissing_ = false;
}

} // namespace platform
