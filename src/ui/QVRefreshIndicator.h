#pragma once
// A 24 x 24 refresh icon that spins in the middle of its view, once every 0.6 s, between
// startAnimation() and stopAnimation(). It takes no touches.

#include "platform/views/View.h"

#include <QtCore/QPointer>

class QVRefreshIndicator : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kIconSide = 24;
    static constexpr double kTurnSeconds = 0.6;
    static constexpr char kRotateAnimationKey[] = "rotateAnimation";
    static constexpr char kIconImage[] = "QVRefreshIndicator.bundle/refreshIcon@2x.png";
    // The sharper picture for a 736-point-high screen.
    static constexpr char kLargeIconImage[] = "QVRefreshIndicator.bundle/refreshIcon@3x.png";

    explicit QVRefreshIndicator(const QRectF& frame = QRectF());
    ~QVRefreshIndicator() override;

    // Adds the indicator to `view`, spinning when `animated`, else still.
    void showIndicatorAddedTo(platform::View* view, bool animated);
    // Stops and leaves the superview.
    void dismiss();
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return isAnimating_; }

    // The icon (tests).
    platform::View* circleLayer() const { return circleLayer_; }

protected:
    void boundsDidChange() override;

private:
    void setupUI();
    void rotation();
    QRectF iconFrame() const;

    QPointer<platform::View> circleLayer_;
    bool isAnimating_ = false;
};
