#pragma once
// Sizes a stretch of text from outside: the typesetter asks it for the ascent, descent and
// width of the run instead of shaping its characters (used for embedded objects).

#include <functional>

namespace platform {

class RunDelegate {
public:
    using Metric = std::function<double()>;

    // The callbacks usually read an object the delegate does not own; whoever sets the
    // delegate keeps that object alive as long as the text that carries it.
    RunDelegate(Metric ascent, Metric descent, Metric width)
        : ascent_(std::move(ascent))
        , descent_(std::move(descent))
        , width_(std::move(width)) {}

    double ascent() const { return ascent_ ? ascent_() : 0; }
    double descent() const { return descent_ ? descent_() : 0; }
    double width() const { return width_ ? width_() : 0; }

private:
    Metric ascent_;
    Metric descent_;
    Metric width_;
};

} // namespace platform
