/*
 * Paints a row's background either as a plain filled rectangle with lines or as a slice of a
 * rounded card. Setters that go through change() request a redraw only when the value differs.
 * draw() reads the fields, picks one of the two looks and then hands the painter to the row's
 * drawOther(), all between one save and restore, so its pen and clips do not reach later drawing.
 */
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
    // On an empty path arcTo() would first draw a line from (0, 0), so the path is moved to the
    // arc's start instead.
    if (path.elementCount() == 0) {
        path.arcMoveTo(box, -from * degrees);
    }
    // Qt counts arc angles in degrees and counter-clockwise, hence the minus signs: pi to 3 pi / 2
    // becomes start -180 and sweep -90, from the left point of the circle up to its top.
    path.arcTo(box, -from * degrees, -(to - from) * degrees);
}

} // namespace

CustomSeperatorBgView::CustomSeperatorBgView(const QRectF& frame)
    : View(frame)
    , seperatorColor_(ListCellStyle::lineGrey()) {
    // The card look leaves the side margins unpainted, so what lies behind must show through.
    setOpaque(false);
    // Lines and corners depend on the view's size, so a resize has to draw them anew rather than
    // stretch the old picture.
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
    // A platform background would also fill the margins beside the card.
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
    // The card needs the separator flag as well as the style; with either one off, or off a
    // tablet, the row is drawn plain.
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
    // The QPointer reads as null once the row is destroyed.
    if (cell_) {
        cell_->drawOther(rect, painter);
    }
    painter.restore();
}

// Traces the slice clockwise from its top-left, then clips to it, fills it and strokes it. Only
// the first and last rows get round corners; other ends run one point past the view, so their edge
// lines are cut off and neighbouring slices join without a seam.
void CustomSeperatorBgView::drawGrouped(QPainter& painter, const QRectF& rect, const QColor& fill,
                                        const QColor& line) {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal r = kCardCornerRadius;
    const qreal x0 = rect.x() + kCardInset;
    const qreal x1 = rect.right() - kCardInset;
    const qreal leftCentre = kCardInset + r;
    const qreal rightCentre = w - kCardInset - r;
    const bool first = (cellPosition_ & First) != 0;
    const bool last = (cellPosition_ & Last) != 0;

    QPainterPath outline;
    qreal top = 0;
    qreal height = 0;
    if (first) {
        addArc(outline, leftCentre, r, r, kPi, 3 * kPi / 2);
        outline.lineTo(rightCentre, 0);
        addArc(outline, rightCentre, r, r, 3 * kPi / 2, 2 * kPi);
        top = r;
        height = h - r;
    } else {
        outline.moveTo(x0, -1);
        outline.lineTo(x1, -1);
        top = -1;
        height = h + 1;
    }
    // `top + height` is where the straight sides end. With h = 44 and r = 6, a middle row runs
    // from -1 to 45, a first row from 6 to 45, a last row from -1 to 38 and an only row from 6 to
    // 38.
    height += last ? -r : 1;
    outline.lineTo(x1, top + height);
    if (last) {
        addArc(outline, rightCentre, h - r, r, 0, kPi / 2);
        outline.lineTo(leftCentre, h);
        addArc(outline, leftCentre, h - r, r, kPi / 2, kPi);
    } else {
        outline.lineTo(x0, top + height);
    }
    outline.lineTo(x0, top);
    outline.closeSubpath();

    painter.setClipPath(outline, Qt::IntersectClip);
    painter.fillPath(outline, fill);
    painter.drawPath(outline);
    // The last row needs no separator, as the card's own outline closes it at the bottom.
    if (!last && shouldDrawSeperatorLine_) {
        painter.drawLine(QPointF(x0 + separatorLineInset_, h),
                         QPointF(x1 - separatorLineTailInset_, h));
    }
}
