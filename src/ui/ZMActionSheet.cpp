/*
 * Lays out a stack of sections in a scroll view and shows it over a target view, either as a panel
 * or as a popover with an arrow at a point. Showing sets targetView_, computes the frames, puts
 * the sheet in its hidden state and animates to the visible one; dismissing runs the reverse and
 * resets the state so the sheet can be shown again. While it is up, notifications of a screen turn
 * repeat the layout. User interaction is blocked during the transitions, so each begin call needs
 * its matching end on every path, even when the sheet is destroyed midway.
 */
#include "ui/ZMActionSheet.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TapGestureRecognizer.h"
#include "ui/ReaderThemeProvider.h"
#include "ui/ZMActionSheetDelegate.h"
#include "ui/ZMActionSheetLayer.h"
#include "ui/ZMActionSheetSection.h"
#include "ui/ZMActionSheetTriangle.h"

#include <algorithm>

namespace {

constexpr qreal kPanelWidth = 320;
constexpr qreal kArrowLength = 10;
constexpr qreal kArrowWidth = 20;
constexpr qreal kArrowMargin = 5;
constexpr double kPadRotation = 0.4;
constexpr double kPhoneRotation = 0.3;
constexpr float kSecondsPerSection = 0.12f;
constexpr float kShortest = 0.22f;
constexpr float kLongest = 0.45f;
const QColor kDimmed = QColor::fromRgbF(0, 0, 0, 0.3);

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

platform::Application& app() {
    return platform::Application::shared();
}

// The status bar's frame changes with every turn of the screen; this platform tells a turn by
// the orientation notification alone, so the sheet hears both.
const char* const kLayoutNotifications[] = {
    platform::Application::kDidChangeStatusBarFrameNotification,
    platform::Application::kDidChangeStatusBarOrientationNotification,
};

} // namespace

ZMActionSheet*
ZMActionSheet::actionSheetWithSections(const std::vector<ZMActionSheetSection*>& sections) {
    return new ZMActionSheet(sections);
}

ZMActionSheet::ZMActionSheet(const std::vector<ZMActionSheetSection*>& sections) {
    // 2. Presses outside the sections.
    auto* tap = new platform::TapGestureRecognizer(this);
    tap->addTarget(this, &ZMActionSheet::tapped);
    // As delegate, the sheet keeps both recognizers from starting on its sections through
    // gestureRecognizerShouldBegin.
    tap->setDelegate(this);
    addGestureRecognizer(tap);
    auto* pan = new platform::PanGestureRecognizer(this);
    pan->addTarget(this, &ZMActionSheet::tapped);
    pan->setDelegate(this);
    addGestureRecognizer(pan);

    // 3. The host and its scroll view.
    scrollViewHost_ = new ZMActionSheetContentView();
    scrollViewHost_->setBackgroundColor(QColor());
    scrollViewHost_->setClipsToBounds(true);
    scrollView_ = new platform::ScrollView();
    scrollView_->setBackgroundColor(QColor());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollViewHost_->addSubview(scrollView_);
    addSubview(scrollViewHost_);
    setBackgroundColor(QColor());

    // 4. The sections.
    sections_ = sections;
    // The sections' closures hold the sheet weakly, so a press reported after the sheet is gone
    // does nothing.
    const QPointer<ZMActionSheet> weak(this);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        ZMActionSheetSection* section = sections_[i];
        section->setIndex(unsigned(i));
        scrollView_->addSubview(section);
        section->setButtonPressedBlock([weak](const platform::IndexPath& indexPath) {
            if (weak) {
                weak->buttonPressed(indexPath);
            }
        });
    }

    // 5. The gaps between the sections show the backdrop.
    changeableObjs()->push_back(VNThemeObj::target(scrollView_.data(),
                                                   &platform::View::setBackgroundColor,
                                                   ReaderThemeProvider::ReaderColorKeyFill));
}

ZMActionSheet::~ZMActionSheet() {
    // The layout observers capture a bare this, so none may remain registered once the sheet is
    // destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

double ZMActionSheet::animationDuration() const {
    if (isPad()) {
        return kTabletDuration;
    }
    // The time grows with the number of sections within limits: one section gives 0.12 and is
    // raised to 0.22, three give 0.36, five give 0.60 and are cut to 0.45.
    const float perSections = kSecondsPerSection * float(sections_.size());
    return double(std::max(kShortest, std::min(kLongest, perSections)));
}

bool ZMActionSheet::dimsBackground() const {
    // Chooses the transition too: where this is true the sheet fades in over a dimmed backdrop,
    // otherwise it slides up from the bottom edge.
    return isPad() || popoverStyle_;
}

qreal ZMActionSheet::spacing() const {
    return isPad() ? 16 : 8;
}

QRectF ZMActionSheet::insetRect(const QRectF& rect) const {
    return QRectF(rect.x() + insets_.left, rect.y() + insets_.top,
                  rect.width() - insets_.left - insets_.right,
                  rect.height() - insets_.top - insets_.bottom);
}

// ---- Presses ----

void ZMActionSheet::buttonPressed(const platform::IndexPath& indexPath) {
    // Both listeners are told when both are set, the closure first.
    if (buttonPressedBlock_) {
        buttonPressedBlock_(this, indexPath);
    }
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        delegate->actionSheetPressedButtonAtIndexPath(this, indexPath);
    }
}

bool ZMActionSheet::isOwnArea(platform::GestureRecognizer* recognizer) {
    // The hit test returns the deepest view under the finger, so it equals the sheet only where no
    // section, host or arrow lies.
    return hitTest(recognizer->locationInView(this), nullptr) == this;
}

bool ZMActionSheet::gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) {
    // Without an outside-press closure the recognizers never begin, so such presses don't dismiss
    // or trigger anything here.
    return isOwnArea(recognizer) && outsidePressBlock_;
}

void ZMActionSheet::tapped(platform::GestureRecognizer* recognizer) {
    if (isOwnArea(recognizer) && outsidePressBlock_) {
        // A copy: the closure may dismiss and free the sheet's closures.
        const OutsidePressBlock block = outsidePressBlock_;
        block(this);
    }
}

// ---- Layout ----

void ZMActionSheet::layoutSheetInitial(bool initial) {
    setFrame(targetView_->bounds());
    QRectF rect = frame();
    if (isPad() || popoverStyle_) {
        // setX moves the left edge and keeps the right one, which changes the width, so setWidth
        // has to follow. In a 768 wide target the panel runs from 224 to 544.
        rect.setX((rect.width() - kPanelWidth) / 2);
        rect.setWidth(kPanelWidth);
    }
    // Phones get the sheet at the bottom of the rectangle, tablets in its middle.
    layoutSheetForFrame(insetRect(rect), !isPad(), initial, false);
}

// Stacks the sections from the top and then places the host in one of three ways: at the bottom
// (fitToRect), at the top (continuous, moved later by anchorSheetAtPoint) or centred. initialSetUp
// also prepares the sections for the style; a turn of the screen leaves that out for a panel.
void ZMActionSheet::layoutSheetForFrame(QRectF rect, bool fitToRect, bool initialSetUp,
                                        bool continuous) {
    const qreal s = spacing();
    if (continuous) {
        rect.setWidth(kPanelWidth);
    }
    const qreal width = rect.width();
    qreal h = 0;
    for (ZMActionSheetSection* section : sections_) {
        if (initialSetUp) {
            section->setUpForContinuous(continuous);
        }
        const QRectF laidOut = section->layoutForWidth(width);
        section->setFrame(QRectF(0, h, laidOut.width(), laidOut.height()));
        h += laidOut.height() + s;
    }
    // The loop adds a gap after the last section as well, and it is taken off here. Sections of
    // 100 and 50 with a gap of 8 start at 0 and 108 and give a content height of 166 - 8 = 158.
    const qreal contentHeight = h - s;
    scrollView_->setContentSize(QSizeF(width, contentHeight));
    if (!fitToRect && !continuous) {
        // A centred panel may use the height down to the target's bottom edge, so the bottom inset
        // doesn't count for it.
        rect.setHeight(targetView_->bounds().height() - rect.top());
    }
    // Content that is too tall scrolls inside the whole rectangle. Otherwise the host shrinks to
    // the content: for a rectangle from 20 to 620 and content of 158, y is 462 at the bottom, 241
    // centred and 20 when continuous.
    if (contentHeight > rect.height()) {
        scrollViewHost_->setFrame(rect);
    } else {
        qreal y = rect.top() + (rect.height() - contentHeight) / 2;
        if (fitToRect) {
            y = rect.bottom() - contentHeight;
        } else if (continuous) {
            y = rect.top();
        }
        scrollViewHost_->setFrame(QRectF(QPointF(rect.x(), y), scrollView_->contentSize()));
    }
    // Kept because the sliding transition moves the host out of view and needs this frame to bring
    // it back.
    finalContentFrame_ = scrollViewHost_->frame();
    scrollView_->setFrame(scrollViewHost_->bounds());
    // Brings the top of the content into view again, since the scroll position may be left over
    // from an earlier layout.
    scrollView_->scrollRectToVisible(QRectF(0, 1, 1, 1), false);
}

// Sets one end state of the transition without animating by itself. present and dismissAnimated
// call it directly for an immediate change or inside an animation block for a gradual one.
void ZMActionSheet::layoutForVisible(bool visible) {
    if (visible) {
        // An earlier dismissal as a popover leaves the host at alpha 0, so the sliding style must
        // restore it too.
        scrollViewHost_->setAlpha(1);
        if (dimsBackground()) {
            setBackgroundColor(kDimmed);
            if (arrowView_) {
                arrowView_->setAlpha(1);
            }
        } else {
            setBackgroundColor(QColor(0, 0, 0, 0));
            scrollViewHost_->setFrame(finalContentFrame_);
        }
        return;
    }
    setBackgroundColor(QColor(0, 0, 0, 0));
    if (dimsBackground()) {
        scrollViewHost_->setAlpha(0);
        if (arrowView_) {
            arrowView_->setAlpha(0);
        }
    } else {
        const QRectF host = scrollViewHost_->frame();
        // The host's top lands on the target's bottom edge, so the slide starts or ends just below
        // the visible area.
        scrollViewHost_->setFrame(
            QRectF(QPointF(host.x(), targetView_->bounds().height()), scrollView_->contentSize()));
    }
}

void ZMActionSheet::setPopoverStyle(bool popoverStyle) {
    if (popoverStyle == popoverStyle_) {
        return;
    }
    popoverStyle_ = popoverStyle;
    if (popoverStyle) {
        scrollViewHost_->setCornerRadius(5);
        scrollViewHost_->setShadowRadius(1);
        scrollViewHost_->setShadowOpacity(0.5);
        scrollViewHost_->setShadowColor(Qt::black);
    } else {
        scrollViewHost_->setCornerRadius(0);
        scrollViewHost_->setShadowOpacity(0);
        scrollViewHost_->setShadowColor(QColor(0, 0, 0, 0));
    }
}

// ---- Showing ----

void ZMActionSheet::showInView(platform::View* view, bool animated) {
    if (isVisible() || !view) {
        return;
    }
    setPopoverStyle(false);
    app().beginIgnoringInteractionEvents();
    targetView_ = view;
    // targetView_ must be set before this, since the layout reads its bounds.
    layoutSheetInitial(true);
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        delegate->actionSheetWillPresent(this);
    }
    // The delegate hears of the showing after the layout but before the sheet joins the view; the
    // interaction block begun above ends in finishPresenting or in the completion's fallback.
    present(view, animated, animationDuration());
}

void ZMActionSheet::showFromPoint(const QPointF& point, platform::View* view,
                                  unsigned arrowDirection, bool animated) {
    if (isVisible() || !view) {
        return;
    }
    setPopoverStyle(true);
    app().beginIgnoringInteractionEvents();
    targetView_ = view;
    // Lays the sheet out and creates the arrow before present, so the hidden state can be applied
    // to the arrow as well. It makes its own begin and end pair inside the one opened above.
    moveToPoint(point, arrowDirection, false);
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        delegate->actionSheetWillPresent(this);
    }
    present(view, animated, kPopoverDuration);
}

void ZMActionSheet::present(platform::View* view, bool animated, double duration) {
    for (const char* name : kLayoutNotifications) {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), nullptr,
            [this](const platform::Notification&) { orientationChanged(); }, this);
    }
    // With animation the sheet starts hidden; without it, it goes straight to the visible state
    // and finishes at once.
    layoutForVisible(!animated);
    view->addSubview(this);
    if (!animated) {
        finishPresenting();
        return;
    }
    const QPointer<ZMActionSheet> weak(this);
    ZMActionSheetLayer::animate(
        duration, [this] { layoutForVisible(true); },
        [weak](bool) {
            // The sheet may be destroyed during the animation. The interaction block must still be
            // lifted then, or the application would stay unresponsive.
            if (weak) {
                weak->finishPresenting();
            } else {
                app().endIgnoringInteractionEvents();
            }
        });
}

void ZMActionSheet::finishPresenting() {
    app().endIgnoringInteractionEvents();
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        delegate->actionSheetDidPresent(this);
    }
}

// Lays the popover out for a point in the target's coordinates, for the first showing as well as
// for later moves and turns of the screen.
void ZMActionSheet::moveToPoint(const QPointF& point, unsigned arrowDirection, bool animated) {
    if (!isVisible()) {
        return;
    }
    app().beginIgnoringInteractionEvents();
    ZMActionSheetLayer::setRelayoutFlag(true);
    auto changes = [this, point, arrowDirection] {
        setFrame(targetView_->bounds());
        const QSizeF t = targetView_->bounds().size();
        const qreal gap = kArrowLength;
        QRectF available;
        // The direction is the way the arrow points, so the sheet takes the opposite side: Up puts
        // it below the point. In a 375 x 667 target, Up at (100, 200) leaves y from 210 with a
        // height of 457; a gap of 8 at both ends makes that 218 and 441.
        switch (arrowDirection) {
        case ZMActionSheetTriangle::Left:
            available = QRectF(point.x() + gap, 0, t.width() - point.x() - gap, t.height());
            break;
        case ZMActionSheetTriangle::Right:
            available = QRectF(0, 0, point.x() - gap, t.height());
            break;
        case ZMActionSheetTriangle::Up:
            available = QRectF(0, point.y() + gap, t.width(), t.height() - point.y() - gap);
            break;
        default:
            available = QRectF(0, 0, t.width(), point.y() - gap);
            break;
        }
        const qreal s = spacing();
        available = insetRect(QRectF(available.x(), available.y() + s, available.width(),
                                     available.height() - 2 * s));
        // The continuous layout fixes the width at 320 and puts the host at the top of the free
        // area; anchorSheetAtPoint then moves it next to the arrow.
        layoutSheetForFrame(available, false, true, true);
        anchorSheetAtPoint(point, arrowDirection, available);
    };
    if (animated) {
        platform::View::animate(kPopoverDuration, changes,
                                [](bool) { app().endIgnoringInteractionEvents(); });
        ZMActionSheetLayer::setRelayoutFlag(false);
        return;
    }
    changes();
    ZMActionSheetLayer::setRelayoutFlag(false);
    app().endIgnoringInteractionEvents();
}

void ZMActionSheet::anchorSheetAtPoint(const QPointF& p, unsigned direction,
                                       const QRectF& available) {
    // Remembered so that orientationChanged can anchor the sheet to the same point again.
    anchoredAtPoint_ = true;
    anchorPoint_ = p;
    anchoredArrowDirection_ = direction;
    const bool sideways =
        direction == ZMActionSheetTriangle::Left || direction == ZMActionSheetTriangle::Right;
    QRectF arrow;
    // The arrow's tip touches the point and its 20 wide base is centred on it, hence the offsets
    // of 10.
    switch (direction) {
    case ZMActionSheetTriangle::Left:
        arrow = QRectF(p.x(), p.y() - 10, kArrowLength, kArrowWidth);
        break;
    case ZMActionSheetTriangle::Right:
        arrow = QRectF(p.x() - 10, p.y() - 10, kArrowLength, kArrowWidth);
        break;
    case ZMActionSheetTriangle::Up:
        arrow = QRectF(p.x() - 10, p.y(), kArrowWidth, kArrowLength);
        break;
    default:
        arrow = QRectF(p.x() - 10, p.y() - 10, kArrowWidth, kArrowLength);
        break;
    }
    QRectF host = scrollViewHost_->frame();
    const qreal w = host.width();
    const qreal h = host.height();
    // Along the arrow the host starts where the arrow's base ends, 10 away from the point.
    switch (direction) {
    case ZMActionSheetTriangle::Left:
        host.moveLeft(p.x() + 10);
        break;
    case ZMActionSheetTriangle::Right:
        host.moveLeft(p.x() - w - 10);
        break;
    case ZMActionSheetTriangle::Up:
        host.moveTop(p.y() + 10);
        break;
    default:
        host.moveTop(p.y() - h - 10);
        break;
    }
    // Across the arrow: inside the available frame as far as the arrow still meets the host.
    if (sideways) {
        // The host is centred on the point, then pushed back inside the available frame. With a
        // frame from 8 to 659 and a height of 300, a point at 333 gives a top of 183, one at 50
        // gives 8 and one at 640 gives 359. Meeting the arrow comes first: a point at 5 moves the
        // top to -10, outside the frame.
        host.moveTop(std::min(
            std::max(available.bottom() - h, arrow.bottom() - h + kArrowMargin),
            std::min(std::max(available.top(), p.y() - h / 2), arrow.top() - kArrowMargin)));
    } else {
        // The same rule across the width. With a frame from 0 to 375 and a width of 320, a point
        // at 187 gives 27 and one at 360 gives 55; at 370 the arrow needs 380 + 5 - 320 = 65, so
        // the host runs 10 past the right edge.
        host.moveLeft(std::min(
            std::max(std::min(available.left(), arrow.left() - kArrowMargin), p.x() - w / 2),
            std::max(available.right() - w, arrow.right() + kArrowMargin - w)));
    }
    // The arrow is made once per showing and reused by later moves; finishDismissing removes it
    // along with its theme entry.
    if (!arrowView_) {
        auto* triangle = new ZMActionSheetTriangle();
        triangle->setArrowColor(ReaderThemeProvider::current()->colorWithKey(
            ReaderThemeProvider::ReaderColorKeyBackground));
        changeableObjs()->push_back(
            VNThemeObj::target(triangle, &ZMActionSheetTriangle::setArrowColor,
                               ReaderThemeProvider::ReaderColorKeyBackground));
        addSubview(triangle);
        arrowView_ = triangle;
    }
    arrowView_->setFrame(arrow, direction);
    scrollViewHost_->setFrame(host);
}

void ZMActionSheet::orientationChanged() {
    // One turn can send both notifications. The layout gives the sheet the target's bounds, so the
    // second one finds them equal and stops here.
    if (!targetView_ || bounds() == targetView_->bounds()) {
        return;
    }
    ZMActionSheetLayer::setRelayoutFlag(true);
    platform::View::animate(
        isPad() ? kPadRotation : kPhoneRotation, 0,
        platform::AnimationOptions::BeginFromCurrentState,
        [this] {
            if (anchoredAtPoint_) {
                // Not animated by itself, because the surrounding animation already carries the
                // change.
                moveToPoint(anchorPoint_, anchoredArrowDirection_, false);
            } else {
                layoutSheetInitial(false);
            }
        },
        [](bool) { ZMActionSheetLayer::setRelayoutFlag(false); });
}

// ---- Dismissing ----

void ZMActionSheet::dismissAnimated(bool animated) {
    if (!isVisible()) {
        return;
    }
    app().beginIgnoringInteractionEvents();
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        // The delegate is told while the sheet is still in place and its target is known.
        delegate->actionSheetWillDismiss(this);
    }
    if (!animated) {
        layoutForVisible(false);
        finishDismissing();
        return;
    }
    const QPointer<ZMActionSheet> weak(this);
    ZMActionSheetLayer::animate(
        animationDuration(), [this] { layoutForVisible(false); },
        [weak](bool) {
            // As when showing, the interaction block has to be lifted even if the sheet was
            // destroyed during the animation.
            if (weak) {
                weak->finishDismissing();
            } else {
                app().endIgnoringInteractionEvents();
            }
        });
}

void ZMActionSheet::finishDismissing() {
    if (arrowView_) {
        arrowView_->removeFromSuperview();
        // The theme list would otherwise keep an entry for a discarded arrow, and each new popover
        // would add another.
        VNThemeObj::removeThemeObjWithTarget(*changeableObjs(), arrowView_);
        arrowView_ = nullptr;
    }
    targetView_ = nullptr;
    removeFromSuperview();
    // Without this reset, a sheet shown next as a panel would jump to the old point when the
    // screen turns.
    anchoredAtPoint_ = false;
    anchoredArrowDirection_ = 0;
    anchorPoint_ = QPointF();
    for (const char* name : kLayoutNotifications) {
        // present registers again at each showing, so leaving these in place would run the layout
        // several times per turn.
        platform::NotificationCenter::defaultCenter().removeObserver(this,
                                                                     QString::fromLatin1(name));
    }
    app().endIgnoringInteractionEvents();
    if (ZMActionSheetDelegate* delegate = delegate_.get()) {
        // Comes last, so the delegate finds the sheet detached, reset and with interaction
        // restored.
        delegate->actionSheetDidDismiss(this);
    }
}
