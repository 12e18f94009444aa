// The composer tool bar's pictures, as the note editor shows them: the @-user mention button,
// the 《book》 mention button and the round toggle that shares the text with the community.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kIconGrey(120, 120, 120);
const QColor kToggleGrey(191, 191, 191);

// An "@" drawn with strokes: a small ring inside a larger, open ring.
const artwork::Registrar
    kMentionUser("Btn_MentionUser", QSizeF(22, 22), [](QPainter& painter, const QSizeF& points) {
        const qreal unit = points.width() / 22;
        painter.setPen(QPen(kIconGrey, 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QPointF c(points.width() / 2, points.height() / 2);
        painter.drawEllipse(c, 3.6 * unit, 3.6 * unit);
        QPainterPath outer;
        outer.moveTo(c.x() + 3.6 * unit, c.y() - 3.6 * unit);
        outer.lineTo(c.x() + 3.6 * unit, c.y() + 1.6 * unit);
        outer.quadTo(c.x() + 3.8 * unit, c.y() + 4 * unit, c.x() + 6 * unit, c.y() + 3.6 * unit);
        outer.quadTo(c.x() + 8.6 * unit, c.y() + 2.6 * unit, c.x() + 8.6 * unit, c.y());
        outer.arcTo(QRectF(c.x() - 8.6 * unit, c.y() - 8.6 * unit, 17.2 * unit, 17.2 * unit), 0,
                    300);
        painter.drawPath(outer);
    });

// The book title marks 《》 side by side.
const artwork::Registrar
    kMentionBook("Btn_MentionBook", QSizeF(30, 22), [](QPainter& painter, const QSizeF& points) {
        const qreal unit = points.height() / 22;
        painter.setPen(QPen(kIconGrey, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const qreal midY = points.height() / 2;
        const qreal half = 7 * unit;
        const auto chevron = [&](qreal tipX, qreal openX) {
            QPainterPath path;
            path.moveTo(openX, midY - half);
            path.lineTo(tipX, midY);
            path.lineTo(openX, midY + half);
            painter.drawPath(path);
        };
        const qreal mid = points.width() / 2;
        chevron(mid - 9 * unit, mid - 4 * unit);
        chevron(mid - 5 * unit, mid - 0 * unit);
        chevron(mid + 9 * unit, mid + 4 * unit);
        chevron(mid + 5 * unit, mid + 0 * unit);
    });

// A ring with a check mark: grey when off; the app tints it in the theme colour when on.
const artwork::Registrar kShareToggle(
    "CircleFriends_ForwardBtn", QSizeF(18, 18), [](QPainter& painter, const QSizeF& points) {
        const qreal unit = points.width() / 18;
        painter.setPen(QPen(kToggleGrey, 1.4 * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(1, 1, points.width() - 2, points.height() - 2));
        QPainterPath check;
        check.moveTo(5 * unit, 9.2 * unit);
        check.lineTo(8 * unit, 12 * unit);
        check.lineTo(13 * unit, 6.4 * unit);
        painter.setPen(QPen(kToggleGrey, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    });

} // namespace
