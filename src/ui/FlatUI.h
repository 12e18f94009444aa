#pragma once
// Pictures of one colour: squares, and a stretchable solid colour for button backgrounds and
// bars.

#include "platform/views/Image.h"

#include <QtGui/QColor>

class FlatUI {
public:
    // A `width` x `width` point square of the colour.
    static platform::Image imageWithColorWidth(const QColor& color, double width);
    // A 1-point square of the colour, resizable with zero caps.
    static platform::Image resizableImageWithColor(const QColor& color);
};
