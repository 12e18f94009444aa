// The shadow strip beside the left edge of a page being dragged back: black fading out to the
// left, so the page seems to lie above the picture under it.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace {

void drawLeftShadow(QPainter& p, const QSizeF& size) {
    QLinearGradient gradient(QPointF(size.width(), 0), QPointF(0, 0));
    gradient.setColorAt(0, QColor(0, 0, 0, 200));
    gradient.setColorAt(0.4, QColor(0, 0, 0, 90));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

const artwork::Registrar kLeftShadow("left-shadow", QSizeF(10, 40), drawLeftShadow);

} // namespace
