// View's class operations for animation blocks and transitions.

#include "platform/views/Animation.h"
#include "platform/views/AnimationEngine.h"
#include "platform/views/Geometry.h"
#include "platform/views/Snapshot.h"
#include "platform/views/View.h"

#include <cmath>

namespace platform {

namespace {

// The platform's default duration for the begin/commit form.
constexpr double kDefaultBlockDuration = 0.2;
// Depth of the flip transitions, in points.
constexpr qreal kFlipEyeDistance = 1000;

// Opens a block, runs the closure synchronously and closes the block again. Blocks stack, so a
// call made inside another block's closure gets its own settings and its own completion, and the
// outer block is current again afterwards.
void runBlock(AnimationEngine::Block block, const View::Animations& animations,
              View::Completion completion) {
    auto& engine = AnimationEngine::shared();
    auto group = std::make_shared<AnimationGroup>();
    group->pending = 1; // held until the block closes
    group->completion = std::move(completion);
    // The group has to be in place before the push, because the block is moved into the engine
    // there.
    block.group = group;
    engine.pushBlock(std::move(block));
    if (animations) {
        animations();
    }
    engine.popBlock();
}

// Negative durations and delays become 0. The curve comes from the option bits; callers that need
// another one overwrite it on the returned block.
AnimationEngine::Block makeBlock(double duration, double delay, AnimationOptions options) {
    AnimationEngine::Block block;
    block.duration = std::max(0.0, duration);
    block.delay = std::max(0.0, delay);
    block.options = options;
    block.curve = AnimationCurve::fromOptions(options);
    return block;
}

} // namespace

void View::animate(double duration, const Animations& animations, Completion completion) {
    animate(duration, 0, AnimationOptions(), animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const Animations& animations, Completion completion) {
    runBlock(makeBlock(duration, delay, options), animations, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, qreal damping, qreal velocity,
                             AnimationOptions options, const Animations& animations,
                             Completion completion) {
    auto block = makeBlock(duration, delay, options);
    block.curve = AnimationCurve::spring(damping, velocity, duration);
    runBlock(std::move(block), animations, std::move(completion));
}

// The linear curve replaces the one taken from the options, so the relative times given to
// addKeyframe() stay proportional to real time: with a duration of 2, a step at 0.25 starts after
// 0.5 seconds, plus the delay.
void View::animateKeyframes(double duration, double delay, AnimationOptions options,
                            const Animations& animations, Completion completion) {
    auto block = makeBlock(duration, delay, options);
    block.keyframes = true;
    block.curve = AnimationCurve::linear();
    runBlock(std::move(block), animations, std::move(completion));
}

void View::addKeyframe(double relativeStart, double relativeDuration,
                       const Animations& animations) {
    auto& engine = AnimationEngine::shared();
    AnimationEngine::Block* outer = engine.currentBlock();
    if (!outer || !outer->keyframes) {
        // Outside a key-frame block the changes simply apply.
        if (animations) {
            animations();
        }
        return;
    }
    // The copy keeps the outer duration, delay, options and curve and shares its group, so changes
    // made in a step belong to the same completion as the whole animation.
    AnimationEngine::Block block = *outer;
    // Fractions are relative to the enclosing window, so steps can nest. In a window with start
    // 0.5 and length 0.5, a step of (0.5, 0.5) gets start 0.5 + 0.5 * 0.5 = 0.75 and length 0.25.
    block.frameStart = outer->frameStart + std::clamp(relativeStart, 0.0, 1.0) * outer->frameLength;
    block.frameLength = std::clamp(relativeDuration, 0.0, 1.0) * outer->frameLength;
    engine.pushBlock(std::move(block));
    if (animations) {
        animations();
    }
    engine.popBlock();
}

// Pushes a disabled block on top of whatever is open, so it also works inside an animate()
// closure; the enclosing block applies again after the pop.
void View::performWithoutAnimation(const Animations& animations) {
    auto& engine = AnimationEngine::shared();
    AnimationEngine::Block block;
    block.disabled = true;
    engine.pushBlock(std::move(block));
    if (animations) {
        animations();
    }
    engine.popBlock();
}

void View::setAnimationsEnabled(bool enabled) {
    AnimationEngine::shared().setEnabled(enabled);
}
bool View::areAnimationsEnabled() {
    return AnimationEngine::shared().isEnabled();
}

// Unlike animate(), this returns with the block still on the engine's stack, so each call needs a
// matching commitAnimations(). The group is made now so that setAnimationDidStop() has somewhere
// to put its completion.
void View::beginAnimations() {
    auto block = makeBlock(kDefaultBlockDuration, 0, AnimationOptions());
    auto group = std::make_shared<AnimationGroup>();
    group->pending = 1;
    block.group = group;
    AnimationEngine::shared().pushBlock(std::move(block));
}

void View::commitAnimations() {
    AnimationEngine::shared().popBlock();
}

// Like the setters below, this edits the innermost open block in place and does nothing when none
// is open.
void View::setAnimationDuration(double seconds) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->duration = std::max(0.0, seconds);
    }
}
void View::setAnimationDelay(double seconds) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->delay = std::max(0.0, seconds);
    }
}
// Replaces the block's curve only; the curve bits in its options stay as they were.
void View::setAnimationCurve(AnimationOptions::Bits curve) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->curve = AnimationCurve::fromOptions(AnimationOptions(curve));
    }
}
void View::setAnimationBeginsFromCurrentState(bool fromCurrent) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->options.bits = fromCurrent
                                  ? block->options.bits | AnimationOptions::BeginFromCurrentState
                                  : block->options.bits & ~AnimationOptions::BeginFromCurrentState;
    }
}
void View::setAnimationRepeatCount(double count) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->repeatCount = count;
    }
}
void View::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto* block = AnimationEngine::shared().currentBlock()) {
        block->options.bits = autoreverses ? block->options.bits | AnimationOptions::Autoreverse
                                           : block->options.bits & ~AnimationOptions::Autoreverse;
    }
}
// Replaces any completion the group already holds, including one passed to animate(). Ignored in a
// block without a group, such as the one performWithoutAnimation() opens.
void View::setAnimationDidStop(Completion completion) {
    if (auto* block = AnimationEngine::shared().currentBlock(); block && block->group) {
        block->group->completion = std::move(completion);
    }
}

void View::transition(View* view, double duration, AnimationOptions options,
                      const Animations& animations, Completion completion) {
    auto& engine = AnimationEngine::shared();
    // With nothing to animate the change still applies at once, and the completion goes through
    // callLater(), not directly from this call.
    if (!view || duration <= 0 || options.transition() == AnimationOptions::TransitionNone ||
        !engine.isEnabled()) {
        performWithoutAnimation(animations);
        if (completion) {
            engine.callLater(std::move(completion), true);
        }
        return;
    }
    // The old look stays on top as a picture while the view changes under it.
    auto overlay = Snapshot::view(*view);
    // The raw pointer is taken before release() gives the picture to its new superview, since the
    // code below still needs it.
    View* const cover = overlay.get();
    View* const host = view->superview();
    // Beside the view, the cover needs the frame in superview coordinates. A view without
    // superview takes the cover as its own child instead, so bounds coordinates apply, and the
    // high z position keeps it above the other subviews.
    if (host) {
        cover->setFrame(view->frame());
        host->insertSubviewAbove(overlay.release(), view);
    } else {
        cover->setFrame(view->bounds());
        cover->setZPosition(1e6);
        view->addSubview(overlay.release());
    }
    // Must follow the snapshot, or the picture would show the new look. The view takes its final
    // state here; only the drawn transition runs over time.
    performWithoutAnimation(animations);

    const auto kind = options.transition();
    const bool flipY = kind == AnimationOptions::TransitionFlipFromLeft ||
                       kind == AnimationOptions::TransitionFlipFromRight;
    const bool flipX = kind == AnimationOptions::TransitionFlipFromTop ||
                       kind == AnimationOptions::TransitionFlipFromBottom;
    // The cover belongs to its superview and may be deleted with it before the animation ends; the
    // completion is still called then.
    QPointer<View> guardCover(cover);
    auto finish = [guardCover, completion = std::move(completion)](bool finished) {
        if (guardCover) {
            // Nothing else claims the cover, so detaching it also leads to its deletion.
            guardCover->removeFromSuperview();
        }
        if (completion) {
            completion(finished);
        }
    };
    if (flipX || flipY) {
        // The sign picks the direction of the turn: left and top turn by a positive angle first,
        // right and bottom by a negative one.
        const qreal sign = (kind == AnimationOptions::TransitionFlipFromLeft ||
                            kind == AnimationOptions::TransitionFlipFromTop)
                               ? 1
                               : -1;
        const qreal ax = flipY ? 0 : 1;
        const qreal ay = flipY ? 1 : 0;
        const QMatrix4x4 depth = geometry::perspective(kFlipEyeDistance);
        const QMatrix4x4 base = view->transform3D();
        // The rightmost factor applies first: the view's own transform, then a quarter turn, then
        // perspective. The view is edge-on at both +90 and -90 degrees.
        const QMatrix4x4 half = depth * geometry::rotation(sign * M_PI_2, ax, ay, 0) * base;
        const QMatrix4x4 otherHalf = depth * geometry::rotation(-sign * M_PI_2, ax, ay, 0) * base;
        auto turn = LayerAnimation::keyframe(QStringLiteral("transform"));
        // Two values share key time 0.5, so the turn jumps from one edge-on position to the other,
        // where the jump can't be seen, and then returns to the starting transform without showing
        // a mirrored back.
        turn.values = {base, half, otherHalf, base};
        turn.keyTimes = {0, 0.5, 0.5, 1};
        turn.duration = duration;
        turn.timingFunction = AnimationCurve::fromOptions(options);
        view->addAnimation(turn, QStringLiteral("transition"));
        // Set only after the view has received its copy, so just the cover's animation reports the
        // end and the completion runs once.
        turn.didStop = std::move(finish);
        cover->addAnimation(turn, QStringLiteral("transition"));
        auto swap = LayerAnimation::keyframe(QStringLiteral("opacity"));
        swap.values = {1.0, 0.0};
        swap.keyTimes = {0, 0.5};
        // A step instead of a fade: the old picture stays at 1 up to key time 0.5 and is 0 from
        // there, which uncovers the new look.
        swap.discrete = true;
        swap.duration = duration;
        cover->addAnimation(swap, QStringLiteral("transitionSwap"));
        // Layer animations leave the model value alone; without this the old picture would
        // reappear if the swap ended before the cover is removed.
        cover->setAlpha(0);
        return;
    }
    animate(
        duration, 0, AnimationOptions(options.bits | AnimationOptions::AllowUserInteraction),
        [cover, kind] {
            cover->setAlpha(0);
            // A curl is drawn as a slide by the cover's own height along with the fade: a cover
            // 200 high with its centre at y = 100 moves to -100 for up and 300 for down. Other
            // kinds only fade.
            if (kind == AnimationOptions::TransitionCurlUp) {
                cover->setCenter(cover->center() - QPointF(0, cover->bounds().height()));
            } else if (kind == AnimationOptions::TransitionCurlDown) {
                cover->setCenter(cover->center() + QPointF(0, cover->bounds().height()));
            }
        },
        std::move(finish));
}

// Runs the transition on the common container, so the snapshot covers its whole look, siblings
// included. If either view is null, nothing changes and the completion is not called.
void View::transitionFromView(View* from, View* to, double duration, AnimationOptions options,
                              Completion completion) {
    if (!from || !to) {
        return;
    }
    View* const container = from->superview();
    const bool showHide = options.has(AnimationOptions::ShowHideTransitionViews);
    auto change = [from, to, container, showHide] {
        if (showHide) {
            from->setHidden(true);
            to->setHidden(false);
            return;
        }
        if (container) {
            // Must come before the removal, because `from` marks the place where `to` goes in.
            container->insertSubviewAbove(to, from);
        }
        // Once detached, `from` is deleted on a later event loop turn unless something claims it;
        // callers who want it back should use ShowHideTransitionViews or keep it claimed.
        from->removeFromSuperview();
    };
    // Without a superview there is nothing to draw the transition in, so the change applies
    // directly and the completion follows with true.
    if (!container) {
        change();
        if (completion) {
            AnimationEngine::shared().callLater(std::move(completion), true);
        }
        return;
    }
    transition(container, duration, options, change, std::move(completion));
}

} // namespace platform
