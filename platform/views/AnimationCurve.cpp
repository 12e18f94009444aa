/*
 * Turns elapsed time into progress, either by solving a cubic Bézier or by evaluating a damped
 * spring. The factories only store parameters; valueAt() does the work and picks the spring
 * formula first, then the straight line, then the solver.
 */
#include "platform/views/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One coordinate of the curve at parameter t, with the end points fixed at 0 and 1.
qreal bezier(qreal t, qreal p1, qreal p2) {
    const qreal u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// The derivative of bezier() by t, used for Newton's steps.
qreal bezierSlope(qreal t, qreal p1, qreal p2) {
    const qreal u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

// With x kept in 0..1 the curve never runs backwards in time, so each t has one progress. The y
// values may lie outside to overshoot.
AnimationCurve::AnimationCurve(qreal c1x, qreal c1y, qreal c2x, qreal c2y)
    : c1_(std::clamp<qreal>(c1x, 0, 1), c1y)
    , c2_(std::clamp<qreal>(c2x, 0, 1), c2y) {}

AnimationCurve AnimationCurve::linear() {
    return {};
}
AnimationCurve AnimationCurve::easeIn() {
    return {0.42, 0, 1, 1};
}
AnimationCurve AnimationCurve::easeOut() {
    return {0, 0, 0.58, 1};
}
AnimationCurve AnimationCurve::easeInEaseOut() {
    return {0.42, 0, 0.58, 1};
}
AnimationCurve AnimationCurve::defaultCurve() {
    return {0.25, 0.1, 0.25, 1};
}

AnimationCurve AnimationCurve::fromOptions(AnimationOptions options) {
    switch (options.curve()) {
    case AnimationOptions::CurveEaseIn:
        return easeIn();
    case AnimationOptions::CurveEaseOut:
        return easeOut();
    case AnimationOptions::CurveLinear:
        return linear();
    default:
        return easeInEaseOut();
    }
}

AnimationCurve AnimationCurve::spring(qreal damping, qreal velocity, double durationSeconds) {
    AnimationCurve curve;
    curve.spring_ = true;
    // The lower bound avoids dividing by zero in valueAt().
    curve.damping_ = std::clamp<qreal>(damping, 0.01, 1);
    curve.velocity_ = velocity;
    curve.duration_ = std::max(durationSeconds, 0.001);
    return curve;
}

qreal AnimationCurve::valueAt(qreal t) const {
    t = std::clamp<qreal>(t, 0, 1);
    // Exact ends matter for springs, whose formula only comes close to 1.
    if (t <= 0 || t >= 1) {
        return t;
    }
    if (spring_) {
        // Stiffness chosen so the motion has settled to a thousandth by the end.
        const qreal zeta = damping_;
        // Damping 0.5 over 1 second gives about 13.8, and the decay at the end is 1/1000.
        const qreal omega0 = std::log(1000.0) / (zeta * duration_);
        const qreal tau = t * duration_;
        const qreal decay = std::exp(-zeta * omega0 * tau);
        // At full damping omegaD would be zero, so the critically damped form is needed.
        if (zeta >= 1) {
            return 1 - decay * (1 + (omega0 - velocity_) * tau);
        }
        const qreal omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        return 1 - decay * (std::cos(omegaD * tau) +
                            ((zeta * omega0 - velocity_) / omegaD) * std::sin(omegaD * tau));
    }
    if (c1_ == QPointF(0, 0) && c2_ == QPointF(1, 1)) {
        return t;
    }
    // Solve x(s) = t for s: Newton first, bisection when the slope is flat.
    qreal s = t;
    for (int i = 0; i < 8; ++i) {
        const qreal error = bezier(s, c1_.x(), c2_.x()) - t;
        if (std::abs(error) < 1e-7) {
            return bezier(s, c1_.y(), c2_.y());
        }
        const qreal slope = bezierSlope(s, c1_.x(), c2_.x());
        if (std::abs(slope) < 1e-6) {
            break;
        }
        s -= error / slope;
    }
    // Halves the interval around the answer, which needs no slope and cannot leave 0..1.
    qreal lo = 0;
    qreal hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const qreal x = bezier(s, c1_.x(), c2_.x());
        if (std::abs(x - t) < 1e-7) {
            break;
        }
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, c1_.y(), c2_.y());
}

} // namespace platform
