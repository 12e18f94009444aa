/*
 * Keeps one icon view centred in the indicator and turns it with a repeating rotation animation
 * stored under a fixed key. The constructor makes the icon, and later bounds changes only move it.
 * Starting, stopping, showing and dismissing all end in adding or removing that keyed animation,
 * with isAnimating_ recording the last request.
 */
#include "src/ui/QVRefreshIndicator.h"

#include "platform/views/Animation.h"
#include "platform/views/Screen.h"
#include "src/util/UtilFunctionTable.h"

#include <limits>
#include <numbers>

namespace {

// The screen height that takes the @3x picture.
constexpr qreal kLargeScreenHeight = 736;

} // namespace

QVRefreshIndicator::QVRefreshIndicator(const QRectF& frame)
    : View(frame) {
    setupUI();
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::transparent);
}

QVRefreshIndicator::~QVRefreshIndicator() {
    stopAnimation();
}

void QVRefreshIndicator::setupUI() {
    auto* icon = new platform::View(iconFrame());
    icon->setAlpha(1);
    icon->setBackgroundColor(Qt::transparent);
    // The match is exact: a screen 736 points high takes the large picture, while one of 812 takes
    // the ordinary one.
    const bool large = platform::Screen::mainScreen().bounds().height() == kLargeScreenHeight;
    icon->setContents(
        utilThemedImageNamed(QString::fromLatin1(large ? kLargeIconImage : kIconImage)));
    addSubview(icon);
    circleLayer_ = icon;
}

QRectF QVRefreshIndicator::iconFrame() const {
    const QSizeF size = bounds().size();
    // Bounds of 100 x 60 put the icon at (38, 18).
    return {(size.width() - kIconSide) / 2, (size.height() - kIconSide) / 2, kIconSide, kIconSide};
}

void QVRefreshIndicator::boundsDidChange() {
    View::boundsDidChange();
    if (circleLayer_) {
        circleLayer_->setFrame(iconFrame());
    }
}

void QVRefreshIndicator::showIndicatorAddedTo(platform::View* view, bool animated) {
    // With a null view the indicator joins nothing, but the animation is still started or stopped.
    if (view) {
        view->addSubview(this);
    }
    if (animated) {
        startAnimation();
    } else {
        stopAnimation();
    }
}

void QVRefreshIndicator::dismiss() {
    stopAnimation();
    removeFromSuperview();
}

void QVRefreshIndicator::startAnimation() {
    isAnimating_ = true;
    rotation();
}

void QVRefreshIndicator::stopAnimation() {
    isAnimating_ = false;
    if (circleLayer_) {
        circleLayer_->removeAnimation(QString::fromLatin1(kRotateAnimationKey));
    }
}

void QVRefreshIndicator::rotation() {
    if (!circleLayer_) {
        return;
    }
    const QString key = QString::fromLatin1(kRotateAnimationKey);
    // Removing the running turn first lets a second start begin afresh under the same key.
    circleLayer_->removeAnimation(key);
    platform::LayerAnimation turn =
        platform::LayerAnimation::basic(QStringLiteral("transform.rotation.z"));
    // A full turn ends looking as it began, so the repeats join without a visible jump.
    turn.toValue = double(float(2 * std::numbers::pi));
    turn.duration = kTurnSeconds;
    turn.repeatCount = std::numeric_limits<float>::max();
    circleLayer_->addAnimation(turn, key);
}
