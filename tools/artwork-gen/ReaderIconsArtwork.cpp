// The icons the book pages put in the text: the footnote mark a footnote link shows, and the
// play mark of an audio play-control link. The layout engine loads them by file name, at their
// size in points.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kNoteColor(217, 65, 78);
const QColor kAudioColor(54, 126, 214);

// A round mark with a small "i"-like stroke: the footnote behind the link.
const artwork::Registrar
    kNoteIcon("icon_note.png", QSizeF(16, 16), [](QPainter& painter, const QSizeF& points) {
        const QRectF disc(1, 1, points.width() - 2, points.height() - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kNoteColor);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        const double unit = disc.width() / 14;
        painter.drawEllipse(QPointF(disc.center().x(), disc.top() + 4 * unit), 1.4 * unit,
                            1.4 * unit);
        painter.drawRoundedRect(
            QRectF(disc.center().x() - 1.2 * unit, disc.top() + 6.5 * unit, 2.4 * unit, 5 * unit),
            unit, unit);
    });

// A ring with a play triangle: the audio the control starts.
const artwork::Registrar
    kAudioIcon("icon_audiobooks.png", QSizeF(20, 20), [](QPainter& painter, const QSizeF& points) {
        const QRectF ring(1.5, 1.5, points.width() - 3, points.height() - 3);
        painter.setPen(QPen(kAudioColor, 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(ring);
        const QPointF c = ring.center();
        const double r = ring.width() * 0.22;
        QPainterPath triangle;
        triangle.moveTo(c.x() - 0.7 * r, c.y() - r);
        triangle.lineTo(c.x() + 1.1 * r, c.y());
        triangle.lineTo(c.x() - 0.7 * r, c.y() + r);
        triangle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.fillPath(triangle, kAudioColor);
    });

} // namespace
