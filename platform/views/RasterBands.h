#pragma once
// Drawing cut into bands of device rows short enough that the raster engine blends each band
// on the calling thread. The engine hands every batch of 96 pixel runs or more to worker
// threads and waits for them, so that a frame waits whenever other work (pictures decoding,
// say) holds the cores; blended on the calling thread, the same pixels come at once.

#include <QtCore/QRectF>

#include <functional>

class QPainter;

namespace platform {

class RasterBands {
public:
    // Rows of a band for drawing of a run or two a row: a rectangle filled translucent.
    static constexpr int kRows = 48;

    // Runs `draw` once for each band of `rows` device rows of `area` (the painter's
    // coordinates), with the painter clipped to the band; once as it stands where the painter
    // is transformed beyond a scale and a move, or the area's visible part fits in one band.
    static void draw(QPainter& painter, const QRectF& area, int rows,
                     const std::function<void()>& draw);
    // Fills `area` with `colour`, in bands where the fill blends (translucent colour or
    // painter).
    static void fill(QPainter& painter, const QRectF& area, const QColor& colour);
};

} // namespace platform
