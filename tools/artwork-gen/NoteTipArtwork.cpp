// The icons of the note tip buttons at a page's right edge: a small sheet with a folded corner
// and two written lines, green for the reader's own notes (the green of their underline) and
// grey for other readers' notes (the grey of their dotted underline). They are drawn as shown,
// so they read on light and dark pages alike.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kOwnInk(120, 170, 62);
const QColor kImportedInk(110, 110, 110);
constexpr QSizeF kTipIconSize(16, 16);
constexpr double kStroke = 1.3;
constexpr double kFold = 4.5;

void drawNoteSheet(QPainter& p, const QSizeF& s, const QColor& ink) {
    const double left = 2.5;
    const double top = 1.5;
    const double right = s.width() - 2.5;
    const double bottom = s.height() - 1.5;
    QPen line(ink, kStroke);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    QColor paper = ink;
    paper.setAlpha(40);
    p.setBrush(paper);
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - kFold, top);
    sheet.lineTo(right, top + kFold);
    sheet.lineTo(right, bottom);
    sheet.lineTo(left, bottom);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setBrush(Qt::NoBrush);
    QPainterPath fold;
    fold.moveTo(right - kFold, top);
    fold.lineTo(right - kFold, top + kFold);
    fold.lineTo(right, top + kFold);
    p.drawPath(fold);
    p.drawLine(QPointF(left + 2.5, s.height() * 0.55), QPointF(right - 2.5, s.height() * 0.55));
    p.drawLine(QPointF(left + 2.5, s.height() * 0.75), QPointF(right - 4.5, s.height() * 0.75));
}

const artwork::Registrar kImportedTip(QStringLiteral("NaviBar_Icon_Note"), kTipIconSize,
                                      [](QPainter& p, const QSizeF& s) {
                                          drawNoteSheet(p, s, kImportedInk);
                                      });
const artwork::Registrar kOwnTip(QStringLiteral("NaviBar_Icon_Note_grn"), kTipIconSize,
                                 [](QPainter& p, const QSizeF& s) {
                                     drawNoteSheet(p, s, kOwnInk);
                                 });

} // namespace
