#include "ui/HorizontalSeperatorLine.h"

#include "ui/ListCellStyle.h"

#include <QtGui/QPainter>

namespace {

// One 1-point line from `from` to `to` over the background the view has drawn; the half of
// the line outside the view is not drawn.
void drawLineOver(platform::View& view, QPainter& painter, const QColor& color, const QPointF& from,
                  const QPointF& to) {
    painter.save();
    painter.setClipRect(view.bounds(), Qt::IntersectClip);
    painter.setPen(QPen(color, 1));
    painter.drawLine(from, to);
    painter.restore();
}

} // namespace

HorizontalSeperatorLine::HorizontalSeperatorLine(const QRectF& frame)
    : View(frame)
    , seperatorColor_(ListCellStyle::lineGrey()) {
    setBackgroundColor(Qt::transparent);
}

void HorizontalSeperatorLine::draw(QPainter& painter, const QRectF& rect) {
    const qreal y = linePositionIsTop_ ? 0 : rect.height();
    drawLineOver(*this, painter, seperatorColor_, QPointF(0, y), QPointF(rect.width(), y));
}

VerticalSeperatorView::VerticalSeperatorView(const QRectF& frame)
    : View(frame)
    , separatorColor_(ListCellStyle::lineGrey()) {
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
}

void VerticalSeperatorView::draw(QPainter& painter, const QRectF& rect) {
    drawLineOver(*this, painter, separatorColor_, QPointF(rect.width(), 0),
                 QPointF(rect.width(), rect.height()));
}
