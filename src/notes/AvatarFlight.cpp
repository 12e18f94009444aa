/*
 * Computes the animation that carries an avatar copy to the back button. flickAway() joins three
 * key frame animations, position, size and opacity, under one duration taken from the copy's
 * frame. The position comes from route(), which samples a cubic curve into points with their own
 * key times, while the other two use the key times and curves shared here. Nothing is stored, and
 * the frame and target must be in the same coordinates.
 */
#include "notes/AvatarFlight.h"

#include <QtCore/QString>
#include <QtCore/QtMath>

#include <algorithm>

using platform::AnimationCurve;
using platform::LayerAnimation;

namespace {

const QString kPosition = QStringLiteral("position");
const QString kTransform = QStringLiteral("transform");
const QString kOpacity = QStringLiteral("opacity");

// The copy starts at half size, pops a little past its size and shrinks back on landing.
constexpr qreal kStartScale = 0.5;
constexpr qreal kPopScale = 1.05;
constexpr qreal kLandingScale = 0.5;
// The opacity at the very end of the flight. The copy doesn't fade to nothing, so whoever shows it
// has to take it away.
constexpr double kFadedOpacity = 0.2;

// Bernstein form of a cubic Bézier curve: u = 0 gives p0 and u = 1 gives p3. At u = 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8.
QPointF cubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
              double u) {
    const double v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u * p3;
}

std::vector<double> keyTimes() {
    return {std::begin(AvatarFlight::kKeyTimes), std::end(AvatarFlight::kKeyTimes)};
}

// One curve for each stretch between two neighbouring key times, so three for the four of
// kKeyTimes.
std::vector<AnimationCurve> sharedCurves() {
    return {AnimationCurve::easeOut(), AnimationCurve::easeInEaseOut(),
            AnimationCurve::easeInEaseOut()};
}

} // namespace

// A copy 40 high at y = 620 has 15 whole heights above it: 0.3 + 0.05 * 15 = 1.05 seconds. Up to
// eight heights the minimum of 0.7 holds. A frame without height gets the minimum too, which
// avoids the division by zero.
double AvatarFlight::duration(const QRectF& frame) {
    if (frame.height() <= 0) {
        return kMinDuration;
    }
    const double heights = std::floor(frame.y() / frame.height());
    return std::max(kMinDuration, kBaseDuration + kSecondsPerHeight * heights);
}

QPointF AvatarFlight::target(const QPointF& buttonCentre) {
    return buttonCentre - QPointF(kTargetShiftX, 0);
}

AvatarFlight::KeyFrames AvatarFlight::route(const QRectF& frame, const QPointF& target) {
    const QPointF centre = frame.center();
    const QPointF below(centre.x(), frame.bottom());
    // Straight below or above the start and level with the target, so the curve leaves the row
    // vertically and arrives at the button horizontally.
    const QPointF control(centre.x(), target.y());
    const double outTime = kKeyTimes[1];
    const double landTime = kKeyTimes[2];
    KeyFrames frames;
    frames.values = {centre, below};
    frames.keyTimes = {kKeyTimes[0], outTime};
    frames.timingFunctions = {AnimationCurve::easeOut()};
    // The curve eases in and out: the samples are even in time and eased in the curve's
    // parameter, so the straight pieces between them keep that pace.
    const AnimationCurve pace = AnimationCurve::easeInEaseOut();
    // Starts at 1 because `below` is already in the list. Sample 12 of 24 has t = 0.5 and the key
    // time 0.05 + 0.8 * 0.5 = 0.45. The last sample is the target itself at 0.85.
    for (int k = 1; k <= kCurveSamples; ++k) {
        const double t = double(k) / kCurveSamples;
        frames.values.emplace_back(cubic(below, control, target, target, pace.valueAt(t)));
        frames.keyTimes.push_back(outTime + (landTime - outTime) * t);
        frames.timingFunctions.push_back(AnimationCurve::linear());
    }
    // The target a second time, so the copy rests there from 0.85 to 1 while it fades. The lists
    // end with 27 values, 27 key times and 26 curves, one for each gap; a change to one list must
    // keep this balance.
    frames.values.emplace_back(target);
    frames.keyTimes.push_back(kKeyTimes[3]);
    frames.timingFunctions.push_back(AnimationCurve::easeInEaseOut());
    return frames;
}

platform::LayerAnimationGroup AvatarFlight::flickAway(const QRectF& frame, const QPointF& target,
                                                      const QMatrix4x4& transform) {
    const double seconds = duration(frame);

    LayerAnimation position = LayerAnimation::keyframe(kPosition);
    KeyFrames route = AvatarFlight::route(frame, target);
    position.values = std::move(route.values);
    position.keyTimes = std::move(route.keyTimes);
    position.timingFunctions = std::move(route.timingFunctions);

    // Three sizes under the four shared key times: the platform then spreads them evenly.
    LayerAnimation size = LayerAnimation::keyframe(kTransform);
    // Each size starts from a fresh copy of `transform`, so the scales don't multiply with one
    // another and the copy's own transform is kept.
    QMatrix4x4 start = transform;
    start.scale(kStartScale, kStartScale, 0);
    QMatrix4x4 pop = transform;
    pop.scale(kPopScale, kPopScale, 1);
    QMatrix4x4 landing = transform;
    landing.scale(kLandingScale, kLandingScale, 1);
    size.values = {start, pop, landing};
    size.keyTimes = keyTimes();
    size.timingFunctions = sharedCurves();

    LayerAnimation fade = LayerAnimation::keyframe(kOpacity);
    // Fully opaque up to 0.85, then down to kFadedOpacity over the last stretch.
    fade.values = {1.0, 1.0, 1.0, kFadedOpacity};
    fade.keyTimes = keyTimes();
    fade.timingFunctions = sharedCurves();

    platform::LayerAnimationGroup group;
    for (LayerAnimation* member : {&position, &size, &fade}) {
        // Key times are fractions of a duration, so the three members need the same one to stay in
        // step. The fields are set before the move, which leaves the local animation emptied.
        member->duration = seconds;
        member->fillMode = LayerAnimation::FillMode::Forwards;
        member->removedOnCompletion = true;
        group.animations.push_back(std::move(*member));
    }
    group.duration = seconds;
    return group;
}
