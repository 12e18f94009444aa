/*
 * Converts between a colour and a point on a round wheel. setHsv places the cross for a colour set
 * in code and sends no event; updateOffset goes the other way, from a touched point to hue and
 * saturation, then sends ValueChanged. Tap and pan both end in updateOffset, and
 * gestureRecognizerShouldBegin decides whether they may start. In the wheel's coordinates the
 * centre is (r, r) and y grows downwards, so both conversions flip y.
 */
#include "reader-tools/HSVColorMapView.h"

#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"

#include <cmath>
#include <numbers>

platform::Image HSVColorMapView::colorMap() {
    return platform::Image::named(QString::fromLatin1(kColorMapImageName));
}

QSizeF HSVColorMapView::appreciateSize() {
    const platform::Image wheel = colorMap();
    // The fallback of 200 gives a view of 200 + 16 + 16 = 232 a side.
    const qreal width = wheel.isNull() ? kFallbackWheelWidth : wheel.size().width();
    const platform::EdgeInsets insets = appreciateContentInsets();
    // A square: the picture's width serves both sides.
    return {width + insets.left + insets.right, width + insets.top + insets.bottom};
}

platform::EdgeInsets HSVColorMapView::appreciateContentInsets() {
    return platform::EdgeInsets::uniform(kContentInset);
}

HSVColorMapView::HSVColorMapView(const QRectF& frame, const HSVColor& hsv)
    : Control(QRectF(frame.topLeft(), appreciateSize())) {
    // Must come before setHsv, which needs the wheel for its radius and the cross to move.
    hsvCommonInit();
    setHsv(hsv);
}

void HSVColorMapView::hsvCommonInit() {
    setBackgroundColor(Qt::transparent);

    const platform::Image wheel = colorMap();
    const qreal side = appreciateSize().width() - kContentInset * 2;
    mapLayer_ = new platform::View(QRectF(0, 0, side, side));
    mapLayer_->setContents(wheel);
    mapLayer_->setCenter(bounds().center());
    // Neither the wheel nor the cross takes touches; the recognisers sit on this view, which
    // surrounds both.
    mapLayer_->setUserInteractionEnabled(false);
    addSubview(mapLayer_);

    const platform::Image cross = platform::Image::named(QString::fromLatin1(kCursorImageName));
    cursorLayer_ = new platform::View(QRectF(QPointF(), cross.size()));
    cursorLayer_->setContents(cross);
    cursorLayer_->setUserInteractionEnabled(false);
    mapLayer_->addSubview(cursorLayer_);

    auto* tap = new platform::TapGestureRecognizer(this);
    tap->addTarget(this, &HSVColorMapView::handleTap);
    tap->setDelegate(this);
    addGestureRecognizer(tap);
    auto* pan = new platform::PanGestureRecognizer(this);
    pan->addTarget(this, &HSVColorMapView::handlePan);
    pan->setDelegate(this);
    addGestureRecognizer(pan);
}

float HSVColorMapView::radius() const {
    return float(mapLayer_->bounds().width()) / 2;
}

void HSVColorMapView::setHsv(const HSVColor& hsv) {
    hsv_ = hsv;
    const float r = radius();
    // Example with r = 100, hue 0.25 and saturation 0.5: the angle is a quarter turn and the
    // distance 50, so the cross goes to (100, 50), straight above the centre.
    const float angle = float(2 * std::numbers::pi * hsv.h);
    const float distance = float(hsv.s) * r;
    const QPointF place(r + std::cos(angle) * distance, r - std::sin(angle) * distance);
    if (window() == nullptr) {
        // Nothing is drawn yet: no glide from where the cross was made.
        cursorLayer_->setCenter(place);
        return;
    }
    animate(kCursorMoveDuration, [this, place] { cursorLayer_->setCenter(place); });
}

bool HSVColorMapView::gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) {
    if (recognizer->view() != this) {
        return Control::gestureRecognizerShouldBegin(recognizer);
    }
    // The corners of the square frame lie outside the wheel: touches there pick nothing.
    const QPointF at = recognizer->locationInView(this);
    const QPointF centre = bounds().center();
    // Half the view's width includes the 16-point frame: with a 200-point wheel, touches up to 116
    // from the centre may begin. updateOffset brings those beyond 100 back to the rim.
    return std::hypot(at.x() - centre.x(), at.y() - centre.y()) <= bounds().width() / 2;
}

void HSVColorMapView::handleTap(platform::TapGestureRecognizer* recognizer) {
    if (recognizer->state() == platform::GestureRecognizer::Recognized &&
        recognizer->numberOfTouches() > 0) {
        updateOffset(recognizer->locationOfTouch(0, this), 0);
    }
}

void HSVColorMapView::handlePan(platform::PanGestureRecognizer* recognizer) {
    // The first movement, reported as the drag begins, picks nothing.
    const auto state = recognizer->state();
    // A drag that ends with no touches left keeps the last picked point, as there is no location
    // to read.
    if ((state == platform::GestureRecognizer::State::Changed ||
         state == platform::GestureRecognizer::State::Ended) &&
        recognizer->numberOfTouches() > 0) {
        updateOffset(recognizer->locationOfTouch(0, this), kDragOffset);
    }
}

void HSVColorMapView::updateOffset(const QPointF& point, qreal offset) {
    // 1.
    const QPointF inMap =
        mapLayer_->convertPointFromView(QPointF(point.x() - offset, point.y() - offset), this);
    float x = float(inMap.x());
    float y = float(inMap.y());
    // 2. y grows upwards from here on.
    const float r = radius();
    const float dx = x - r;
    const float dy = r - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // 3. Beyond the rim: the rim in the same direction.
    if (d > r) {
        // With r = 100, a point at (300, 100) has dx = 200 and d = 200, so k = 0.5 and the cross
        // lands at (200, 100). d is greater than r here, so it cannot be 0.
        const float k = r / d;
        x = r + k * dx;
        y = r - k * dy;
    }
    // 4. The cross follows the finger at once.
    cursorLayer_->removeAllAnimations();
    // Any glide started by setHsv has just been cancelled, so it cannot compete with this move.
    performWithoutAnimation([this, x, y] { cursorLayer_->setCenter(QPointF(x, y)); });
    // 5.
    const float px = x - r;
    const float py = r - y;
    // atan2 gives -pi to pi, and the lower half of the wheel comes out negative. Straight down is
    // -pi / 2, which becomes 3 * pi / 2 and hue 0.75. At the exact centre the result is 0, so hue
    // and saturation are both 0.
    float angle = std::atan2(py, px);
    if (angle < 0) {
        angle += float(2 * std::numbers::pi);
    }
    double hue = double(angle) / (2 * std::numbers::pi);
    // Just below 0 wraps to a full turn in single precision: the same red.
    if (hue >= 1) {
        hue = 0;
    }
    // The limit of 1 absorbs rounding for points on the rim. The value is stored before the event
    // goes out, because handlers read it through hsv().
    hsv_ = {hue, std::min(1.0, double(std::sqrt(px * px + py * py) / r)), 1};
    // 6.
    sendActionsForControlEvents(ValueChanged);
}
