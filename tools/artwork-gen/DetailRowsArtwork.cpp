// Pictures of the book detail's wish button and of the Q&A title: the heart drawn as an
// outline (not wished) and filled (wished; a template the button tints in the theme colour),
// and the drop-down title's small arrow pointing down and up.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kHeartGrey(165, 165, 165);
const QColor kHeartFill(217, 65, 78);
const QColor kArrowGrey(102, 102, 102);

QPainterPath heart(const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    QPainterPath path;
    path.moveTo(w * 0.5, h * 0.86);
    path.cubicTo(w * 0.12, h * 0.6, w * 0.06, h * 0.4, w * 0.14, h * 0.26);
    path.cubicTo(w * 0.24, h * 0.1, w * 0.44, h * 0.12, w * 0.5, h * 0.3);
    path.cubicTo(w * 0.56, h * 0.12, w * 0.76, h * 0.1, w * 0.86, h * 0.26);
    path.cubicTo(w * 0.94, h * 0.4, w * 0.88, h * 0.6, w * 0.5, h * 0.86);
    path.closeSubpath();
    return path;
}

void drawHeartOutline(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kHeartGrey, s.width() * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(heart(s));
}

void drawHeartFilled(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kHeartFill);
    p.drawPath(heart(s));
}

void drawArrow(QPainter& p, const QSizeF& s, bool down) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowGrey);
    QPainterPath path;
    const double top = down ? s.height() * 0.3 : s.height() * 0.7;
    const double tip = down ? s.height() * 0.7 : s.height() * 0.3;
    path.moveTo(s.width() * 0.1, top);
    path.lineTo(s.width() * 0.9, top);
    path.lineTo(s.width() * 0.5, tip);
    path.closeSubpath();
    p.drawPath(path);
}

const artwork::Registrar kHeartUnwished("TweetCollectionBtn_UnHover", {24, 24}, drawHeartOutline);
const artwork::Registrar kHeartWished("TweetCollectionBtn_Hover", {24, 24}, drawHeartFilled);
const artwork::Registrar kArrowDown("icon_xialajiantou_down", {10, 10},
                                    [](QPainter& p, const QSizeF& s) { drawArrow(p, s, true); });
const artwork::Registrar kArrowUp("icon_xialajiantou_up", {10, 10},
                                  [](QPainter& p, const QSizeF& s) { drawArrow(p, s, false); });

} // namespace
