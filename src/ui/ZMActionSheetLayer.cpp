/*
 * Runs view animations on one shared curve, with a process-wide flag that leaves the curve alone
 * during a relayout.
 */
#include "ui/ZMActionSheetLayer.h"

#include "platform/views/AnimationEngine.h"

namespace {

bool gRelayout = false;

} // namespace

platform::AnimationCurve ZMActionSheetLayer::timingFunction() {
    return platform::AnimationCurve(0.215, 0.61, 0.355, 1.0);
}

bool ZMActionSheetLayer::relayoutFlag() {
    return gRelayout;
}

void ZMActionSheetLayer::setRelayoutFlag(bool flag) {
    gRelayout = flag;
}

void ZMActionSheetLayer::animate(double duration, const platform::View::Animations& animations,
                                 platform::View::Completion completion) {
    // `animations` is captured by reference, so it has to stay alive until the block has run.
    platform::View::animate(
        duration,
        [&animations] {
            // The flag is read when the block runs. With it set, or with no current block, no
            // curve is assigned here and the changes are still applied.
            platform::AnimationEngine::Block* block =
                platform::AnimationEngine::shared().currentBlock();
            if (block && !gRelayout) {
                block->curve = timingFunction();
            }
            if (animations) {
                animations();
            }
        },
        std::move(completion));
}
