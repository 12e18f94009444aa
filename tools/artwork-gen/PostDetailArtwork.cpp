// The pictures of a post's detail page: the favourite star of the bottom bar, off (a grey
// outline) and on (filled red), the bar's delete can, and the picture over "这条动态还没有动静呦"
// when a post has no comments (a speech bubble with three dots).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Four pictures are painted here, each handed with its name and size to a Registrar built during
// static initialisation. The draw functions keep no state and set their own pen and brush before
// painting. Shapes follow the given size, while stroke widths are fixed. Both star states trace
// the same path, so they line up when one replaces the other.
const QColor kPostDetailGrey(165, 165, 165);
const QColor kPostDetailRed(217, 65, 78);
const QColor kPostDetailPale(220, 220, 220);
constexpr QSizeF kPostDetailIcon(22, 22);

QPainterPath starPath(const QSizeF& s) {
    QPainterPath star;
    // The star reaches 9.9 up but only about 8 down in a 22 by 22 picture, so its centre sits a
    // little low, at 11.66. The path then spans about 1.8 to 19.7.
    const QPointF centre(s.width() / 2, s.height() * 0.53);
    const qreal outer = s.width() * 0.45;
    const qreal inner = outer * 0.45;
    for (int k = 0; k < 10; ++k) {
        // Even steps are tips and odd ones notches. With y growing downward, -90 degrees puts step
        // 0 straight up.
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * k);
        const qreal radius = k % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (k == 0) {
            star.moveTo(point);
        } else {
            star.lineTo(point);
        }
    }
    star.closeSubpath();
    return star;
}

void drawStarOff(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kPostDetailGrey, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(starPath(s));
}

void drawStarOn(QPainter& p, const QSizeF& s) {
    // The red stroke has the off star's width, which keeps both silhouettes the same size.
    p.setPen(QPen(kPostDetailRed, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kPostDetailRed);
    p.drawPath(starPath(s));
}

void drawDeleteCan(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    p.setPen(QPen(kPostDetailRed, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0.18 * w, 0.26 * h), QPointF(0.82 * w, 0.26 * h));
    p.drawLine(QPointF(0.4 * w, 0.14 * h), QPointF(0.6 * w, 0.14 * h));
    // Left open at the top, where the lid line already closes the shape.
    QPainterPath can;
    can.moveTo(0.26 * w, 0.3 * h);
    can.lineTo(0.3 * w, 0.88 * h);
    can.lineTo(0.7 * w, 0.88 * h);
    can.lineTo(0.74 * w, 0.3 * h);
    p.drawPath(can);
    p.drawLine(QPointF(0.43 * w, 0.42 * h), QPointF(0.43 * w, 0.76 * h));
    p.drawLine(QPointF(0.57 * w, 0.42 * h), QPointF(0.57 * w, 0.76 * h));
}

void drawNoComments(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    const QRectF bubble(0.34 * w, 0.12 * h, 0.32 * w, 0.56 * h);
    QPainterPath shape;
    shape.addRoundedRect(bubble, 0.08 * w, 0.08 * w);
    QPainterPath tail;
    // The tail starts 1 inside the bubble; the overlap lets united() merge both into one outline.
    tail.moveTo(bubble.left() + 0.06 * w, bubble.bottom() - 1);
    tail.lineTo(bubble.left() + 0.04 * w, bubble.bottom() + 0.16 * h);
    tail.lineTo(bubble.left() + 0.13 * w, bubble.bottom() - 1);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kPostDetailPale);
    p.drawPath(shape.united(tail));
    p.setBrush(Qt::white);
    // At a width of 248 the radius is 7.44 and the centres stand 17.86 apart, leaving gaps of
    // about 3.
    const qreal dot = 0.03 * w;
    for (int k = -1; k <= 1; ++k) {
        p.drawEllipse(QPointF(bubble.center().x() + k * 2.4 * dot, bubble.center().y()), dot, dot);
    }
}

const artwork::Registrar kFavOff(QStringLiteral("Btn_Toolbar_UnFav"), kPostDetailIcon, drawStarOff);
const artwork::Registrar kFavOn(QStringLiteral("Btn_Toolbar_Fav"), kPostDetailIcon, drawStarOn);
const artwork::Registrar kDeleteIcon(QStringLiteral("Btn_Toolbar_Delete_New"), kPostDetailIcon,
                                     drawDeleteCan);
const artwork::Registrar kNoComments(QStringLiteral("No_Comments_For_This_ Moment"), {248, 128},
                                     drawNoComments);

} // namespace
