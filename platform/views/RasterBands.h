#pragma once
// Drawing cut into bands of device rows short enough that the raster engine blends each band
// on the calling thread. The engine hands every batch of 96 pixel runs or more to worker
// threads and waits for them, so that a frame waits whenever other work (pictures decoding,
// say) holds the cores; blended on the calling thread, the same pixels come at once.

#include <QtCore/QPoint>
#include <QtCore/QRectF>

#include <functional>

class QImage;
class QPainter;

namespace platform {

class RasterBands {
public:
    // Rows of a band for drawing of a run or two a row: a rectangle filled translucent.
    static constexpr int kRows = 48;
    // Rows of a band of a picture laid on pixel for pixel: one run a row.
    static constexpr int kImageRows = 64;

    // Runs `draw` once for each band of `rows` device rows of `area` (the painter's
    // coordinates), with the painter clipped to the band; once as it stands where the painter
    // is transformed beyond a scale and a move, or the area's visible part fits in one band.
    static void draw(QPainter& painter, const QRectF& area, int rows,
                     const std::function<void()>& draw);
    // Fills `area` with `colour`, in bands where the fill blends (translucent colour or
    // painter).
    static void fill(QPainter& painter, const QRectF& area, const QColor& colour);
    // Lays `image` pixel for pixel with its top left at device pixel `at`, on a painter whose
    // world transform is none (the caller resets it), at the painter's opacity and clip. A
    // picture taller than a band goes in bands of its rows, each in one piece, as under a
    // rounded clip every row is a run of its own; smoothing is off, as a picture on whole pixels
    // samples nothing between them and the engine then keeps to its plain blend.
    static void drawImage(QPainter& painter, const QPoint& at, const QImage& image);
    // `picture`'s pixels at a pixel ratio of 1, without copying them: the result reads
    // `picture`'s memory, so it is used only while `picture` lives unchanged.
    static QImage atUnitRatio(const QImage& picture);
};

} // namespace platform
