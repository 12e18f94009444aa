/*
 * Makes layer animations with their kind and key path filled in, leaving other settings at their
 * defaults, and works out how long one runs.
 */
#include "platform/views/Animation.h"

namespace platform {

LayerAnimation LayerAnimation::basic(const QString& keyPath) {
    LayerAnimation animation;
    animation.kind = Kind::Basic;
    animation.keyPath = keyPath;
    return animation;
}

LayerAnimation LayerAnimation::keyframe(const QString& keyPath) {
    LayerAnimation animation;
    animation.kind = Kind::Keyframe;
    animation.keyPath = keyPath;
    return animation;
}

LayerAnimation LayerAnimation::alongPath(const QPainterPath& path, RotationMode rotation) {
    LayerAnimation animation = keyframe(QStringLiteral("position"));
    animation.path = path;
    animation.rotationMode = rotation;
    return animation;
}

// The begin delay is not counted. A 0.25 second cycle that reverses, repeats 3 times and has speed
// 2 lasts 0.5 * 3 / 2 = 0.75 seconds. A speed of zero or less counts as 1.
double LayerAnimation::totalDuration() const {
    const double cycle = duration * (autoreverses ? 2 : 1);
    if (repeatDuration > 0) {
        return repeatDuration / (speed > 0 ? speed : 1);
    }
    const double cycles = repeatCount > 0 ? repeatCount : 1;
    return cycle * cycles / (speed > 0 ? speed : 1);
}

} // namespace platform
