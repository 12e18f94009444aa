#include "platform/views/TiledView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace platform {

namespace {

const QString kTileQueueLabel = QStringLiteral("platform.tiles");
// A scale this close above a level still draws at that level.
constexpr qreal kLevelSlack = 0.01;

// A tile: its level of detail (a power of two of zoom) and its place in that level's grid.
struct TileKey {
    int level = 0;
    int column = 0;
    int row = 0;
    auto operator<=>(const TileKey&) const = default;
};

// Parts of a tile are drawn as they come into view, in blocks this many pixels wide.
constexpr int kPartBlock = 128;

struct TilePart {
    QRect rect; // tile pixels
    QImage image;
};

struct Tile {
    // The parts drawn so far and what they cover (tile pixels).
    std::vector<TilePart> parts;
    QRegion drawn;
    // The draw pass that last showed the tile; the oldest go first when over budget.
    quint64 shown = 0;
};

} // namespace

// What the tile queue's blocks share with the view: they outlive it.
struct TileShared {
    std::atomic<bool> alive{true};
    std::atomic<quint64> generation{0};
    std::mutex mutex;
    // The tiles the last draw pass wanted; queued ones no longer wanted are skipped.
    std::set<TileKey> wanted;
};

struct TiledView::Private {
    QSize tileSize{kDefaultTileSide, kDefaultTileSide};
    int levels = 1;
    int bias = 0;
    qint64 budget = kDefaultCacheBudget;
    std::map<TileKey, Tile> tiles;
    std::set<TileKey> pending;
    qint64 bytes = 0;
    quint64 pass = 0;
    int drawn = 0;
    // Set while a snapshot (not the screen) draws the view: missing tiles are drawn at once.
    bool synchronous = false;
    std::shared_ptr<TileShared> shared = std::make_shared<TileShared>();
    QSizeF tiledSize;

    // A drawn part of a tile (`part`, tile pixels) arrived; a null image (skipped or
    // cancelled) only ends the wait.
    void store(const TileKey& key, const QImage& image, const QRect& part) {
        pending.erase(key);
        if (image.isNull()) {
            return;
        }
        ++drawn;
        Tile& tile = tiles[key];
        bytes += image.sizeInBytes();
        tile.parts.push_back({part, image});
        tile.drawn += part;
        tile.shown = pass;
    }
};

TiledView::TiledView(const QRectF& frame)
    : View(frame)
    , t_(std::make_unique<Private>()) {
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(Application::kDidReceiveMemoryWarningNotification), nullptr,
        [this](const Notification&) { dropTiles(); }, this);
}

TiledView::~TiledView() {
    cancelTileDrawing();
}

std::shared_ptr<DispatchQueue> TiledView::tileQueue() {
    static const std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::createSerial(kTileQueueLabel);
    return queue;
}

void TiledView::cancelTileDrawing() {
    if (!t_->shared->alive.exchange(false)) {
        return;
    }
    // A tile being drawn ends before the view's members go.
    tileQueue()->sync([] {});
}

QSize TiledView::tileSize() const {
    return t_->tileSize;
}

void TiledView::setTileSize(const QSize& size) {
    t_->tileSize = size.expandedTo(QSize(16, 16));
    dropTiles();
    update();
}

int TiledView::levelsOfDetail() const {
    return t_->levels;
}

void TiledView::setLevelsOfDetail(int levels) {
    t_->levels = std::max(1, levels);
    update();
}

int TiledView::levelsOfDetailBias() const {
    return t_->bias;
}

void TiledView::setLevelsOfDetailBias(int bias) {
    t_->bias = std::max(0, bias);
    update();
}

qint64 TiledView::cacheBudget() const {
    return t_->budget;
}

void TiledView::setCacheBudget(qint64 bytes) {
    t_->budget = std::max<qint64>(0, bytes);
}

int TiledView::cachedTileCount() const {
    return int(t_->tiles.size());
}

qint64 TiledView::cachedBytes() const {
    return t_->bytes;
}

int TiledView::pendingTileCount() const {
    return int(t_->pending.size());
}

int TiledView::drawnTileCount() const {
    return t_->drawn;
}

void TiledView::dropTiles() {
    ++t_->shared->generation;
    t_->tiles.clear();
    t_->pending.clear();
    t_->bytes = 0;
}

void TiledView::setNeedsDisplay() {
    dropTiles();
    View::setNeedsDisplay();
}

void TiledView::setNeedsDisplayInRect(const QRectF& rect) {
    // Tiles are drawn whole: every tile is drawn again.
    dropTiles();
    View::setNeedsDisplayInRect(rect);
}

void TiledView::boundsDidChange() {
    View::boundsDidChange();
    // A new size is a new drawing; a new origin only scrolls it.
    const QSizeF size = bounds().size();
    if (size != t_->tiledSize) {
        t_->tiledSize = size;
        dropTiles();
    }
}

void TiledView::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // The screen paints through its viewport widget; snapshots and renders paint without one.
    t_->synchronous = widget == nullptr;
    View::paint(painter, option, widget);
    t_->synchronous = false;
}

namespace {

// The size of a tile in points at a level, and the tile grid's rectangles.
struct Grid {
    QPointF origin;
    QSizeF tile;

    QRectF rectOf(const TileKey& key) const {
        return QRectF(origin.x() + key.column * tile.width(), origin.y() + key.row * tile.height(),
                      tile.width(), tile.height());
    }
};

// The tiles of a level that cover `rect`.
std::set<TileKey> tilesIn(const QRectF& rect, const Grid& grid, int level) {
    std::set<TileKey> keys;
    if (rect.isEmpty()) {
        return keys;
    }
    const int firstColumn = int(std::floor(rect.left() / grid.tile.width()));
    const int lastColumn = int(std::ceil(rect.right() / grid.tile.width())) - 1;
    const int firstRow = int(std::floor(rect.top() / grid.tile.height()));
    const int lastRow = int(std::ceil(rect.bottom() / grid.tile.height())) - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            keys.insert(TileKey{level, column, row});
        }
    }
    return keys;
}

} // namespace

void TiledView::drawAhead() {
    // A paint at the screen's scale onto a single pixel: draw() asks for what it lacks.
    QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&nowhere);
    const qreal screen = Screen::mainScreen().scale();
    painter.scale(screen, screen);
    draw(painter, bounds());
}

QRectF TiledView::visibleRect() const {
    // The bounds, cut by every view above that clips and by the window.
    QRectF visible = bounds();
    for (const View* view = superview(); view != nullptr; view = view->superview()) {
        if (view->clipsToBounds() || view->superview() == nullptr) {
            visible &= convertRectFromView(view->bounds(), view);
        }
    }
    return visible;
}

std::vector<QRectF> TiledView::cachedTileRects() const {
    std::vector<QRectF> rects;
    const qreal screen = Screen::mainScreen().scale();
    for (const auto& [key, tile] : t_->tiles) {
        const qreal pixels = screen * std::ldexp(1.0, key.level);
        const Grid grid{QPointF(), QSizeF(t_->tileSize) / pixels};
        rects.push_back(grid.rectOf(key));
    }
    return rects;
}

void TiledView::draw(QPainter& painter, const QRectF& rect) {
    Private& t = *t_;
    const QRectF b = bounds();
    // Only what the painter lets through is drawn (a render of a window draws a zoomed view's
    // visible part, not all of it).
    QRectF area = rect.intersected(b);
    if (painter.hasClipping()) {
        area &= painter.clipBoundingRect();
    }
    if (area.isEmpty() || !t.shared->alive) {
        return;
    }
    // The level of detail: the scale shown at, as a power of two of zoom over the screen's.
    const QTransform world = painter.worldTransform();
    const qreal shownScale = std::hypot(world.m11(), world.m12());
    const qreal screen = Screen::mainScreen().scale();
    const qreal zoom = shownScale / screen;
    const int wantedLevel = zoom > 0 ? int(std::ceil(std::log2(zoom) - kLevelSlack)) : 0;
    const int level = std::clamp(wantedLevel, t.bias - t.levels + 1, t.bias);
    const qreal pixels = screen * std::ldexp(1.0, level);
    const Grid grid{QPointF(), QSizeF(t.tileSize) / pixels};
    ++t.pass;
    // Every tile of the part that shows is wanted, also when only some of it is painted now;
    // of each, only the blocks that show are drawn.
    const QRectF showing = visibleRect().united(area);
    const std::set<TileKey> wanted = tilesIn(showing, grid, level);
    {
        const std::lock_guard lock(t.shared->mutex);
        t.shared->wanted = wanted;
    }
    const quint64 generation = t.shared->generation;
    const QPointer<TiledView> self(this);
    // Draws the part `part` (tile pixels) of a tile. The subclass is asked for the whole tile
    // with the painter clipped to the part, so it may skip what lies outside.
    auto drawPart = [raw = this, shared = t.shared, pixels, generation,
                     b](const TileKey& key, const QRectF& tileRect, const QRect& part,
                        bool onlyIfWanted) -> QImage {
        if (!shared->alive || shared->generation != generation) {
            return QImage();
        }
        if (onlyIfWanted) {
            const std::lock_guard lock(shared->mutex);
            if (!shared->wanted.contains(key)) {
                return QImage();
            }
        }
        QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter tilePainter(&image);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        tilePainter.setRenderHint(QPainter::TextAntialiasing);
        tilePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        tilePainter.translate(-part.topLeft());
        tilePainter.scale(pixels, pixels);
        tilePainter.translate(-tileRect.topLeft());
        // A tile at the edge holds only what lies within the bounds.
        const QRectF inside = tileRect.intersected(b);
        const QRectF partRect(tileRect.topLeft() + QPointF(part.topLeft()) / pixels,
                              QSizeF(part.size()) / pixels);
        tilePainter.setClipRect(inside.intersected(partRect));
        raw->drawTile(tilePainter, inside);
        return image;
    };
    // The blocks of a tile that show, in tile pixels.
    const QRect whole(QPoint(), t.tileSize);
    auto partShowing = [&](const QRectF& tileRect) {
        const QRectF inTile = (showing & tileRect).translated(-tileRect.topLeft());
        const int left = int(std::floor(inTile.left() * pixels / kPartBlock)) * kPartBlock;
        const int top = int(std::floor(inTile.top() * pixels / kPartBlock)) * kPartBlock;
        const int right = int(std::ceil(inTile.right() * pixels / kPartBlock)) * kPartBlock;
        const int bottom = int(std::ceil(inTile.bottom() * pixels / kPartBlock)) * kPartBlock;
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & whole;
    };

    // The drawn part of a tile that falls in the area painted (and in `within`), from where
    // it lies in its picture.
    auto paintTile = [&painter, &area, tileSize = t.tileSize](
                         const QRectF& tileRect, const Tile& tile, const QRectF& within) {
        const qreal sx = tileSize.width() / tileRect.width();
        const qreal sy = tileSize.height() / tileRect.height();
        for (const TilePart& part : tile.parts) {
            const QRectF partRect(tileRect.left() + part.rect.left() / sx,
                                  tileRect.top() + part.rect.top() / sy, part.rect.width() / sx,
                                  part.rect.height() / sy);
            const QRectF target = partRect.intersected(area).intersected(within);
            if (target.isEmpty()) {
                continue;
            }
            const QRectF source((target.left() - partRect.left()) * sx,
                                (target.top() - partRect.top()) * sy, target.width() * sx,
                                target.height() * sy);
            painter.drawImage(target, part.image, source);
        }
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TileKey& key : wanted) {
        const QRectF tileRect = grid.rectOf(key);
        const bool painted = tileRect.intersects(area);
        const QRect needed = partShowing(tileRect);
        auto found = t.tiles.find(key);
        auto missing = [&] {
            const QRegion left =
                found == t.tiles.end() ? QRegion(needed) : QRegion(needed) - found->second.drawn;
            return left.boundingRect();
        };
        QRect part = missing();
        if (!part.isEmpty() && t.synchronous && painted) {
            QImage image;
            tileQueue()->sync([&] { image = drawPart(key, tileRect, part, false); });
            t.store(key, image, part);
            found = t.tiles.find(key);
            part = QRect();
        }
        if (found != t.tiles.end()) {
            found->second.shown = t.pass;
        }
        if (part.isEmpty()) {
            if (painted && found != t.tiles.end()) {
                paintTile(tileRect, found->second, tileRect);
            }
            continue;
        }
        // Another level's tiles stand in while this one is drawn.
        if (painted) {
            for (auto& [otherKey, other] : t.tiles) {
                if (otherKey.level == level) {
                    continue;
                }
                const qreal otherPixels = screen * std::ldexp(1.0, otherKey.level);
                const Grid otherGrid{QPointF(), QSizeF(t.tileSize) / otherPixels};
                paintTile(otherGrid.rectOf(otherKey), other, tileRect);
            }
            if (found != t.tiles.end()) {
                paintTile(tileRect, found->second, tileRect);
            }
        }
        if (t.pending.contains(key)) {
            continue;
        }
        t.pending.insert(key);
        tileQueue()->async([drawPart, key, tileRect, part, self, generation, shared = t.shared] {
            QImage image = drawPart(key, tileRect, part, true);
            DispatchQueue::main()->async(
                [self, key, tileRect, part, generation, shared, image]() mutable {
                    if (!self || shared->generation != generation) {
                        return;
                    }
                    self->t_->store(key, image, part);
                    self->View::setNeedsDisplayInRect(tileRect);
                });
        });
    }
    painter.restore();

    // Over budget: the tiles shown longest ago go first, never those of this pass.
    while (t.bytes > t.budget) {
        auto oldest = t.tiles.end();
        for (auto it = t.tiles.begin(); it != t.tiles.end(); ++it) {
            if (it->second.shown != t.pass &&
                (oldest == t.tiles.end() || it->second.shown < oldest->second.shown)) {
                oldest = it;
            }
        }
        if (oldest == t.tiles.end()) {
            break;
        }
        for (const TilePart& part : oldest->second.parts) {
            t.bytes -= part.image.sizeInBytes();
        }
        t.tiles.erase(oldest);
    }
}

} // namespace platform
