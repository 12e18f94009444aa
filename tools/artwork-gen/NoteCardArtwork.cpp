// The pictures of the note card: the like heart (an outline when not liked, filled when liked),
// the comment bubble, the own-note actions (a padlock for a private note, a globe for a public
// one, a bin and a pencil) and the paging arrows. Lines are drawn in the card's dark grey so
// they read on the light popover; the liked heart and the public globe take the accent red.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kInk(102, 102, 102);
const QColor kAccent(226, 74, 74);
constexpr QSizeF kIconSize(22, 22);
constexpr double kStroke = 1.5;

QPen pen(const QColor& color) {
    QPen line(color, kStroke);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    return line;
}

// Two lobes meeting in a point below: the heart of a like.
QPainterPath heart(const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    QPainterPath path;
    path.moveTo(w / 2, h * 0.85);
    path.cubicTo(w * 0.1, h * 0.58, w * 0.05, h * 0.3, w * 0.27, h * 0.2);
    path.cubicTo(w * 0.4, h * 0.14, w * 0.48, h * 0.22, w / 2, h * 0.32);
    path.cubicTo(w * 0.52, h * 0.22, w * 0.6, h * 0.14, w * 0.73, h * 0.2);
    path.cubicTo(w * 0.95, h * 0.3, w * 0.9, h * 0.58, w / 2, h * 0.85);
    path.closeSubpath();
    return path;
}

void drawUnliked(QPainter& p, const QSizeF& s) {
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPath(heart(s));
}

void drawLiked(QPainter& p, const QSizeF& s) {
    p.setPen(pen(kAccent));
    p.setBrush(kAccent);
    p.drawPath(heart(s));
}

// A rounded speech bubble with its tail at the lower left.
void drawComment(QPainter& p, const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(w * 0.14, h * 0.2, w * 0.72, h * 0.5), 3, 3);
    QPainterPath tail;
    tail.moveTo(w * 0.3, h * 0.66);
    tail.lineTo(w * 0.26, h * 0.84);
    tail.lineTo(w * 0.46, h * 0.68);
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (const double x : {0.36, 0.5, 0.64}) {
        p.drawEllipse(QPointF(w * x, h * 0.45), 1.1, 1.1);
    }
}

// A padlock, closed: the note only the reader sees.
void drawPrivate(QPainter& p, const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w * 0.24, h * 0.44, w * 0.52, h * 0.42), 2, 2);
    QPainterPath shackle;
    shackle.moveTo(w * 0.34, h * 0.44);
    shackle.lineTo(w * 0.34, h * 0.32);
    shackle.arcTo(QRectF(w * 0.34, h * 0.14, w * 0.32, h * 0.34), 180, -180);
    shackle.lineTo(w * 0.66, h * 0.44);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(w / 2, h * 0.63), 1.3, 1.3);
}

// A globe: the note every reader may see.
void drawPublic(QPainter& p, const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    const QRectF ball(w * 0.16, h * 0.16, w * 0.68, h * 0.68);
    p.setPen(pen(kAccent));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ball);
    p.drawEllipse(QRectF(w * 0.36, ball.top(), w * 0.28, ball.height()));
    p.drawLine(QPointF(ball.left(), h / 2), QPointF(ball.right(), h / 2));
    p.drawLine(QPointF(w * 0.22, h * 0.34), QPointF(w * 0.78, h * 0.34));
    p.drawLine(QPointF(w * 0.22, h * 0.66), QPointF(w * 0.78, h * 0.66));
}

// A bin with a lid and two grooves.
void drawDelete(QPainter& p, const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(w * 0.2, h * 0.28), QPointF(w * 0.8, h * 0.28));
    p.drawLine(QPointF(w * 0.4, h * 0.28), QPointF(w * 0.42, h * 0.18));
    p.drawLine(QPointF(w * 0.42, h * 0.18), QPointF(w * 0.58, h * 0.18));
    p.drawLine(QPointF(w * 0.58, h * 0.18), QPointF(w * 0.6, h * 0.28));
    QPainterPath body;
    body.moveTo(w * 0.27, h * 0.28);
    body.lineTo(w * 0.31, h * 0.84);
    body.lineTo(w * 0.69, h * 0.84);
    body.lineTo(w * 0.73, h * 0.28);
    p.drawPath(body);
    p.drawLine(QPointF(w * 0.44, h * 0.4), QPointF(w * 0.44, h * 0.72));
    p.drawLine(QPointF(w * 0.56, h * 0.4), QPointF(w * 0.56, h * 0.72));
}

// A pencil lying from the lower left to the upper right, and the line it writes.
void drawEdit(QPainter& p, const QSizeF& s) {
    const double w = s.width();
    const double h = s.height();
    QPainterPath pencil;
    pencil.moveTo(w * 0.22, h * 0.78);
    pencil.lineTo(w * 0.26, h * 0.62);
    pencil.lineTo(w * 0.64, h * 0.24);
    pencil.lineTo(w * 0.76, h * 0.36);
    pencil.lineTo(w * 0.38, h * 0.74);
    pencil.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pencil);
    p.drawLine(QPointF(w * 0.57, h * 0.31), QPointF(w * 0.69, h * 0.43));
    p.drawLine(QPointF(w * 0.5, h * 0.84), QPointF(w * 0.8, h * 0.84));
}

// A chevron pointing left (`towardsStart`) or right.
void drawChevron(QPainter& p, const QSizeF& s, bool towardsStart) {
    const double w = s.width();
    const double h = s.height();
    const double tip = towardsStart ? w * 0.38 : w * 0.62;
    const double tail = towardsStart ? w * 0.6 : w * 0.4;
    p.setPen(pen(kInk));
    p.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    chevron.moveTo(tail, h * 0.26);
    chevron.lineTo(tip, h / 2);
    chevron.lineTo(tail, h * 0.74);
    p.drawPath(chevron);
}

const artwork::Registrar kUnlikedIcon(QStringLiteral("Btn_Toolbar_UnLike"), kIconSize, drawUnliked);
const artwork::Registrar kLikedIcon(QStringLiteral("Btn_Toolbar_Like"), kIconSize, drawLiked);
const artwork::Registrar kCommentIcon(QStringLiteral("Btn_Note_Comment"), kIconSize, drawComment);
const artwork::Registrar kPrivateIcon(QStringLiteral("Btn_Note_Private"), kIconSize, drawPrivate);
const artwork::Registrar kPublicIcon(QStringLiteral("Btn_Note_Public"), kIconSize, drawPublic);
const artwork::Registrar kDeleteIcon(QStringLiteral("Btn_Note_Delete"), kIconSize, drawDelete);
const artwork::Registrar kEditIcon(QStringLiteral("Btn_Note_Edit"), kIconSize, drawEdit);
const artwork::Registrar kPreviousIcon(QStringLiteral("Btn_Note_Previous"), kIconSize,
                                       [](QPainter& p, const QSizeF& s) {
                                           drawChevron(p, s, true);
                                       });
const artwork::Registrar kNextIcon(QStringLiteral("Btn_Note_Next"), kIconSize,
                                   [](QPainter& p, const QSizeF& s) { drawChevron(p, s, false); });

} // namespace
