/*
 * Keeps the progress as a value under the key "progress", which the base View reads and writes
 * through modelValue() and storeModelValue(). setProgress() changes it by that key, inside an
 * animation or with animations off, and draw() asks for the presented value of the same key.
 * Setters for colours, pictures and style store their value and ask for a redraw. Drawing lays the
 * track first and the filled part over it.
 */
#include "platform/views/ProgressView.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace platform {

namespace {
const QString kProgress = QStringLiteral("progress");
} // namespace

ProgressView::ProgressView(Style style)
    : ProgressView(QRectF(0, 0, 0, kHeight), style) {}

ProgressView::ProgressView(const QRectF& frame, Style style)
    : View(frame)
    , style_(style) {
    setUserInteractionEnabled(false);
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgressViewStyle(Style style) {
    style_ = style;
    setNeedsDisplay();
}

QVariant ProgressView::modelValue(const QString& keyPath) const {
    // Only this key is answered here; other keys are left to View.
    if (keyPath == kProgress) {
        return static_cast<double>(progress_);
    }
    return View::modelValue(keyPath);
}

bool ProgressView::storeModelValue(const QString& keyPath, const QVariant& value) {
    if (keyPath == kProgress) {
        // Clamped here as well as in setProgress(), as a write by key path can come without
        // passing it: 1.7 is stored as 1. A value that doesn't convert to a number gives 0.
        progress_ = std::clamp(static_cast<float>(value.toDouble()), 0.0f, 1.0f);
        setNeedsDisplay();
        return true;
    }
    return View::storeModelValue(keyPath, value);
}

void ProgressView::setProgress(float progress, bool animated) {
    // Clamped before the animation starts, so that its target lies in the range too.
    const double clamped = std::clamp(progress, 0.0f, 1.0f);
    if (animated) {
        View::animate(kAnimationSeconds, 0, AnimationOptions::BeginFromCurrentState,
                      [this, clamped] { setValueForKeyPath(kProgress, clamped); });
    } else {
        View::performWithoutAnimation([this, clamped] { setValueForKeyPath(kProgress, clamped); });
    }
}

float ProgressView::presentedProgress() const {
    return static_cast<float>(presentationValue(kProgress).toDouble());
}

QColor ProgressView::progressTintColor() const {
    // An invalid colour stands for "not set", so setting QColor() goes back to the view's tint.
    return progressTint_.isValid() ? progressTint_ : tintColor();
}

void ProgressView::setProgressTintColor(const QColor& color) {
    progressTint_ = color;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const QColor& color) {
    trackTint_ = color;
    setNeedsDisplay();
}

void ProgressView::setProgressImage(const Image& image) {
    progressImage_ = image;
    setNeedsDisplay();
}

void ProgressView::setTrackImage(const Image& image) {
    trackImage_ = image;
    setNeedsDisplay();
}

void ProgressView::tintColorDidChange() {
    View::tintColorDidChange();
    setNeedsDisplay();
}

QSizeF ProgressView::sizeThatFits(const QSizeF& size) const {
    // A width of 0 or less keeps the present one; the height asked for is ignored. 300 x 50 gives
    // 300 x 2.
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(), kHeight);
}

void ProgressView::draw(QPainter& painter, const QRectF&) {
    const QRectF area = bounds();
    if (!trackImage_.isNull()) {
        trackImage_.draw(painter, area, 1, tintColor());
    } else if (style_ == Style::Default) {
        // Without a track picture, the Bar style draws no track at all.
        painter.fillRect(area, trackTint_);
    }
    // From the presented value, not progress_, so that the bar moves during an animation: 200 wide
    // at 0.25 fills 50.
    const QRectF filled(area.left(), area.top(), area.width() * presentedProgress(), area.height());
    if (filled.width() <= 0) {
        return;
    }
    if (!progressImage_.isNull()) {
        progressImage_.draw(painter, filled, 1, progressTintColor());
    } else {
        painter.fillRect(filled, progressTintColor());
    }
}

} // namespace platform
