// The buttons of the search navigator laid over the page: previous match, back to the results
// and next match, each a dark disc with a white mark so that it reads on every page colour; the
// previous and next buttons also in a faded disabled form.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <functional>

namespace {

const QSizeF kButtonPoints(48, 48);
const QColor kDisc(0, 0, 0, 150);
const QColor kDiscDisabled(0, 0, 0, 60);
const QColor kMark(255, 255, 255);
const QColor kMarkDisabled(255, 255, 255, 140);

using Mark = std::function<void(QPainter&, const QRectF& disc)>;

artwork::DrawFn button(const Mark& mark, bool disabled) {
    return [mark, disabled](QPainter& painter, const QSizeF& points) {
        const QRectF disc(4, 4, points.width() - 8, points.height() - 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disabled ? kDiscDisabled : kDisc);
        painter.drawEllipse(disc);
        QPen pen(disabled ? kMarkDisabled : kMark, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        mark(painter, disc);
    };
}

// A chevron pointing left (`direction` -1) or right (+1).
Mark chevron(int direction) {
    return [direction](QPainter& painter, const QRectF& disc) {
        const QPointF c = disc.center();
        const double arm = disc.width() * 0.17;
        QPainterPath path;
        path.moveTo(c.x() - direction * arm * 0.5, c.y() - arm);
        path.lineTo(c.x() + direction * arm * 0.5, c.y());
        path.lineTo(c.x() - direction * arm * 0.5, c.y() + arm);
        painter.drawPath(path);
    };
}

// Three lines with their bullets: the list of results.
void resultsMark(QPainter& painter, const QRectF& disc) {
    const QPointF c = disc.center();
    const double half = disc.width() * 0.2;
    for (int row = -1; row <= 1; ++row) {
        const double y = c.y() + row * half * 0.8;
        painter.drawPoint(QPointF(c.x() - half, y));
        painter.drawLine(QPointF(c.x() - half * 0.45, y), QPointF(c.x() + half, y));
    }
}

const artwork::Registrar kPrevious("Reader_Btn_Search_LastOne", kButtonPoints,
                                   button(chevron(-1), false));
const artwork::Registrar kPreviousDisabled("Reader_Btn_Search_LastOne_Disable", kButtonPoints,
                                           button(chevron(-1), true));
const artwork::Registrar kResults("Reader_Btn_Search_Results", kButtonPoints,
                                  button(resultsMark, false));
const artwork::Registrar kNext("Reader_Btn_Search_NextOne", kButtonPoints,
                               button(chevron(1), false));
const artwork::Registrar kNextDisabled("Reader_Btn_Search_NextOne_Disable", kButtonPoints,
                                       button(chevron(1), true));

} // namespace
