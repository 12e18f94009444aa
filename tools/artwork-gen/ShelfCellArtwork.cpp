// Pictures of the shelf's grid cells: the add-book tile, the folder's backing card and the two
// selection marks of edit mode (a tick, and the disc behind a folder's selected count).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kRed(217, 65, 78);
const QColor kBlue(0, 153, 255);
const QColor kTileEdge(200, 200, 200);
const QColor kFolderFace(238, 238, 238);

// A dashed frame with a plus in the middle, drawn in black: the cell tints it.
void drawAddBook(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    QPen frame(Qt::black, 1.2, Qt::DashLine);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 3, 3);
    const double arm = s.width() * 0.18;
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
}

// A light card with a thin edge; the folder's thumbnails lie on it.
void drawFolder(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kTileEdge, 1));
    p.setBrush(kFolderFace);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 2, 2);
}

void drawTick(QPainter& p, const QSizeF& s, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(color);
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.27, s.height() * 0.52),
                              QPointF(s.width() * 0.44, s.height() * 0.68),
                              QPointF(s.width() * 0.74, s.height() * 0.36)}));
}

void drawNumberDisc(QPainter& p, const QSizeF& s, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(color);
    p.drawEllipse(QRectF(QPointF(0, 0), s).adjusted(1, 1, -1, -1));
}

using artwork::Registrar;

const Registrar addBook(QStringLiteral("Placeholder_AddBook"), {80, 108}, drawAddBook);
const Registrar addBookAlt(QStringLiteral("Placeholder_AddBook_Alt"), {102, 136}, drawAddBook);
const Registrar folder(QStringLiteral("Placeholder_BookFolder"), {80, 108}, drawFolder);
const Registrar folderAlt(QStringLiteral("Placeholder_BookFolder_Alt"), {102, 136}, drawFolder);
const Registrar tick(QStringLiteral("Icon_Grid_Selected_Tick"), {24, 24},
                     [](QPainter& p, const QSizeF& s) { drawTick(p, s, kRed); });
const Registrar tickEnterprise(QStringLiteral("ToB_Icon_Grid_Selected_Tick"), {24, 24},
                               [](QPainter& p, const QSizeF& s) { drawTick(p, s, kBlue); });
const Registrar number(QStringLiteral("Icon_Grid_Selected_Num"), {24, 24},
                       [](QPainter& p, const QSizeF& s) { drawNumberDisc(p, s, kRed); });
const Registrar numberEnterprise(QStringLiteral("ToB_Icon_Grid_Selected_Num"), {24, 24},
                                 [](QPainter& p, const QSizeF& s) { drawNumberDisc(p, s, kBlue); });

} // namespace
