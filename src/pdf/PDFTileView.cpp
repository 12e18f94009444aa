/*
 * Holds a list of tiles and paints it on each draw; displayImages() and clear() only change the
 * list and ask for a redraw, which draw() then carries out.
 */
#include "pdf/PDFTileView.h"

#include <QtGui/QPainter>

#include <utility>

PDFTileView::PDFTileView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
}

void PDFTileView::displayImages(std::vector<PDFTileImage> images) {
    images_ = std::move(images);
    setNeedsDisplay();
}

void PDFTileView::clear() {
    images_.clear();
    setNeedsDisplay();
}

void PDFTileView::draw(QPainter& painter, const QRectF& /*rect*/) {
    painter.save();
    for (const PDFTileImage& tile : images_) {
        tile.image().draw(painter, tile.frame());
    }
    painter.restore();
}
