// Pictures of the list rows and the empty-state and error views: the row arrow, the search
// rows' clock, clear and magnifier icons, the list check mark, the wide bordered button of the
// empty-state view (drawn as a template), and the network-failure illustration.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kArrowGrey(199, 199, 204);
const QColor kIconGrey(165, 165, 165);
const QColor kDarkGrey(51, 51, 51);
const QColor kRed(217, 65, 78);

QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A chevron pointing right, centred in the picture.
void drawArrowRight(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(kArrowGrey, 1.6));
    p.drawPolyline(
        QPolygonF({QPointF(s.width() * 0.25, 1.5), QPointF(s.width() - 1.8, s.height() / 2),
                   QPointF(s.width() * 0.25, s.height() - 1.5)}));
}

// A clock face with its hands at ten past ten.
void drawClock(QPainter& p, const QSizeF& s) {
    const QRectF face(0.75, 0.75, s.width() - 1.5, s.height() - 1.5);
    p.setPen(roundPen(kIconGrey, 1.2));
    p.drawEllipse(face);
    const QPointF c = face.center();
    p.drawLine(c, QPointF(c.x(), face.top() + face.height() * 0.22));
    p.drawLine(c, QPointF(c.x() + face.width() * 0.24, c.y() + face.height() * 0.1));
}

// A cross in a filled grey circle.
void drawClear(QPainter& p, const QSizeF& s) {
    const QRectF disc(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(disc);
    p.setPen(roundPen(Qt::white, 1.4));
    const qreal k = disc.width() * 0.28;
    const QPointF c = disc.center();
    p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
    p.drawLine(c + QPointF(-k, k), c + QPointF(k, -k));
}

// A magnifier: a ring and a short handle to the bottom right (tinted by the rows that show it).
void drawSearch(QPainter& p, const QSizeF& s) {
    const qreal d = s.width() * 0.62;
    p.setPen(roundPen(kDarkGrey, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.2, 1.2, d, d));
    const QPointF from(1.2 + d * 0.85, 1.2 + d * 0.85);
    p.drawLine(from, QPointF(s.width() - 1.5, s.height() - 1.5));
}

void drawCheckmark(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(kRed, 2));
    p.drawPolyline(
        QPolygonF({QPointF(1.5, s.height() * 0.52), QPointF(s.width() * 0.38, s.height() - 1.8),
                   QPointF(s.width() - 1.5, 1.8)}));
}

// A wide button's outline with rounded corners; drawn as a template in the button's tint.
void drawWideButtonBorder(QPainter& p, const QSizeF& s) {
    const QRectF box(0.5, 0.5, s.width() - 1, s.height() - 1);
    p.setPen(QPen(kRed, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 4, 4);
}

// A grey cloud with a broken link below it: the page could not be loaded.
void drawNetworkFailure(QPainter& p, const QSizeF& s) {
    const qreal cx = s.width() / 2;
    const QRectF parts[] = {QRectF(cx - 52, 34, 50, 40), QRectF(cx - 24, 18, 58, 54),
                            QRectF(cx + 14, 38, 42, 36)};
    QPainterPath cloud;
    cloud.addRoundedRect(QRectF(cx - 52, 52, 108, 22), 11, 11);
    for (const QRectF& part : parts) {
        QPainterPath round;
        round.addEllipse(part);
        cloud = cloud.united(round);
    }
    QLinearGradient shade(QPointF(0, 18), QPointF(0, 74));
    shade.setColorAt(0, QColor(226, 226, 226));
    shade.setColorAt(1, QColor(205, 205, 205));
    p.setPen(QPen(QColor(190, 190, 190), 1));
    p.setBrush(shade);
    p.drawPath(cloud);
    // The cross in the cloud.
    p.setPen(roundPen(Qt::white, 3));
    p.drawLine(QPointF(cx - 9, 38), QPointF(cx + 9, 56));
    p.drawLine(QPointF(cx - 9, 56), QPointF(cx + 9, 38));
    // Two link ends that no longer meet.
    p.setPen(roundPen(kIconGrey, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(cx - 46, 92, 30, 14), 7, 7);
    p.drawRoundedRect(QRectF(cx + 16, 92, 30, 14), 7, 7);
    p.setPen(roundPen(kIconGrey, 2));
    p.drawLine(QPointF(cx - 8, 94), QPointF(cx - 4, 99));
    p.drawLine(QPointF(cx + 8, 94), QPointF(cx + 4, 99));
    p.drawLine(QPointF(cx, 90), QPointF(cx, 96));
}

using artwork::Registrar;

const Registrar arrowRight(QStringLiteral("Icon_Arrow_Right"), {8, 13}, drawArrowRight);
const Registrar clock(QStringLiteral("Icon_Time"), {14, 14}, drawClock);
const Registrar clear(QStringLiteral("Icon_Clear"), {16, 16}, drawClear);
const Registrar search(QStringLiteral("Reader_Btn_Search"), {16, 16}, drawSearch);
const Registrar checkmark(QStringLiteral("Reader_Icon_List_Checkmark"), {16, 12}, drawCheckmark);
const Registrar wideButton(QStringLiteral("Border_Btn_Red_S44"), {30, 44}, drawWideButtonBorder);
const Registrar networkFailure(QStringLiteral("Network_Failure"), {248, 128}, drawNetworkFailure);

} // namespace
