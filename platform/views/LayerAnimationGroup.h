#pragma once
// Several layer animations of one view run as one: they start together, share the group's
// duration and timing (the group's curve reshapes the time every member sees), are removed
// together by the group's key, and the group reports once, after its longest member ends.

#include "platform/views/Animation.h"
#include "platform/views/AnimationCurve.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

class View;

class LayerAnimationGroup {
public:
    std::vector<LayerAnimation> animations;
    // Seconds; members whose duration is 0 take it, and none runs past it. 0: as long as the
    // longest member (with its delay).
    double duration = 0;
    double beginDelay = 0;
    AnimationCurve timingFunction; // linear unless set
    // Once, after the last member ends; finished = false when one was removed before its end.
    std::function<void(bool finished)> didStop;

    // Adds the members to `view` under `key` (replacing animations of that key).
    void addTo(View& view, const QString& key) const;
};

} // namespace platform
