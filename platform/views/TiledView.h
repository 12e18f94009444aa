#pragma once
// A view whose drawing is cut into tiles, drawn on the tile queue (a worker thread) as they
// show, and then only copied to the screen. Of a tile only the blocks that show are drawn; the
// rest is drawn when it comes into view. Tiles are drawn at the
// scale the view is shown at (the screen's scale times the zoom of an enclosing scroll view),
// rounded up to a level of detail: a power of two of zoom within the levels the view allows, so
// text stays sharp as a page is zoomed in and no level is drawn twice for small zoom changes.
// While a tile is being drawn, a tile of another level covering its place stands in, scaled.
//
// Tiles are kept within a byte budget (those shown last are kept first) and all dropped on a
// memory warning. setNeedsDisplay() drops them too, so the content is drawn again.
//
// drawTile() runs on the tile queue's thread, one tile at a time for every tiled view of the
// app, so drawings of tiles never overlap. A subclass must stop the drawing in its destructor
// (cancelTileDrawing()) before its own members go. Snapshots (render()) draw the tiles they
// miss at once, on the calling thread but still one at a time with the queue.

#include "platform/views/View.h"

#include <QtCore/QSize>

#include <memory>
#include <vector>

class QStyleOptionGraphicsItem;

namespace platform {

class DispatchQueue;

class TiledView : public View {
    Q_OBJECT

public:
    static constexpr int kDefaultTileSide = 256;
    static constexpr qint64 kDefaultCacheBudget = 32 * 1024 * 1024;

    explicit TiledView(const QRectF& frame = QRectF());
    ~TiledView() override;

    // The queue every tile is drawn on.
    static std::shared_ptr<DispatchQueue> tileQueue();

    // In device pixels.
    QSize tileSize() const;
    void setTileSize(const QSize& size);
    // Levels of detail: `levelsOfDetail` levels, the finest drawn at 2^levelsOfDetailBias
    // times the screen's scale (1 and 0 by default: one level, at the screen's scale).
    int levelsOfDetail() const;
    void setLevelsOfDetail(int levels);
    int levelsOfDetailBias() const;
    void setLevelsOfDetailBias(int bias);
    qint64 cacheBudget() const;
    void setCacheBudget(qint64 bytes);

    // What the cache holds now.
    int cachedTileCount() const;
    qint64 cachedBytes() const;
    // Tiles asked of the tile queue and not yet back.
    int pendingTileCount() const;
    // Where the cached tiles lie (bounds coordinates), and how many tiles were drawn in all.
    std::vector<QRectF> cachedTileRects() const;
    int drawnTileCount() const;

    // Drops every tile, and those being drawn; the content is drawn again as it shows.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const QRectF& rect);
    // The part of the bounds that shows: within every clipping view above and the window.
    QRectF visibleRect() const;
    // Drops every tile (as a memory warning does).
    void dropTiles();
    // Asks the tile queue for the tiles of the whole bounds at the screen's scale, as a paint
    // of the view on the screen would, so that a view about to be shown (not yet in a window)
    // has its tiles drawn by then. Tiles cached or being drawn are not asked again.
    void drawAhead();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Draws the content of `rect` (bounds coordinates, clipped to it) at the painter's scale.
    // Runs on the tile queue's thread.
    virtual void drawTile(QPainter& painter, const QRectF& rect) = 0;
    // Stops drawing tiles for good and waits for a tile being drawn; call first in destructors.
    void cancelTileDrawing();

    void draw(QPainter& painter, const QRectF& rect) override;
    void boundsDidChange() override;

private:
    struct Private;
    std::unique_ptr<Private> t_;
};

} // namespace platform
