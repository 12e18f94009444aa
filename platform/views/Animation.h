#pragma once
// A layer animation added to a view by key: a basic one (from, to or by a value) or a key-frame
// one (values at key times) of one key path, with timing, repetition and fill. Adding it never
// changes the model value; the view draws the animated value while it runs.

#include "platform/views/AnimationCurve.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QPainterPath>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace platform {

class LayerAnimation {
public:
    enum class Kind { Basic, Keyframe };
    // Whether the first or last value stays shown outside the active time.
    enum class FillMode { Removed, Forwards, Backwards, Both };
    // How a view moving along a path turns: not at all, along the path's direction, or along
    // it and half a turn more.
    enum class RotationMode { None, Auto, AutoReverse };

    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    static LayerAnimation basic(const QString& keyPath);
    static LayerAnimation keyframe(const QString& keyPath);
    // A key-frame animation of "position" along `path`.
    static LayerAnimation alongPath(const QPainterPath& path,
                                    RotationMode rotation = RotationMode::None);

    Kind kind = Kind::Basic;
    // "opacity", "position", "position.x", "position.y", "bounds", "bounds.size", "transform",
    // "transform.rotation", "transform.rotation.x/.y/.z", "transform.scale",
    // "transform.scale.x/.y", "transform.translation.x/.y", "backgroundColor", "cornerRadius",
    // "borderWidth", "borderColor", "shadowOpacity", and subclasses' own ("strokeEnd", "colors",
    // ...).
    QString keyPath;
    // Basic: the missing ends come from the value shown when the animation is added (from) and
    // the model value (to); `by` gives to = from + by.
    QVariant fromValue;
    QVariant toValue;
    QVariant byValue;
    // Key frames: values at `keyTimes` (fractions 0..1, evenly spread when empty), with one curve
    // per gap (linear when empty).
    std::vector<QVariant> values;
    std::vector<double> keyTimes;
    std::vector<AnimationCurve> timingFunctions;
    bool discrete = false; // key frames jump instead of interpolating
    // Key frames along a path (key path "position"): the point moves along `path` at an even
    // pace (the timing function shapes the pace), in place of `values`. With a rotation mode
    // the view also turns to the path's direction ("transform.rotation.z", in radians).
    std::optional<QPainterPath> path;
    RotationMode rotationMode = RotationMode::None;

    double duration = 0.25; // seconds of one cycle
    double beginDelay = 0;  // seconds from when it is added
    double speed = 1;
    AnimationCurve timingFunction; // linear unless set
    double repeatCount = 0;        // cycles; 0 plays once; kRepeatForever never ends
    double repeatDuration = 0;     // seconds; when set, bounds the repetition instead
    bool autoreverses = false;
    bool additive = false; // the value is added to the model value
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::Removed;

    std::function<void()> didStart;
    // After it ends or is removed; finished = false when removed or replaced before its end.
    std::function<void(bool finished)> didStop;

    // Seconds from start to end, including repeats and reverses; infinity when endless.
    double totalDuration() const;
};

} // namespace platform
