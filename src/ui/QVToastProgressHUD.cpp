/*
 * Shows and hides a rounded overlay box, lays out its indicator and two text lines, and can tie
 * its visible time to a background task. A show passes through an optional grace timer into the
 * fade or zoom. A hide passes through an optional minimum-time timer into the fade-out and ends in
 * done(), which tells the delegate and drops the task. Layout works out width_ and height_, and
 * both drawing and touch handling read them back through boxRect(), so a layout pass has to come
 * before either is meaningful. Changing the mode rebuilds the indicator and resets the offsets
 * that layout uses.
 */
#include "src/ui/QVToastProgressHUD.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "src/ui/HudTaskThread.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/QVToastRoundProgressView.h"

#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

constexpr qreal kDefaultFontSize = 14;
// The text-only box's padding around its text.
constexpr float kTextXPadding = 12;
constexpr float kTextYPadding = 15;
// Zoom shrinks the HUD both ways: it comes in from 1.5 times its size down to full size, and goes
// out from full size down to 0.5.
constexpr qreal kZoomInScale = 1.5;
constexpr qreal kZoomOutScale = 0.5;
// Hiding fades to almost nothing; the end of the hide clears the rest.
constexpr qreal kHiddenAlpha = 0.02;

// Rounds rather than truncates, because a float second count is often slightly below its decimal
// value: 0.7f times 1000 is about 699.99999, which gives 700 here and would give 699 by a plain
// cast.
qint64 milliseconds(float seconds) {
    return std::llround(double(seconds) * 1000);
}

} // namespace

QVToastProgressHUD::QVToastProgressHUD(const QRectF& frame)
    : View(frame)
    , labelFont_(platform::boldSystemFont(kDefaultFontSize))
    , detailsLabelFont_(platform::boldSystemFont(kDefaultFontSize)) {
    setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                        FlexibleBottomMargin);
    setOpaque(false);
    setBackgroundColor(Qt::transparent);
    // The HUD stays invisible until a show raises its alpha, so it can be added to a view well
    // before it appears.
    setAlpha(0);
    label_ = new platform::Label(bounds());
    // The labels get the HUD as parent at once but are not subviews yet; layoutSubviews() adds
    // each one the first time it has text to show.
    label_->setParent(this);
    detailsLabel_ = new platform::Label(bounds());
    detailsLabel_->setParent(this);
    // Mode 0 shows its spinner from the start.
    updateIndicators();
}

QVToastProgressHUD::~QVToastProgressHUD() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::unique_ptr<QVToastProgressHUD> QVToastProgressHUD::initWithView(platform::View* view) {
    if (!view) {
        return nullptr;
    }
    auto hud = std::make_unique<QVToastProgressHUD>(view->bounds());
    if (view->isWindow()) {
        hud->setTransformForCurrentOrientation(false);
    }
    QVToastProgressHUD* raw = hud.get();
    // The observer captures a raw pointer to the HUD, so the destructor has to remove it;
    // otherwise a later orientation change would call into a destroyed object.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::Application::kDeviceOrientationDidChangeNotification),
        nullptr, [raw](const platform::Notification&) { raw->deviceOrientationDidChange(); }, raw);
    return hud;
}

std::unique_ptr<QVToastProgressHUD> QVToastProgressHUD::initWithWindow(platform::View* window) {
    return initWithView(window);
}

QVToastProgressHUD* QVToastProgressHUD::showHUDAddedTo(platform::View* view, bool animated) {
    std::unique_ptr<QVToastProgressHUD> hud = initWithView(view);
    if (!hud) {
        return nullptr;
    }
    // Ownership is given up before the HUD joins the view, so the returned pointer is only for use
    // and must not be deleted through a second smart pointer.
    QVToastProgressHUD* shown = hud.release();
    view->addSubview(shown);
    shown->show(animated);
    return shown;
}

bool QVToastProgressHUD::hideHUDForView(platform::View* view, bool animated) {
    if (!view) {
        return false;
    }
    // The loop runs to the end without stopping at a match, so with several HUDs in the view only
    // the last one in subviews() is hidden and the earlier ones stay.
    QVToastProgressHUD* last = nullptr;
    for (platform::View* subview : view->subviews()) {
        if (auto* hud = qobject_cast<QVToastProgressHUD*>(subview)) {
            last = hud;
        }
    }
    if (!last) {
        return false;
    }
    last->setRemoveFromSuperViewOnHide(true);
    last->hide(animated);
    return true;
}

// ---- Showing and hiding

void QVToastProgressHUD::show(bool animated) {
    // Kept in a member because the grace timer, the minimum-time timer and the end of a task all
    // act later and need to know whether to animate.
    useAnimation_ = animated;
    loading_ = true;
    // During the grace time loading_ is already true while the HUD is still invisible and
    // showStarted_ is unset. When the timer fires, handleGraceTimer() shows the HUD only if a task
    // started by showWhileExecuting() is in progress.
    if (graceTime_ > 0) {
        QPointer<QVToastProgressHUD> guard(this);
        graceTimer_ = platform::Timer::scheduled(
            milliseconds(graceTime_), false,
            [guard](platform::Timer&) {
                if (guard) {
                    guard->handleGraceTimer();
                }
            },
            this);
        return;
    }
    setNeedsDisplay();
    showUsingAnimation(useAnimation_);
}

void QVToastProgressHUD::handleGraceTimer() {
    // Shown only when the task still runs by now.
    if (taskInProgress_) {
        setNeedsDisplay();
        showUsingAnimation(useAnimation_);
    }
}

void QVToastProgressHUD::showUsingAnimation(bool animated) {
    setAlpha(0);
    // The minimum show time counts from here, not from show(), so a grace time spent invisible
    // does not count towards it.
    showStarted_ = platform::Clock::current().now();
    if (!animated) {
        setAlpha(1);
        return;
    }
    if (animationType_ == Zoom) {
        // The scale is combined with rotationTransform_ so that the zoom keeps the HUD's
        // orientation; the animation then ends on the rotation alone.
        setTransform(QTransform::fromScale(kZoomInScale, kZoomInScale) * rotationTransform_);
    }
    View::animate(kShowSeconds, [this] {
        setAlpha(1);
        if (animationType_ == Zoom) {
            setTransform(rotationTransform_);
        }
    });
}

void QVToastProgressHUD::hide(bool animated) {
    useAnimation_ = animated;
    // A HUD that has not appeared yet has no start time and is hidden without waiting. Otherwise
    // only the rest of the minimum is waited: with a minimum of 1.5 s and 400 ms already shown,
    // the timer runs for 1100 ms.
    if (minShowTime_ > 0 && showStarted_) {
        const qint64 shownMs = showStarted_->msecsTo(platform::Clock::current().now());
        const qint64 minimumMs = milliseconds(minShowTime_);
        if (shownMs < minimumMs) {
            QPointer<QVToastProgressHUD> guard(this);
            minShowTimer_ = platform::Timer::scheduled(
                minimumMs - shownMs, false,
                [guard](platform::Timer&) {
                    if (guard) {
                        guard->handleMinShowTimer();
                    }
                },
                this);
            return;
        }
    }
    hideUsingAnimation(useAnimation_);
}

void QVToastProgressHUD::handleMinShowTimer() {
    hideUsingAnimation(useAnimation_);
}

void QVToastProgressHUD::hideUsingAnimation(bool animated) {
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // The HUD may be destroyed during the 0.9 s fade, so the completion checks the guard first; in
    // that case done() does not run and the delegate hears nothing. The completion's flag is
    // ignored, so done() runs whatever its value.
    QPointer<QVToastProgressHUD> guard(this);
    View::animate(
        kHideSeconds,
        [this] {
            if (animationType_ == Zoom) {
                setTransform(QTransform::fromScale(kZoomOutScale, kZoomOutScale) *
                             rotationTransform_);
            }
            setAlpha(kHiddenAlpha);
        },
        [guard](bool) {
            if (guard) {
                guard->done();
            }
        });
}

// The common end of animated and plain hides. loading_ and the start time are cleared before the
// delegate is called, so the delegate sees a HUD that is no longer loading.
void QVToastProgressHUD::done() {
    loading_ = false;
    setAlpha(0);
    showStarted_.reset();
    // The delegate may delete the HUD inside hudWasHidden(), so no member may be touched after
    // that call until the guard has been checked.
    QPointer<QVToastProgressHUD> guard(this);
    if (delegate_) {
        delegate_->hudWasHidden(this);
    }
    if (!guard) {
        return;
    }
    // The task's target and argument go with the task; a task still running keeps its own
    // copy, and its end no longer concerns this HUD.
    methodForExecution_ = nullptr;
    taskThread_.reset();
    if (removeFromSuperViewOnHide_) {
        removeFromSuperview();
    }
}

// ---- The task

void QVToastProgressHUD::showWhileExecuting(Task method, bool animated) {
    methodForExecution_ = std::move(method);
    taskInProgress_ = true;
    QPointer<QVToastProgressHUD> guard(this);
    // The end callback must know which thread it belongs to, but that pointer exists only once
    // start() has returned. Both therefore share a slot that is filled just after the start, and
    // cleanUp() compares its content with taskThread_.
    auto thread = std::make_shared<std::shared_ptr<const HudTaskThread>>();
    taskThread_ = HudTaskThread::start(methodForExecution_, [guard, thread] {
        if (guard) {
            guard->cleanUp(thread->get());
        }
    });
    *thread = taskThread_;
    // A HUD that is already loading is not shown again; it simply goes on for the new task. The
    // earlier task's end no longer matches taskThread_, so it does not hide the HUD.
    if (!loading_) {
        show(animated);
    }
}

void QVToastProgressHUD::cleanUp(const HudTaskThread* task) {
    // Only the end of the task the HUD still runs hides it: a HUD hidden meanwhile may be
    // showing for another task by now.
    if (!task || task != taskThread_.get()) {
        return;
    }
    taskInProgress_ = false;
    hide(useAnimation_);
}

// ---- Properties that any thread may set

bool QVToastProgressHUD::handedToMainThread(std::function<void()> call) {
    if (QThread::currentThread() == thread()) {
        return false;
    }
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return true;
}

void QVToastProgressHUD::setMode(qint32 mode) {
    if (handedToMainThread([this, mode] { setMode(mode); })) {
        return;
    }
    mode_ = mode;
    updateIndicators();
    setNeedsLayout();
    setNeedsDisplay();
}

void QVToastProgressHUD::setLabelText(const QString& text) {
    if (handedToMainThread([this, text] { setLabelText(text); })) {
        return;
    }
    if (text != labelText_) {
        labelText_ = text;
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void QVToastProgressHUD::setDetailsLabelText(const QString& text) {
    if (handedToMainThread([this, text] { setDetailsLabelText(text); })) {
        return;
    }
    if (text != detailsLabelText_) {
        detailsLabelText_ = text;
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void QVToastProgressHUD::setProgress(float progress) {
    if (handedToMainThread([this, progress] { setProgress(progress); })) {
        return;
    }
    // The value is stored in every mode, but only the determinate mode passes it on to the pie and
    // redraws.
    progress_ = progress;
    if (mode_ == Determinate) {
        if (auto* pie = qobject_cast<QVToastRoundProgressView*>(indicator_.data())) {
            pie->setProgress(progress_);
        }
        setNeedsDisplay();
    }
}

void QVToastProgressHUD::setOpacity(float opacity) {
    opacity_ = opacity;
    setNeedsDisplay();
}

void QVToastProgressHUD::setLabelFont(const QFont& font) {
    labelFont_ = font;
    setNeedsLayout();
}

void QVToastProgressHUD::setDetailsLabelFont(const QFont& font) {
    detailsLabelFont_ = font;
    setNeedsLayout();
}

void QVToastProgressHUD::setXOffset(float offset) {
    xOffset_ = offset;
    setNeedsLayout();
}

void QVToastProgressHUD::setYOffset(float offset) {
    yOffset_ = offset;
    setNeedsLayout();
}

// Only stores the view; the indicator changes when updateIndicators() next runs, so set the view
// before calling setMode() with CustomView.
void QVToastProgressHUD::setCustomView(platform::View* view) {
    if (view == customView_) {
        return;
    }
    platform::View* old = customView_;
    customView_ = view;
    if (view) {
        view->setParent(this);
    }
    // An old view that is still the indicator is left alone here. The next updateIndicators()
    // deletes it, because by then it no longer equals customView_.
    if (old && old != indicator_) {
        old->deleteLater();
    }
}

// ---- Indicators and layout

void QVToastProgressHUD::updateIndicators() {
    if (indicator_) {
        platform::View* old = indicator_;
        indicator_ = nullptr;
        old->removeFromSuperview();
        // A custom view stays the HUD's; the views the HUD made for itself go.
        if (old != customView_) {
            old->deleteLater();
        }
    }
    // Every mode change discards the offsets, so setXOffset() and setYOffset() have to be called
    // after setMode() to have an effect.
    xOffset_ = 0;
    yOffset_ = 0;
    platform::View* next = nullptr;
    // CustomView without a custom view fails this test and, like an unknown mode number, ends in
    // the spinner branch.
    if (mode_ == CustomView && customView_) {
        next = customView_;
    } else if (mode_ == Determinate) {
        next = QVToastRoundProgressView::initWithDefaultSize();
    } else if (mode_ == Text) {
        // In Text mode the offsets serve as the padding around the text and do not move the box;
        // boxRect() leaves them out for that reason. A later setXOffset() in this mode therefore
        // changes the box's width.
        xOffset_ = kTextXPadding;
        yOffset_ = kTextYPadding;
    } else {
        auto* spinner =
            new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge);
        spinner->startAnimating();
        next = spinner;
    }
    if (next) {
        addSubview(next);
        indicator_ = next;
    }
}

qreal QVToastProgressHUD::lineWidth(const QString& text, const QFont& font) {
    platform::Label measure;
    measure.setFont(font);
    measure.setNumberOfLines(1);
    measure.setText(text);
    return measure.sizeThatFits(QSizeF(0, 0)).width();
}

qreal QVToastProgressHUD::wrappedHeight(const QString& text, const QFont& font, qreal width) {
    // The option dialogs measure their wrapped texts the same way, within 1000 points.
    return QVOptionalToastView::heightForString(text, font, width);
}

void QVToastProgressHUD::layoutSubviews() {
    const qreal W = bounds().width();
    const qreal H = bounds().height();
    const QSizeF indicatorSize = indicator_ ? indicator_->bounds().size() : QSizeF(0, 0);
    const qreal iw = indicatorSize.width();
    const qreal ih = indicatorSize.height();
    // The starting size fits the indicator alone: a 37 by 37 indicator gives an 89 by 77 box. The
    // text below only makes it larger.
    width_ = float(iw + kHorizontalRoom);
    height_ = float(ih + kVerticalRoom);
    QRectF indicatorFrame(std::floor((W - iw) / 2) + xOffset_, std::floor((H - ih) / 2) + yOffset_,
                          iw, ih);
    if (indicator_) {
        indicator_->setFrame(indicatorFrame);
    }
    // Without a main text the details text is not shown either, and the box keeps the size of the
    // indicator plus its room.
    if (labelText_.isEmpty()) {
        label_->setText(QString());
        detailsLabel_->setText(QString());
        return;
    }
    qreal tw = lineWidth(labelText_, labelFont_);

    const auto style = [this](platform::Label* label, const QFont& font, const QString& text) {
        label->setNumberOfLines(0);
        label->setFont(font);
        label->setAdjustsFontSizeToFitWidth(false);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setOpaque(false);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setText(text);
        if (!label->superview()) {
            addSubview(label);
        }
    };
    style(label_, labelFont_, labelText_);

    if (mode_ == Text) {
        // A text too wide for the view is narrowed so that the box keeps a margin too. In a view
        // 320 wide with padding 12, a text over 296 is wrapped at 272, which makes the box 296
        // wide and leaves 12 on either side.
        if (tw > W - 2 * xOffset_) {
            tw = W - 4 * xOffset_;
        }
        const qreal lh = wrappedHeight(labelText_, labelFont_, tw) + 0.5;
        width_ = float(tw + 2 * xOffset_);
        height_ = float(lh + 2 * yOffset_);
        const qreal screenHeight = platform::Screen::mainScreen().bounds().height();
        // Places the text inside the box that boxRect() computes, so the two formulas must change
        // together. With W 320 and tw 200 the box is 224 wide and starts at 48, and the label
        // starts at 60, which is the padding of 12 further in.
        label_->setFrame(QRectF(std::floor(W - tw) * 0.5,
                                std::floor(screenHeight - height_ - kTextBottomRoom + yOffset_), tw,
                                lh));
        detailsLabel_->setHidden(true);
        return;
    }

    if (tw > W - kHorizontalRoom) {
        tw = W - 2 * kHorizontalRoom;
    }
    const qreal lh = wrappedHeight(labelText_, labelFont_, tw);
    if (width_ < tw + kHorizontalRoom) {
        width_ = float(tw + kHorizontalRoom);
    }
    height_ = float(height_ + lh + kLineGap);
    // Moves the indicator up by half of what the text adds, so indicator and text stay centred
    // together. With a view 480 high, a 37-point indicator and a 20-point text, the indicator goes
    // from 221 to 206 and the label starts at 253.
    indicatorFrame.translate(0, -std::floor(lh / 2 + kLineGap / 2));
    QRectF labelFrame(std::floor((W - tw) / 2), std::floor(ih + indicatorFrame.y() + kLineGap), tw,
                      lh);

    if (!detailsLabelText_.isEmpty()) {
        style(detailsLabel_, detailsLabelFont_, detailsLabelText_);
        detailsLabel_->setHidden(false);
        qreal dw = lineWidth(detailsLabelText_, detailsLabelFont_);
        if (dw > W - kHorizontalRoom) {
            dw = W - 2 * kHorizontalRoom;
        }
        const qreal dh = wrappedHeight(detailsLabelText_, detailsLabelFont_, dw);
        // The box widens only when it is narrower than the details line alone.
        if (width_ < dw) {
            width_ = float(dw + kHorizontalRoom);
        }
        height_ = float(height_ + dh + kLineGap);
        // The same shift again for the second line, now applied to both the indicator and the
        // label. Continuing with a 20-point details text, they move to 191 and 238, and the
        // details start at 268.
        const qreal up = std::floor(dh / 2 + kLineGap / 2);
        indicatorFrame.translate(0, -up);
        labelFrame.translate(0, -up);
        detailsLabel_->setFrame(
            QRectF(std::floor((W - dw) / 2) + xOffset_, labelFrame.y() + lh + kLineGap, dw, dh));
    } else {
        detailsLabel_->setHidden(true);
    }
    if (indicator_) {
        indicator_->setFrame(indicatorFrame);
    }
    label_->setFrame(labelFrame);
}

QRectF QVToastProgressHUD::boxRect() const {
    const QRectF b = bounds();
    if (mode_ == Text) {
        // A text-only box is placed from the screen's height and not from the HUD's own, so it
        // lands where intended only when the HUD's top is at the screen's top.
        const qreal screenHeight = platform::Screen::mainScreen().bounds().height();
        return {(b.width() - width_) / 2, screenHeight - height_ - kTextBottomRoom, width_,
                height_};
    }
    return {(b.width() - width_) / 2 + xOffset_, (b.height() - height_) / 2 + yOffset_, width_,
            height_};
}

void QVToastProgressHUD::draw(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(boxRect(), kCornerRadius, kCornerRadius);
    QColor fill(Qt::black);
    // The opacity applies to the box's fill alone; the indicator and the texts are subviews and
    // keep their full strength.
    fill.setAlphaF(opacity_);
    painter.fillPath(box, fill);
    painter.restore();
}

// The limit of 0.01 lies below the 0.02 that a fade-out ends on, so a HUD being hidden still takes
// touches until done() sets its alpha to 0.
platform::View* QVToastProgressHUD::hitTest(const QPointF& point, platform::Event* event) {
    // Every touch on the HUD's frame is the HUD's, so the views under it get none.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point, event)) {
        return nullptr;
    }
    return this;
}

void QVToastProgressHUD::touchesBegan(const platform::TouchSet& touches, platform::Event* event) {
    Q_UNUSED(event);
    platform::Touch* touch = platform::anyTouch(touches);
    // Touches outside the box reach this method too, since hitTest() claims the whole frame, but
    // they are dropped without telling the delegate.
    if (touch && delegate_ && boxRect().contains(touch->locationInView(this))) {
        delegate_->didTapWaitDialog();
    }
}

// ---- Orientation

void QVToastProgressHUD::setTransformForCurrentOrientation(bool animated) {
    rotationTransform_ = QTransform();
    if (animated) {
        View::animate(kShowSeconds, [this] { setTransform(rotationTransform_); });
    } else {
        setTransform(rotationTransform_);
    }
}

void QVToastProgressHUD::deviceOrientationDidChange() {
    // A text-only HUD keeps its frame and transform when the device turns. In the other modes the
    // frame follows the container's new bounds, and the transform is set again only when the
    // container is a window.
    if (mode_ == Text) {
        return;
    }
    platform::View* container = superview();
    if (container && container->isWindow()) {
        setTransformForCurrentOrientation(true);
    }
    if (container) {
        setFrame(container->bounds());
    }
    setNeedsDisplay();
}
