#pragma once
// Recolouring pictures: the picture's shape in a flat colour (template icons in the theme
// colour), or with its shading kept.

#include "platform/views/Image.h"
#include "platform/views/ImageBlend.h"

#include <QtGui/QColor>

class Tint {
public:
    // The canvas filled with the colour, the picture drawn over it in `mode`, and then, unless
    // that was destination-in already, once more in destination-in (the picture's own
    // transparency is kept).
    static platform::Image imageWithTintColorBlendMode(const platform::Image& image,
                                                       const QColor& color,
                                                       platform::BlendMode mode);
    // Destination-in: the shape in the flat colour.
    static platform::Image imageWithTintColor(const platform::Image& image, const QColor& color);
    // Overlay, then destination-in: the shading kept.
    static platform::Image imageWithGradientTintColor(const platform::Image& image,
                                                      const QColor& color);
};
