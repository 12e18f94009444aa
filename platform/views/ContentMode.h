#pragma once
// How a view's contents (an image, a layer's picture) fit its bounds: the thirteen modes.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace platform {

// Numbered as the platform numbers them, so stored or computed values keep their meaning.
enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3, // drawn like ScaleToFill; the view redraws whenever its bounds change
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// The rectangle, in the coordinates of `bounds`, that contents of `contentSize` points take
// in `mode`. An empty content size fills the bounds.
QRectF contentRect(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds);

} // namespace platform
