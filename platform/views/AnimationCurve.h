#pragma once
// The timing of an animation: maps the elapsed fraction 0..1 to the progress 0..1, as a cubic
// Bézier through (0, 0), two control points and (1, 1), or as a damped spring.

#include "platform/views/AnimationOptions.h"

#include <QtCore/QPointF>

namespace platform {

class AnimationCurve {
public:
    // Linear.
    AnimationCurve() = default;
    AnimationCurve(qreal c1x, qreal c1y, qreal c2x, qreal c2y);

    static AnimationCurve linear();
    static AnimationCurve easeIn();
    static AnimationCurve easeOut();
    static AnimationCurve easeInEaseOut();
    // The platform's default for layer animations that name none.
    static AnimationCurve defaultCurve();
    // The curve the Curve* bits of `options` name.
    static AnimationCurve fromOptions(AnimationOptions options);
    // A spring settling over the duration: `damping` 0..1 (1 settles without overshoot),
    // `velocity` the initial speed in total distances per second.
    static AnimationCurve spring(qreal damping, qreal velocity, double durationSeconds);

    // Progress at elapsed fraction `t` (clamped to 0..1); 0 at 0 and 1 at 1; a spring may
    // overshoot 1 on the way.
    qreal valueAt(qreal t) const;

    bool isSpring() const { return spring_; }
    QPointF controlPoint1() const { return c1_; }
    QPointF controlPoint2() const { return c2_; }

private:
    QPointF c1_{0, 0};
    QPointF c2_{1, 1};
    bool spring_ = false;
    qreal damping_ = 1;
    qreal velocity_ = 0;
    double duration_ = 0;
};

} // namespace platform
