/*
 * Recolours a picture by filling a canvas with the colour and blending the picture over it; both
 * short forms only choose the blend mode.
 */
#include "ui/Tint.h"

#include "ui/ImageCanvas.h"

platform::Image Tint::imageWithTintColorBlendMode(const platform::Image& image, const QColor& color,
                                                  platform::BlendMode mode) {
    if (image.isNull()) {
        return image;
    }
    ImageCanvas canvas(image.size());
    if (!canvas.isValid()) {
        return {};
    }
    const QRectF rect(QPointF(0, 0), image.size());
    QPainter& painter = canvas.painter();
    painter.fillRect(rect, color);
    platform::ImageBlend::drawImage(painter, image, rect, mode);
    // Destination-in multiplies what is on the canvas by the picture's alpha, cutting the fill to
    // its shape. Running it twice would thin soft edges: an alpha of 0.5 would end as 0.25.
    if (mode != platform::BlendMode::DestinationIn) {
        platform::ImageBlend::drawImage(painter, image, rect, platform::BlendMode::DestinationIn);
    }
    return canvas.image();
}

platform::Image Tint::imageWithTintColor(const platform::Image& image, const QColor& color) {
    return imageWithTintColorBlendMode(image, color, platform::BlendMode::DestinationIn);
}

platform::Image Tint::imageWithGradientTintColor(const platform::Image& image,
                                                 const QColor& color) {
    return imageWithTintColorBlendMode(image, color, platform::BlendMode::Overlay);
}
