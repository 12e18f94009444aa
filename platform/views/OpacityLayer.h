#pragma once
// Translucent text drawn the way the paint engine draws it fastest: at full opacity into a
// layer of device pixels, then onto the device at the painter's opacity in one copy. The paint
// engine draws translucent glyphs pixel run by pixel run, handing each batch of runs to worker
// threads it then waits for, which is ten times slower than the copy; the pixels of one layer
// of text laid on at an opacity are those of the text drawn at that opacity.

#include <QtCore/QRectF>

#include <functional>

class QFont;
class QPainter;

namespace platform {

class OpacityLayer {
public:
    // Runs `draw` on a painter like `painter` but at full opacity, drawing into a layer over
    // `area` (the painter's coordinates, as far as it is visible), then lays the layer on the
    // painter's device at the painter's opacity. `draw` draws on `painter` itself when the
    // painter is opaque or transformed beyond a scale and a move.
    static void draw(QPainter& painter, const QRectF& area,
                     const std::function<void(QPainter&)>& draw);
    // The same for text laid out in `textArea` in `font` drawn `fontScale` times its size:
    // glyphs reach a little past their lines' boxes (marks, overhangs), so the layer takes a
    // line's height around the text.
    static void drawText(QPainter& painter, const QRectF& textArea, const QFont& font,
                         qreal fontScale, const std::function<void(QPainter&)>& draw);
};

} // namespace platform
