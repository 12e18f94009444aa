/*
 * Makes single-colour pictures at the screen's scale.
 */
#include "ui/FlatUI.h"

#include "ui/ImageCanvas.h"

platform::Image FlatUI::imageWithColorWidth(const QColor& color, double width) {
    return platform::Image::filled(color, QSizeF(width, width), ImageCanvas::screenScale());
}

platform::Image FlatUI::resizableImageWithColor(const QColor& color) {
    // With zero caps no edge is kept back, so the whole square stretches.
    return imageWithColorWidth(color, 1).resizableImage(platform::EdgeInsets());
}
