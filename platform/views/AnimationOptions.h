#pragma once
// The options of a view animation: curve, repetition, interaction, begin-from-current-state and
// the transition style, as one set of flags numbered like the platform's.

#include <cstdint>

namespace platform {

struct AnimationOptions {
    using Bits = std::uint32_t;

    static constexpr Bits LayoutSubviews = 1u << 0;
    static constexpr Bits AllowUserInteraction = 1u << 1;
    static constexpr Bits BeginFromCurrentState = 1u << 2;
    static constexpr Bits Repeat = 1u << 3;
    static constexpr Bits Autoreverse = 1u << 4;
    static constexpr Bits OverrideInheritedDuration = 1u << 5;
    static constexpr Bits OverrideInheritedCurve = 1u << 6;
    static constexpr Bits AllowAnimatedContent = 1u << 7;
    static constexpr Bits ShowHideTransitionViews = 1u << 8;

    // The curve (two bits).
    static constexpr Bits CurveEaseInOut = 0u << 16;
    static constexpr Bits CurveEaseIn = 1u << 16;
    static constexpr Bits CurveEaseOut = 2u << 16;
    static constexpr Bits CurveLinear = 3u << 16;

    // The transition of transition() (three bits).
    static constexpr Bits TransitionNone = 0u << 20;
    static constexpr Bits TransitionFlipFromLeft = 1u << 20;
    static constexpr Bits TransitionFlipFromRight = 2u << 20;
    static constexpr Bits TransitionCurlUp = 3u << 20;
    static constexpr Bits TransitionCurlDown = 4u << 20;
    static constexpr Bits TransitionCrossDissolve = 5u << 20;
    static constexpr Bits TransitionFlipFromTop = 6u << 20;
    static constexpr Bits TransitionFlipFromBottom = 7u << 20;

    // Key-frame animations: how the key frames are joined (three bits).
    static constexpr Bits CalculationModeLinear = 0u << 10;
    static constexpr Bits CalculationModeDiscrete = 1u << 10;
    static constexpr Bits CalculationModePaced = 2u << 10;
    static constexpr Bits CalculationModeCubic = 3u << 10;
    static constexpr Bits CalculationModeCubicPaced = 4u << 10;

    Bits bits = 0;

    constexpr AnimationOptions() = default;
    constexpr AnimationOptions(Bits b)
        : bits(b) {} // NOLINT: flags combine with |

    constexpr bool has(Bits flag) const { return (bits & flag) == flag; }
    constexpr Bits curve() const { return bits & (3u << 16); }
    constexpr Bits transition() const { return bits & (7u << 20); }
    constexpr Bits calculationMode() const { return bits & (7u << 10); }
    friend constexpr bool operator==(AnimationOptions, AnimationOptions) = default;
};

} // namespace platform
