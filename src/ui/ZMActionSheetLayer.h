#pragma once
// What the action sheet's own views share: one timing curve for the animations that show and
// hide them, which relayouts (moving a popover, turning the screen) leave to their own curve;
// and the host of the sheet's scroll view.

#include "platform/views/AnimationCurve.h"
#include "platform/views/View.h"

class ZMActionSheetLayer {
public:
    // (0.215, 0.61) and (0.355, 1.0): a quick start that settles softly.
    static platform::AnimationCurve timingFunction();
    // Set while a relayout hands its changes to an animation; one flag for the whole process.
    static bool relayoutFlag();
    static void setRelayoutFlag(bool flag);
    // A view animation that takes the timing curve unless a relayout is being handed over.
    static void animate(double duration, const platform::View::Animations& animations,
                        platform::View::Completion completion = {});
};

// The clipping host of the sheet's scroll view.
class ZMActionSheetContentView : public platform::View {
    Q_OBJECT

public:
    using View::View;
};
