// The knob of the reading page's selection handles: a round drop in the handles' bar blue, a
// little lighter towards its top, with a thin darker rim so it stays visible on pale and on
// blue-tinted pages alike. The handle centres it on its bar, above or below it.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

namespace {

const QColor kBarBlue(40, 114, 238);
const QColor kHighlight(112, 164, 246);
const QColor kRim(24, 84, 190);

void drawKnob(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(QPointF(), s).adjusted(0.5, 0.5, -0.5, -0.5);
    QRadialGradient fill(QPointF(s.width() * 0.42, s.height() * 0.34), s.width() * 0.62);
    fill.setColorAt(0, kHighlight);
    fill.setColorAt(0.55, kBarBlue);
    fill.setColorAt(1, kBarBlue);
    p.setBrush(fill);
    p.setPen(QPen(kRim, 0.8));
    p.drawEllipse(disc);
}

const artwork::Registrar kKnob("TextSelection.bundle/icon_handle", {12, 12}, drawKnob);

} // namespace
