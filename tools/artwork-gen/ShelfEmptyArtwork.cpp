// The picture of the empty shelf: a bare shelf board with a lone book leaning on its end, in
// the light greys of empty-state pages.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kBoard(214, 214, 214);
const QColor kBoardEdge(196, 196, 196);
const QColor kBook(226, 226, 226);
const QColor kInk(186, 186, 186);

void drawEmptyShelf(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    const qreal boardTop = h * 0.78;
    // The board and its front edge.
    p.setPen(Qt::NoPen);
    p.setBrush(kBoard);
    p.drawRoundedRect(QRectF(w * 0.12, boardTop, w * 0.76, h * 0.06), 2, 2);
    p.setBrush(kBoardEdge);
    p.drawRect(QRectF(w * 0.12, boardTop + h * 0.06, w * 0.76, h * 0.025));
    // The two brackets under the board.
    p.drawRect(QRectF(w * 0.2, boardTop + h * 0.085, w * 0.02, h * 0.09));
    p.drawRect(QRectF(w * 0.78, boardTop + h * 0.085, w * 0.02, h * 0.09));
    // One book leaning against the right end, and the outline of where others would stand.
    p.save();
    p.translate(w * 0.74, boardTop);
    p.rotate(-14);
    QPen outline(kInk, 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(kBook);
    p.drawRoundedRect(QRectF(-w * 0.07, -h * 0.5, w * 0.07, h * 0.5), 2, 2);
    p.drawLine(QPointF(-w * 0.055, -h * 0.4), QPointF(-w * 0.015, -h * 0.4));
    p.restore();
    QPen dashed(kInk, 1.2, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.drawRoundedRect(QRectF(w * (0.3 + i * 0.1), boardTop - h * 0.46, w * 0.07, h * 0.46), 2,
                          2);
    }
}

const artwork::Registrar kEmptyShelf(QStringLiteral("Icon_Empty"), {248, 128}, drawEmptyShelf);

} // namespace
