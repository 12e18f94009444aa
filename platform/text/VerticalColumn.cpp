/*
 * Holds one laid-out column and answers where a character starts, what area the ink covers and how
 * to paint it, from values fixed at construction.
 */
#include "platform/text/VerticalColumn.h"

#include <QtGui/QPainter>

namespace platform {

VerticalColumn::VerticalColumn(TextRange range, std::vector<Piece> pieces,
                               std::vector<double> offsets, double length,
                               double trailingWhitespace, double breadth)
    : range_(range)
    , pieces_(std::move(pieces))
    , offsets_(std::move(offsets))
    , length_(length)
    , trailingWhitespace_(trailingWhitespace)
    , breadth_(breadth) {}

double VerticalColumn::offsetForStringIndex(qsizetype index) const {
    if (index <= range_.location) {
        return 0;
    }
    // Offsets count from the range's start: for a column at 20, index 23 reads the fourth entry.
    const qsizetype local = index - range_.location;
    if (local >= qsizetype(offsets_.size())) {
        return length_;
    }
    return offsets_[size_t(local)];
}

QRectF VerticalColumn::imageBounds() const {
    QRectF bounds;
    for (const Piece& piece : pieces_) {
        bounds |= piece.transform.mapRect(piece.run->imageBounds());
    }
    return bounds;
}

void VerticalColumn::draw(QPainter& painter, QPointF origin) const {
    for (const Piece& piece : pieces_) {
        painter.save();
        painter.translate(origin);
        // Combined with the translation already set, so a run goes through its own transform first
        // and is then moved to `origin`.
        painter.setTransform(piece.transform, true);
        piece.run->draw(painter, QPointF(0, 0));
        painter.restore();
    }
}

} // namespace platform
