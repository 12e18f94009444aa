#include "ui/CustomSeperatorBgView.h"

#include "ui/CustomSeperatorLineCell.h"
#include "ui/ListCellStyle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <numbers>

namespace {

constexpr qreal kLineWidth = 1;
constexpr double kPi = std::numbers::pi;

// An arc around (cx, cy) from angle `from` to `to`, clockwise on screen (angles grow towards
// the bottom, as the y axis points down), joined to the path by a line.
void addArc(QPainterPath& path, qreal cx, qreal cy, qreal radius, double from, double to) {
    const QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    const double degrees = 180 / kPi;
    if (path.elementCount() == 0) {
        path.arcMoveTo(box, -from * degrees);
    }
    path.arcTo(box, -from * degrees, -(to - from) * degrees);
}

} // namespace

CustomSeperatorBgView::CustomSeperatorBgView(const QRectF& frame)
    : View(frame)
    , seperatorColor_(ListCellStyle::lineGrey()) {
    setOpaque(false);
    setContentMode(platform::ContentMode::Redraw);
}

template <class T>
void CustomSeperatorBgView::change(T& field, const T& value) {
    if (field == value) {
        return;
    }
    field = value;
    setNeedsDisplay();
}

void CustomSeperatorBgView::setBackgroundColor(const QColor& color) {
    View::setBackgroundColor(QColor());
    change(bgColor_, color);
}

void CustomSeperatorBgView::setStyle(bool style) {
    change(style_, style);
}

void CustomSeperatorBgView::setDrawHeadLine(bool draw) {
    change(drawHeadLine_, draw);
}

void CustomSeperatorBgView::setShouldDrawSeperatorLine(bool draw) {
    change(shouldDrawSeperatorLine_, draw);
}

void CustomSeperatorBgView::setCellPosition(int position) {
    change(cellPosition_, position);
}

void CustomSeperatorBgView::setSeparatorLineInset(qreal inset) {
    change(separatorLineInset_, inset);
}

void CustomSeperatorBgView::setSeparatorLineTailInset(qreal inset) {
    change(separatorLineTailInset_, inset);
}

void CustomSeperatorBgView::setSeperatorColor(const QColor& color) {
    change(seperatorColor_, color);
}

CustomSeperatorLineCell* CustomSeperatorBgView::cell() const {
    return cell_;
}

void CustomSeperatorBgView::setCell(CustomSeperatorLineCell* cell) {
    cell_ = cell;
}

void CustomSeperatorBgView::draw(QPainter& painter, const QRectF& rect) {
    const QColor line = seperatorColor_.isValid() ? seperatorColor_ : ListCellStyle::lineGrey();
    const QColor fill = bgColor_.isValid() ? bgColor_ : ListCellStyle::rowGrey();
    painter.save();
    // The lines lie on the edges; what falls outside the view is not drawn.
    painter.setClipRect(bounds(), Qt::IntersectClip);
    painter.setPen(QPen(line, kLineWidth));
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    if (shouldDrawSeperatorLine_ && style_ && ListCellStyle::isPad()) {
        drawGrouped(painter, rect, fill, line);
    } else {
        painter.fillRect(rect, fill);
        if (shouldDrawSeperatorLine_ && !ignorePlainLines_) {
            painter.drawLine(QPointF(separatorLineInset_, h),
                             QPointF(w - separatorLineTailInset_, h));
        }
        if (drawHeadLine_) {
            painter.drawLine(QPointF(0, 0), QPointF(w, 0));
        }
    }
    if (cell_) {
        cell_->drawOther(rect, painter);
    }
    painter.restore();
}

// The card's outline, `shrink` points inside the drawn one (the same corners with a smaller
// radius); the straight top of a first row's slice and the bottom of a last row's slice are
// the only edges inside the view.
QPainterPath CustomSeperatorBgView::cardOutline(const QRectF& rect, qreal shrink) const {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal r = kCardCornerRadius - shrink;
    const qreal x0 = rect.x() + kCardInset + shrink;
    const qreal x1 = rect.right() - kCardInset - shrink;
    const qreal leftCentre = kCardInset + kCardCornerRadius;
    const qreal rightCentre = w - kCardInset - kCardCornerRadius;
    const qreal topCentre = kCardCornerRadius;
    const qreal bottomCentre = h - kCardCornerRadius;
    const bool first = (cellPosition_ & First) != 0;
    const bool last = (cellPosition_ & Last) != 0;

    QPainterPath outline;
    qreal top = 0;
    qreal height = 0;
    if (first) {
        addArc(outline, leftCentre, topCentre, r, kPi, 3 * kPi / 2);
        outline.lineTo(rightCentre, topCentre - r);
        addArc(outline, rightCentre, topCentre, r, 3 * kPi / 2, 2 * kPi);
        top = topCentre;
        height = h - topCentre;
    } else {
        outline.moveTo(x0, -1);
        outline.lineTo(x1, -1);
        top = -1;
        height = h + 1;
    }
    height += last ? -kCardCornerRadius : 1;
    outline.lineTo(x1, top + height);
    if (last) {
        addArc(outline, rightCentre, bottomCentre, r, 0, kPi / 2);
        outline.lineTo(leftCentre, bottomCentre + r);
        addArc(outline, leftCentre, bottomCentre, r, kPi / 2, kPi);
    } else {
        outline.lineTo(x0, top + height);
    }
    outline.lineTo(x0, top);
    outline.closeSubpath();
    return outline;
}

void CustomSeperatorBgView::drawGrouped(QPainter& painter, const QRectF& rect, const QColor& fill,
                                        const QColor& line) {
    // The outline stroked with 1 point and clipped to itself shows as a band of half a point
    // inside it: the outline filled in the line colour and, half a point inside, in the fill.
    const QPainterPath outline = cardOutline(rect, 0);
    painter.fillPath(outline, line);
    painter.fillPath(cardOutline(rect, kLineWidth / 2), fill);
    // The separator and a subclass's drawing stay inside the card.
    painter.setClipPath(outline, Qt::IntersectClip);
    if (!(cellPosition_ & Last) && shouldDrawSeperatorLine_) {
        const qreal h = bounds().height();
        painter.drawLine(QPointF(rect.x() + kCardInset + separatorLineInset_, h),
                         QPointF(rect.right() - kCardInset - separatorLineTailInset_, h));
    }
}
