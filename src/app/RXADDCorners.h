#pragma once
// Rounds some corners of a view (radius 4) through a shape mask, once per bounds.

namespace platform {
class View;
}

class RXADDCorners {
public:
    static constexpr double kCornerRadius = 4;

    // `corners`: View::RectCorner bits.
    static void addMaskTo(platform::View& view, unsigned corners);
};
