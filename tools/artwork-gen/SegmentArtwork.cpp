// The dot under the selected title of the centred segmented control, drawn black so that it
// can show as a template in the control's tint.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>

namespace {

void drawDot(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
}

const artwork::Registrar kBarDot(QStringLiteral("Icon_Bar_Dot_Black"), QSizeF(5, 5), drawDot);

} // namespace
