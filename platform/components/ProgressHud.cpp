/*
 * Draws a heads-up display: a rounded box centred in a view with an indicator, a status line and a
 * detail line. The static calls all go through showShared, which configures one shared HUD from
 * the current default style and shows it over a container view or window; showHudAddedTo makes
 * separate HUDs instead. Setters store state and request layout or drawing, updateIndicator picks
 * the visible indicator, and layoutSubviews sizes the box around it. Showing and hiding turn on
 * showing_ and a single hide timer: show cancels a pending hide, so a delayed hide has to be
 * scheduled after it.
 */
#include "platform/components/ProgressHud.h"

#include "platform/core/Clock.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The marks in markImage are drawn at fixed coordinates on a 28-point square, so changing this
// value alone would crop them or leave them off centre.
constexpr qreal kIconSize = 28;
constexpr qreal kRingSize = 37;
constexpr qreal kTextGap = 8;
// Dimming of the black mask.
constexpr qreal kDimAlpha = 0.4;

ProgressHud::Style builtInStyle() {
    ProgressHud::Style style;
    style.font = boldSystemFont(16);
    style.foregroundColor = QColor(255, 255, 255);
    style.backgroundColor = QColor(0, 0, 0, 204);
    return style;
}

// The one default style behind all the setDefault calls, built on first use. A HUD copies the
// values in applyStyle, so a change here reaches an existing HUD only when a style is applied to
// it again; the shared HUD gets that on each showShared.
ProgressHud::Style& currentStyle() {
    static ProgressHud::Style style = builtInStyle();
    return style;
}

// A QPointer, so it turns null when the HUD is destroyed and sharedView then makes a new one.
QPointer<ProgressHud>& sharedSlot() {
    static QPointer<ProgressHud> hud;
    return hud;
}

// The view chosen by setContainerView. It does not keep the view alive; once the view is gone,
// showShared falls back to a window.
QPointer<View>& containerSlot() {
    static QPointer<View> container;
    return container;
}

// The ring of the determinate mode: a faint full circle and the done part on top.
class ProgressRing : public View {
public:
    ProgressRing()
        : View(QRectF(0, 0, kRingSize, kRingSize)) {}
    void setValue(double value, const QColor& color) {
        value_ = std::clamp(value, 0.0, 1.0);
        color_ = color;
        setNeedsDisplay();
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3-wide pen reaches 1.5 to each side of its path, so an inset of 2 keeps the stroke
        // inside the bounds.
        const QRectF r = bounds().adjusted(2, 2, -2, -2);
        QColor faint = color_;
        faint.setAlphaF(0.25);
        painter.setPen(QPen(faint, 3));
        painter.drawEllipse(r);
        painter.setPen(QPen(color_, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 90 * 16 puts the start at the top, and the negative span runs clockwise: a
        // value of 0.25 gives -1440, a quarter turn.
        painter.drawArc(r, 90 * 16, -static_cast<int>(std::lround(value_ * 360 * 16)));
    }

private:
    double value_ = 0;
    QColor color_;
};

// The success, error and info marks, drawn in the foreground colour at 2x.
Image markImage(ProgressHud::Mode mode, const QColor& color) {
    const int px = static_cast<int>(kIconSize * 2);
    QImage pixels(px, px, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    // The bitmap is 56 pixels wide; with this scale the coordinates below stay in the 28-point
    // square.
    p.scale(2, 2);
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (mode) {
    case ProgressHud::Mode::Success: {
        QPainterPath tick;
        tick.moveTo(5, 15);
        tick.lineTo(11.5, 21);
        tick.lineTo(23, 7.5);
        p.drawPath(tick);
        break;
    }
    case ProgressHud::Mode::Error:
        p.drawLine(QPointF(7, 7), QPointF(21, 21));
        p.drawLine(QPointF(21, 7), QPointF(7, 21));
        break;
    // Info, the remaining mark mode: a circle around an "i" whose stem is a line and whose dot is
    // a filled ellipse without an outline.
    default:
        p.drawEllipse(QRectF(2, 2, 24, 24));
        p.drawLine(QPointF(14, 12.5), QPointF(14, 20));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(14, 8.5), 1.6, 1.6);
        break;
    }
    return Image(pixels, 2);
}

bool isMarkMode(ProgressHud::Mode mode) {
    return mode == ProgressHud::Mode::Success || mode == ProgressHud::Mode::Error ||
           mode == ProgressHud::Mode::Info;
}

} // namespace

// ---- The shared HUD ----

ProgressHud* ProgressHud::sharedView() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = new ProgressHud();
        slot->setRemovesFromSuperviewOnHide(true);
    }
    return slot;
}

void ProgressHud::setContainerView(View* container) {
    containerSlot() = container;
}

// Time grows with the text: 20 UTF-16 units give 20 * 0.06 + 0.5 = 1.7 seconds, before the style's
// limits apply. The minimum wins over a smaller maximum: with a minimum of 6 and a maximum of 5,
// the upper limit becomes 6 and so does the result.
double ProgressHud::displayDurationForString(const QString& text) {
    const Style& style = currentStyle();
    const double seconds = text.size() * 0.06 + 0.5;
    return std::min(std::max(seconds, style.minimumDismissSeconds),
                    std::max(style.minimumDismissSeconds, style.maximumDismissSeconds));
}

// Sets every part of the shared HUD that a previous call may have left behind, then shows it.
// Container order is the set container, the key window, then the first window; with none of them
// the call does nothing. An autoDismissSeconds of 0 leaves the HUD up until it is dismissed.
void ProgressHud::showShared(Mode mode, const QString& status, MaskType mask, double progress,
                             const Image& image, double autoDismissSeconds) {
    View* container = containerSlot();
    if (!container) {
        auto& app = Application::shared();
        container = app.keyWindow();
        if (!container) {
            const auto windows = app.windows();
            container = windows.empty() ? nullptr : windows.front();
        }
    }
    if (!container) {
        return; // nothing on screen to show it over
    }
    ProgressHud* hud = sharedView();
    if (hud->superview() != container) {
        container->addSubview(hud);
    }
    container->bringSubviewToFront(hud);
    hud->setFrame(container->bounds());
    hud->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    hud->applyStyle(currentStyle());
    // Has to follow applyStyle, which sets the style's own mask and would overwrite the one passed
    // in.
    hud->setMaskType(mask);
    hud->setImage(image);
    // Deletes any custom view set on the shared HUD earlier. Without this, indicatorView would
    // prefer that view to the image in CustomView mode.
    hud->setCustomView(nullptr);
    hud->setMode(mode);
    hud->setStatus(status);
    hud->setDetailText(QString());
    hud->setProgress(progress);
    hud->show(true);
    if (autoDismissSeconds > 0) {
        // Comes after show, which cancels any pending hide and would drop this timer.
        hud->hideAfterDelay(true, autoDismissSeconds);
    }
}

void ProgressHud::show(MaskType mask) {
    showShared(Mode::Indeterminate, QString(), mask, 0, Image(), 0);
}

void ProgressHud::showWithStatus(const QString& status) {
    showShared(Mode::Indeterminate, status, currentStyle().maskType, 0, Image(), 0);
}

void ProgressHud::showWithStatus(const QString& status, MaskType mask) {
    showShared(Mode::Indeterminate, status, mask, 0, Image(), 0);
}

void ProgressHud::showProgress(double progress, const QString& status) {
    showShared(Mode::Determinate, status, currentStyle().maskType, progress, Image(), 0);
}

void ProgressHud::showSuccessWithStatus(const QString& status) {
    showShared(Mode::Success, status, currentStyle().maskType, 0, Image(),
               displayDurationForString(status));
}

void ProgressHud::showErrorWithStatus(const QString& status) {
    showShared(Mode::Error, status, currentStyle().maskType, 0, Image(),
               displayDurationForString(status));
}

void ProgressHud::showInfoWithStatus(const QString& status) {
    showShared(Mode::Info, status, currentStyle().maskType, 0, Image(),
               displayDurationForString(status));
}

// Uses CustomView mode with no custom view, so indicatorView falls through to the image, or to the
// spinner when the image is null.
void ProgressHud::showImage(const Image& image, const QString& status) {
    showShared(Mode::CustomView, status, currentStyle().maskType, 0, image,
               displayDurationForString(status));
}

// A duration of zero or less means the time is worked out from the text's length.
void ProgressHud::showText(const QString& status, double seconds) {
    showShared(Mode::Text, status, currentStyle().maskType, 0, Image(),
               seconds > 0 ? seconds : displayDurationForString(status));
}

void ProgressHud::dismiss() {
    if (auto& hud = sharedSlot()) {
        hud->hide(true);
    }
}

// Replaces a hide already scheduled, including the automatic one of a success, error, info, image
// or text message.
void ProgressHud::dismissWithDelay(double seconds) {
    if (auto& hud = sharedSlot()) {
        hud->hideAfterDelay(true, seconds);
    }
}

bool ProgressHud::isVisible() {
    const auto& hud = sharedSlot();
    return hud && hud->isShowing() && hud->superview() != nullptr;
}

// ---- The default style ----

ProgressHud::Style ProgressHud::defaultStyle() {
    return currentStyle();
}

void ProgressHud::setDefaultStyle(const Style& style) {
    currentStyle() = style;
}

void ProgressHud::resetDefaultStyle() {
    currentStyle() = builtInStyle();
}

void ProgressHud::setDefaultFont(const QFont& font) {
    currentStyle().font = font;
}

void ProgressHud::setDefaultForegroundColor(const QColor& color) {
    currentStyle().foregroundColor = color;
}

void ProgressHud::setDefaultBackgroundColor(const QColor& color) {
    currentStyle().backgroundColor = color;
}

void ProgressHud::setDefaultMaskType(MaskType mask) {
    currentStyle().maskType = mask;
}

void ProgressHud::setDefaultOffsetFromCenter(const QPointF& offset) {
    currentStyle().offsetFromCenter = offset;
}

void ProgressHud::resetDefaultOffsetFromCenter() {
    currentStyle().offsetFromCenter = QPointF();
}

// Negative values become 0. The value is the lower limit in displayDurationForString.
void ProgressHud::setMinimumDismissTimeInterval(double seconds) {
    currentStyle().minimumDismissSeconds = std::max(0.0, seconds);
}

// ---- HUDs of one's own ----

ProgressHud* ProgressHud::showHudAddedTo(View* view, bool animated) {
    if (!view) {
        return nullptr;
    }
    auto* hud = new ProgressHud(QRectF(QPointF(), view->bounds().size()));
    hud->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view->addSubview(hud);
    hud->setFrame(view->bounds());
    hud->show(animated);
    return hud;
}

// Walks the subviews from last to first, so the most recently placed HUD goes first, and only one
// goes per call. The shared HUD matches too when this view is its container. Returns false for a
// null view or when no HUD is found.
bool ProgressHud::hideHudForView(View* view, bool animated) {
    if (!view) {
        return false;
    }
    const auto subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto* hud = qobject_cast<ProgressHud*>(*it)) {
            hud->setRemovesFromSuperviewOnHide(true);
            hud->hide(animated);
            return true;
        }
    }
    return false;
}

// Starts fully transparent; show brings the alpha up. The box and both labels must exist before
// applyStyle, since its setters write to them and setForegroundColor already runs updateIndicator,
// which adds the indicators to the box.
ProgressHud::ProgressHud(const QRectF& frame)
    : View(frame) {
    setAlpha(0);
    auto* box = new View();
    box->setCornerRadius(kCornerRadius);
    box->setClipsToBounds(true);
    box->setUserInteractionEnabled(false);
    addSubview(box);
    box_ = box;
    auto* status = new Label();
    status->setNumberOfLines(0);
    status->setTextAlignment(TextAlignment::Center);
    box->addSubview(status);
    statusLabel_ = status;
    auto* detail = new Label();
    detail->setNumberOfLines(0);
    detail->setTextAlignment(TextAlignment::Center);
    box->addSubview(detail);
    detailLabel_ = detail;
    applyStyle(currentStyle());
    updateIndicator();
}

// The timer's callback captures this, so it must not outlive the HUD.
ProgressHud::~ProgressHud() {
    cancelPendingHide();
}

void ProgressHud::applyStyle(const Style& style) {
    setFont(style.font);
    setForegroundColor(style.foregroundColor);
    setHudBackgroundColor(style.backgroundColor);
    setOffset(style.offsetFromCenter);
    setMaskType(style.maskType);
}

void ProgressHud::setMode(Mode mode) {
    mode_ = mode;
    updateIndicator();
}

QString ProgressHud::status() const {
    return statusLabel_ ? statusLabel_->text() : QString();
}

// An empty status hides the label, and layoutSubviews then gives it neither height nor gap.
void ProgressHud::setStatus(const QString& status) {
    if (statusLabel_) {
        statusLabel_->setText(status);
        statusLabel_->setHidden(status.isEmpty());
    }
    setNeedsLayout();
}

QString ProgressHud::detailText() const {
    return detailLabel_ ? detailLabel_->text() : QString();
}

void ProgressHud::setDetailText(const QString& text) {
    if (detailLabel_) {
        detailLabel_->setText(text);
        detailLabel_->setHidden(text.isEmpty());
    }
    setNeedsLayout();
}

// Limits the value to 0 to 1 and keeps it, so a ring created later by updateIndicator starts from
// it.
void ProgressHud::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (ring_) {
        static_cast<ProgressRing*>(ring_.data())->setValue(progress_, foregroundColor_);
    }
}

void ProgressHud::setImage(const Image& image) {
    image_ = image;
    updateIndicator();
}

// The HUD owns its custom view: setting another one, or null, deletes the previous one. Passing
// the current view again returns early, which keeps it from being deleted. The view is visible
// only in CustomView mode; this call does not switch modes.
void ProgressHud::setCustomView(View* view) {
    if (customView_ == view) {
        return;
    }
    if (customView_) {
        delete customView_.data();
    }
    customView_ = view;
    if (view && box_) {
        box_->addSubview(view);
    }
    updateIndicator();
}

void ProgressHud::setMaskType(MaskType mask) {
    maskType_ = mask;
    setNeedsDisplay();
}

void ProgressHud::setOffset(const QPointF& offset) {
    offset_ = offset;
    setNeedsLayout();
}

void ProgressHud::setFont(const QFont& font) {
    font_ = font;
    if (statusLabel_) {
        statusLabel_->setFont(font);
    }
    if (detailLabel_) {
        // The detail text is 3 smaller than the status text but at least 9: 16 gives 13, and 10
        // gives 9.
        detailLabel_->setFont(fontWithSize(font, std::max<qreal>(fontSize(font) - 3, 9)));
    }
    setNeedsLayout();
}

void ProgressHud::setForegroundColor(const QColor& color) {
    foregroundColor_ = color;
    if (statusLabel_) {
        statusLabel_->setTextColor(color);
    }
    if (detailLabel_) {
        detailLabel_->setTextColor(color);
    }
    // The mark image has its colour drawn into it, and the spinner and ring hold their own copy,
    // so they all have to be refreshed.
    updateIndicator();
}

void ProgressHud::setHudBackgroundColor(const QColor& color) {
    hudBackgroundColor_ = color;
    if (box_) {
        box_->setBackgroundColor(color);
    }
}

Label* ProgressHud::statusLabel() const {
    return statusLabel_;
}

Label* ProgressHud::detailLabel() const {
    return detailLabel_;
}

// The single place that decides which indicator belongs to the mode; updateIndicator and
// layoutSubviews both rely on it. Text mode has none. CustomView mode prefers the custom view,
// then the image, then the spinner.
View* ProgressHud::indicatorView() const {
    switch (mode_) {
    case Mode::Indeterminate:
        return spinner_;
    case Mode::Determinate:
        return ring_;
    case Mode::Text:
        return nullptr;
    case Mode::CustomView:
        if (customView_) {
            return customView_;
        }
        return image_.isNull() ? static_cast<View*>(spinner_) : iconView_;
    default:
        return iconView_;
    }
}

// Creates the three built-in indicators when absent, refreshes their colour and content, and
// leaves only the one from indicatorView visible. It can be called repeatedly, and does so for
// each change of mode, image, custom view or colour.
void ProgressHud::updateIndicator() {
    if (!box_) {
        return;
    }
    if (!spinner_) {
        auto* spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge);
        box_->addSubview(spinner);
        spinner_ = spinner;
    }
    if (!ring_) {
        auto* ring = new ProgressRing();
        box_->addSubview(ring);
        ring_ = ring;
    }
    if (!iconView_) {
        auto* icon = new ImageView(QRectF(0, 0, kIconSize, kIconSize));
        box_->addSubview(icon);
        iconView_ = icon;
    }
    spinner_->setColor(foregroundColor_);
    static_cast<ProgressRing*>(ring_.data())->setValue(progress_, foregroundColor_);
    if (isMarkMode(mode_)) {
        iconView_->setImage(markImage(mode_, foregroundColor_));
    } else if (mode_ == Mode::CustomView && !image_.isNull()) {
        iconView_->setImage(image_);
    }
    View* shown = indicatorView();
    ring_->setHidden(shown != ring_);
    iconView_->setHidden(shown != iconView_);
    if (customView_) {
        customView_->setHidden(shown != customView_);
    }
    // The spinner is started or stopped here rather than hidden through setHidden like the others.
    if (shown == spinner_) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    setNeedsLayout();
}

// Measures the visible parts, sizes the box around them, centres it at the offset, then stacks
// indicator, status and detail from top to bottom.
void ProgressHud::layoutSubviews() {
    if (!box_) {
        return;
    }
    View* indicator = indicatorView();
    QSizeF indicatorSize;
    // An icon takes its image's own size, so a caller's image is not forced to kIconSize.
    if (indicator == iconView_ && !iconView_->image().isNull()) {
        indicatorSize = iconView_->image().size();
    } else if (indicator) {
        indicatorSize = indicator->bounds().size();
    }
    // Leaves room for the box's padding on both sides and as much again outside the box. In a very
    // narrow view this can drop to zero or below, so measure uses at least 1.
    const qreal maxText = std::min(kMaxTextWidth, bounds().width() - 4 * kBoxPadding);
    auto measure = [&](Label* label) {
        if (!label || label->isHidden()) {
            return QSizeF();
        }
        return label->sizeThatFits(QSizeF(std::max<qreal>(maxText, 1), 0));
    };
    const QSizeF statusSize = measure(statusLabel_);
    const QSizeF detailSize = measure(detailLabel_);

    qreal contentWidth = std::max({indicatorSize.width(), statusSize.width(), detailSize.width()});
    qreal contentHeight = indicatorSize.height();
    for (const QSizeF& s : {statusSize, detailSize}) {
        if (!s.isEmpty()) {
            // The gap is added only when something is already above: a 37-high ring with a 20-high
            // status gives 37 + 8 + 20 = 65, while the same status alone gives 20.
            contentHeight += (contentHeight > 0 ? kTextGap : 0) + s.height();
        }
    }
    QSizeF boxSize(contentWidth + 2 * kBoxPadding, contentHeight + 2 * kBoxPadding);
    // The minimum size applies only with an indicator; a text-only box fits its text.
    if (indicator) {
        boxSize = boxSize.expandedTo(QSizeF(kMinimumBoxSize, kMinimumBoxSize));
    }
    const QPointF mid = bounds().center() + offset_;
    box_->setFrame(QRectF(std::round(mid.x() - boxSize.width() / 2),
                          std::round(mid.y() - boxSize.height() / 2), boxSize.width(),
                          boxSize.height()));

    // Centres the stack when the minimum made the box taller than its content: content 37 high in
    // a box 100 high starts at 32, rounded from 31.5.
    qreal y = std::round((boxSize.height() - contentHeight) / 2);
    if (indicator) {
        indicator->setFrame(QRectF(std::round((boxSize.width() - indicatorSize.width()) / 2), y,
                                   indicatorSize.width(), indicatorSize.height()));
        y += indicatorSize.height() + kTextGap;
    }
    for (auto pair : {std::make_pair(statusLabel_.data(), statusSize),
                      std::make_pair(detailLabel_.data(), detailSize)}) {
        if (pair.first && !pair.second.isEmpty()) {
            pair.first->setFrame(QRectF(std::round((boxSize.width() - pair.second.width()) / 2), y,
                                        pair.second.width(), pair.second.height()));
            y += pair.second.height() + kTextGap;
        }
    }
}

void ProgressHud::draw(QPainter& painter, const QRectF& rect) {
    if (maskType_ == MaskType::Black) {
        painter.fillRect(rect, QColor(0, 0, 0, static_cast<int>(kDimAlpha * 255)));
    }
}

// With no mask, or once hiding has begun, touches pass to the views below. Otherwise the HUD takes
// every touch within it itself, so views inside the box, a custom view included, receive none.
View* ProgressHud::hitTest(const QPointF& point, Event* event) {
    if (maskType_ == MaskType::None || !showing_) {
        return nullptr;
    }
    return View::hitTest(point, event) ? this : nullptr;
}

// ---- Showing and hiding ----

void ProgressHud::show(bool animated) {
    cancelPendingHide();
    if (!showing_) {
        shownAtNs_ = Clock::current().monotonicNanos();
    }
    showing_ = true;
    // Restarts the spinner if it is the current indicator, since finishHide stopped it.
    updateIndicator();
    // Places the box before the animation block, so that only the alpha changes inside it.
    layoutIfNeeded();
    if (animated) {
        View::animate(kFadeSeconds, 0, AnimationOptions::BeginFromCurrentState,
                      [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

// Hides now, or later if the minimum show time has not passed. Does nothing when the HUD is not
// showing or is already fading out.
void ProgressHud::hide(bool animated) {
    if (!showing_) {
        return;
    }
    cancelPendingHide();
    const qint64 shownNs = Clock::current().monotonicNanos() - shownAtNs_;
    // With a minimum of 0.5 seconds and 200 ms shown, 300 ms remain and hide is scheduled again
    // for then. Rounding up keeps that second call from arriving a fraction of a millisecond
    // early. showing_ stays true while waiting.
    const qint64 remainingMs =
        static_cast<qint64>(std::ceil(minimumShowTime_ * 1000.0 - shownNs / 1.0e6));
    if (remainingMs > 0) {
        hideAfterDelay(animated, remainingMs / 1000.0);
        return;
    }
    if (!animated) {
        setAlpha(0);
        finishHide();
        return;
    }
    // Cleared before the fade, so touches pass through at once and a show during the fade can be
    // told apart when the fade ends.
    showing_ = false;
    QPointer<ProgressHud> self(this);
    View::animate(
        kFadeSeconds, 0, AnimationOptions::BeginFromCurrentState, [this] { setAlpha(0); },
        [self](bool) {
            // The HUD may have been destroyed or shown again during the fade; in either case there
            // is nothing to finish.
            if (self && !self->showing_) {
                self->finishHide();
            }
        });
}

// Keeps one timer at most: a new delay replaces the old one. Seconds are rounded to whole
// milliseconds, so 1.5 becomes 1500.
void ProgressHud::hideAfterDelay(bool animated, double seconds) {
    cancelPendingHide();
    hideTimer_ = Clock::current().schedule(
        static_cast<qint64>(std::lround(seconds * 1000)),
        [this, animated] {
            // Cleared first because this timer has already fired: hide calls cancelPendingHide,
            // and may schedule a new timer through this same method.
            hideTimer_ = 0;
            hide(animated);
        },
        this);
}

void ProgressHud::cancelPendingHide() {
    if (hideTimer_ != 0) {
        Clock::current().cancel(hideTimer_);
        hideTimer_ = 0;
    }
}

// The common end of both ways of hiding: stops the spinner, runs the callback, then detaches the
// HUD if asked to.
void ProgressHud::finishHide() {
    showing_ = false;
    if (spinner_) {
        spinner_->stopAnimating();
    }
    // Copied to locals because the callback may replace the handler or destroy the HUD while it
    // runs.
    const auto didHide = didHide_;
    const bool remove = removeOnHide_;
    QPointer<ProgressHud> self(this);
    if (didHide) {
        didHide();
    }
    // Checked after the callback, which may have deleted the HUD or shown it again; a HUD shown
    // again must stay in its superview.
    if (self && remove && !self->showing_) {
        self->removeFromSuperview();
    }
}

} // namespace platform
