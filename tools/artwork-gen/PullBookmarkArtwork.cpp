// The ribbon a reader sees while pulling a bookmarked page down to remove its bookmark: the
// outline of the page's ribbon, the same size, drawn as a template the reader tints.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/BookmarkShape.h"

#include <QtGui/QPainter>

namespace {

const QColor kInk(51, 51, 51);
constexpr qreal kStroke = 1.5;

void drawOpenRibbon(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kInk, kStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const qreal half = kStroke / 2;
    // The top edge runs off the picture, as the ribbon hangs from the page's edge.
    p.drawPath(artwork::bookmarkShape(
        QRectF(half, -kStroke, s.width() - kStroke, s.height() + kStroke - half)));
}

const artwork::Registrar unmarkRibbon(QStringLiteral("Dropdown_Bookmark_Unmark"), {14, 30},
                                      drawOpenRibbon);

} // namespace
