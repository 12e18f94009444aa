#pragma once
// The flight of an avatar copy from its row to the page's back button: straight down out of
// the row, then along a cubic curve to the button, popping up and shrinking and fading out at
// the end. Rows further down fly longer. The position goes through key frames sampled from
// the route, so that it keeps its key times (the platform's path animation moves at an even
// pace and takes no key times).

#include "platform/views/LayerAnimationGroup.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtGui/QMatrix4x4>

#include <vector>

class AvatarFlight {
public:
    static constexpr char kAnimationKey[] = "flickAway";
    static constexpr double kMinDuration = 0.7;
    static constexpr double kBaseDuration = 0.3;
    // Seconds more per avatar height between the top of the view and the copy.
    static constexpr double kSecondsPerHeight = 0.05;
    // How far left of the back button's centre the copy lands.
    static constexpr qreal kTargetShiftX = 20;
    // Of the whole flight: out of the row by 0.05, at the button by 0.85.
    static constexpr double kKeyTimes[] = {0, 0.05, 0.85, 1};
    // Key frames taken along the curve.
    static constexpr int kCurveSamples = 24;
    // The copy is taken away at this part of the flight, before the group reports its end.
    static constexpr double kRemovalFraction = 0.95;

    // Seconds of the flight of a copy at `frame`: 0.3 + 0.05 per whole avatar height above it,
    // at least 0.7.
    static double duration(const QRectF& frame);
    // Where the copy lands for a back button centred at `buttonCentre`.
    static QPointF target(const QPointF& buttonCentre);
    // The copy's centres along the route with their key times and the curves between them.
    struct KeyFrames {
        std::vector<QVariant> values;
        std::vector<double> keyTimes;
        std::vector<platform::AnimationCurve> timingFunctions;
    };
    static KeyFrames route(const QRectF& frame, const QPointF& target);
    // Position, transform (from `transform`, the copy's own) and opacity, as one group of
    // duration(frame).
    static platform::LayerAnimationGroup flickAway(const QRectF& frame, const QPointF& target,
                                                   const QMatrix4x4& transform);
};
