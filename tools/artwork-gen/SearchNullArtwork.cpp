// The picture of a search that found nothing: a magnifying glass over an open, blank book, in
// the light greys of empty-state pages.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kPage(232, 232, 232);
const QColor kInk(186, 186, 186);
const QColor kLens(246, 246, 246);

void drawSearchNull(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    const qreal cx = w / 2;
    // The open book: two pages meeting at the spine, each with a few faint lines.
    QPen outline(kInk, 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(kPage);
    const qreal top = h * 0.22;
    const qreal bottom = h * 0.86;
    const qreal pageWidth = w * 0.2;
    for (const int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(cx, top + h * 0.04);
        page.quadTo(cx + side * pageWidth * 0.5, top - h * 0.04, cx + side * pageWidth, top);
        page.lineTo(cx + side * pageWidth, bottom - h * 0.04);
        page.quadTo(cx + side * pageWidth * 0.5, bottom - h * 0.1, cx, bottom);
        page.closeSubpath();
        p.drawPath(page);
    }
    p.drawLine(QPointF(cx, top + h * 0.04), QPointF(cx, bottom));
    QPen lines(kInk, 1.2, Qt::DashLine);
    p.setPen(lines);
    for (int i = 0; i < 4; ++i) {
        const qreal y = top + h * (0.14 + i * 0.12);
        p.drawLine(QPointF(cx - pageWidth * 0.8, y), QPointF(cx - pageWidth * 0.2, y));
    }
    // The glass over the right page, with its handle down to the right.
    const QPointF lens(cx + pageWidth * 0.55, h * 0.5);
    const qreal radius = h * 0.17;
    QPen rim(kInk, 4);
    rim.setCapStyle(Qt::RoundCap);
    p.setPen(rim);
    p.setBrush(kLens);
    p.drawEllipse(lens, radius, radius);
    const qreal reach = radius * 0.7071;
    QPen handle(kInk, 7);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(lens + QPointF(reach + 2, reach + 2), lens + QPointF(reach * 2.2, reach * 2.2));
    // Nothing found: a short dash inside the glass.
    QPen dash(kInk, 3);
    dash.setCapStyle(Qt::RoundCap);
    p.setPen(dash);
    p.drawLine(lens - QPointF(radius * 0.4, 0), lens + QPointF(radius * 0.4, 0));
}

const artwork::Registrar kSearchNull(QStringLiteral("Bookstore_Icon_Search_Null"), {248, 128},
                                     drawSearchNull);

} // namespace
