#pragma once
// One page's share of a continuous-column tile: which page, the screen size its page image was
// fitted to, the part of the zoomed page to render and where the result is drawn.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QtGlobal>

class PDFTilePiece {
public:
    qint64 page() const { return page_; }
    void setPage(qint64 page) { page_ = page; }
    // The page view's unzoomed size.
    QSizeF vScreenSize() const { return vScreenSize_; }
    void setVScreenSize(const QSizeF& size) { vScreenSize_ = size; }
    // The tile in the zoomed page's coordinates (origin at the page's top left).
    QRectF offset() const { return offset_; }
    void setOffset(const QRectF& offset) { offset_ = offset; }
    // Where the tile is drawn in the tile view.
    QRectF target() const { return target_; }
    void setTarget(const QRectF& target) { target_ = target; }

private:
    qint64 page_ = 0;
    QSizeF vScreenSize_;
    QRectF offset_;
    QRectF target_;
};
