#pragma once
// Text drawn once into a picture of device pixels and laid on the device again while nothing it
// shows changes: a frame then pays one copy per text instead of a pass over every glyph. The
// picture is drawn only where it lands exactly where the glyphs would: onto pixels, at full
// opacity, moved and scaled alike on both axes; glyphs keep their place within a device pixel,
// so the picture is made again when the text's origin falls elsewhere within one.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>

namespace platform {

class TextPicture {
public:
    // Lays the picture of `paint`'s drawing on `painter`, made anew when `ink` (what decides the
    // pixels besides the text itself: colours, offsets), `area` (where the drawing is, in the
    // painter's coordinates) or the painter's render hints changed; false, drawing nothing, where
    // the painter does not allow a picture: the caller then draws directly.
    bool draw(QPainter& painter, const QRectF& area, const QByteArray& ink,
              const std::function<void(QPainter&)>& paint);
    // Forgets the picture: the next draw makes it again.
    void clear();

private:
    QImage image_;
    qreal scale_ = 0;
    QPointF phase_; // of the painter's origin within a device pixel
    QPoint offset_; // of the picture from the device pixel holding the origin
    QRectF area_;
    QByteArray ink_;
    QPainter::RenderHints hints_;
};

} // namespace platform
