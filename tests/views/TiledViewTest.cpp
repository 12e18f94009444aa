/*
 * Checks how a tiled view draws, caches and drops its tiles, by counting calls to a drawing
 * override and comparing them with the view's own counters. A page sits in a zoomable scroll view
 * in a shown window and is painted in two ways: a snapshot, which has missing tiles drawn before
 * it returns, and a screen paint, which leaves them pending for the tile queue. After a screen
 * paint or a request to draw ahead, the tests wait for the queue before they look at the cache.
 * Expected counts are worked out from the visible area, the screen scale and the zoom, so they
 * hold for different window sizes.
 */
#include "platform/views/TiledView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace tiledviewtest {

namespace {

using platform::ScrollView;
using platform::TiledView;
using platform::View;

// Paints each tile in a colour of its own and notes the rectangles and scales drawn.
class Squares : public TiledView {
public:
    explicit Squares(const QRectF& frame)
        : TiledView(frame) {}
    // Drawing has to be cancelled here and not left to the base destructor: by then the drawTile
    // override, the mutex and the list are gone, and a tile still being drawn on the queue would
    // use them.
    ~Squares() override { cancelTileDrawing(); }

    struct Drawn {
        QRectF rect;
        qreal pixelsPerPoint;
    };
    // Returns a copy made under the lock, so a test can walk the list while the queue goes on
    // adding to it.
    std::vector<Drawn> drawn() const {
        const std::lock_guard lock(mutex_);
        return drawn_;
    }

protected:
    // Can run on the tile queue as well as on the main thread, hence the lock around the list. The
    // horizontal factor of the painter's transform is the number of pixels per point: at screen
    // scale 2 and zoom 4 it is 8.
    void drawTile(QPainter& painter, const QRectF& rect) override {
        painter.fillRect(rect, QColor(20, 120, 220));
        const std::lock_guard lock(mutex_);
        drawn_.push_back({rect, painter.worldTransform().m11()});
    }

private:
    mutable std::mutex mutex_;
    std::vector<Drawn> drawn_;
};

class ZoomSource : public platform::ScrollViewDelegate {
public:
    View* zoomed = nullptr;
    View* viewForZoomingInScrollView(ScrollView*) override { return zoomed; }
};

// A page in a zoomable scroll view filling a shown window.
struct Page {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    ScrollView* scroll = nullptr;
    Squares* page = nullptr;
    ZoomSource source;

    // The tile settings are in place before the page joins the scroll view, and the delegate knows
    // its page before the zoom is set, since the scroll view gets the view to zoom from it. Levels
    // 0 to 3 stand for 1, 2, 4 and 8 times the screen scale, which matches the maximum zoom of 8.
    explicit Page(qreal zoom) {
        window->makeKeyAndVisible();
        scroll = new ScrollView(window->bounds());
        window->addSubview(scroll);
        page = new Squares(QRectF(QPointF(), window->bounds().size()));
        page->setTileSize(QSize(128, 128));
        page->setLevelsOfDetail(4);
        page->setLevelsOfDetailBias(3);
        scroll->addSubview(page);
        source.zoomed = page;
        scroll->setMaximumZoomScale(8);
        scroll->setDelegate(&source);
        scroll->setZoomScale(zoom);
    }
    // Members go in reverse order, so the source is destroyed first and the window last. Without
    // this reset the scroll view would hold a pointer to a dead delegate while the window is torn
    // down.
    ~Page() { scroll->setDelegate(nullptr); }

    // The window as a snapshot draws it: missing tiles are drawn at once.
    QImage snapshot() const {
        const qreal scale = platform::Screen::mainScreen().scale();
        QImage image((window->bounds().size() * scale).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        window->render(painter);
        return image;
    }
    // The page as the screen paints it: tiles come later from the tile queue.
    void paintOnScreen() const {
        const qreal scale = platform::Screen::mainScreen().scale();
        QImage image((window->bounds().size() * scale).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Sets up by hand the transform that the scroll view would give the page. The content
        // offset is in zoomed points, so it is divided by the zoom: at zoom 4 an offset of 40
        // becomes a shift of 10 page points, which the scale turns back into 40. The image is
        // never read, so it isn't filled.
        painter.scale(scale * scroll->zoomScale(), scale * scroll->zoomScale());
        painter.translate(-scroll->contentOffset() / scroll->zoomScale());
        QStyleOptionGraphicsItem option;
        option.exposedRect = page->visibleRect();
        QWidget screen;
        page->paint(&painter, &option, &screen);
    }
    // Waits for the tile queue and takes in what it drew.
    void takeTiles() const {
        // The empty job makes the caller wait its turn behind the tiles already queued. The count
        // has to be waited for as well, because a tile that has been drawn still has to be taken
        // in by the view.
        TiledView::tileQueue()->sync([] {});
        testsupport::waitUntil([this] { return page->pendingTileCount() == 0; });
    }
};

TEST(TiledViewTest, TilesAreDrawnForTheVisibleAreaAtTheZoom) {
    Page page(4);
    const QImage shot = page.snapshot();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(20, 120, 220));
    const QRectF visible = page.page->visibleRect();
    const QSizeF size = page.window->bounds().size();
    EXPECT_NEAR(visible.width(), size.width() / 4, 1e-6);
    EXPECT_NEAR(visible.height(), size.height() / 4, 1e-6);
    const auto drawn = page.page->drawn();
    ASSERT_FALSE(drawn.empty());
    const qreal pixels = platform::Screen::mainScreen().scale() * 4;
    const qreal side = 128 / pixels;
    // Counts the grid columns and rows that the visible rectangle touches. At screen scale 1 and
    // zoom 4 a tile covers 32 page points, so a visible span from 0 to 100 gives ceil(3.125) -
    // floor(0) = 4 columns.
    const int expected =
        int(std::ceil(visible.right() / side) - std::floor(visible.left() / side)) *
        int(std::ceil(visible.bottom() / side) - std::floor(visible.top() / side));
    EXPECT_EQ(int(drawn.size()), expected) << "only the tiles that show";
    for (const auto& tile : drawn) {
        EXPECT_TRUE(tile.rect.intersects(visible));
        EXPECT_DOUBLE_EQ(tile.pixelsPerPoint, pixels) << "drawn at the zoom";
        EXPECT_DOUBLE_EQ(tile.rect.width(), side);
    }
    // Shown again, nothing is drawn anew.
    page.snapshot();
    EXPECT_EQ(int(page.page->drawn().size()), expected);
}

// The level is a power of two over the screen scale. Zoom 3 lies between 2 and 4 and takes level
// 2, so its tiles are drawn at 4 and shrunk, not drawn at 2 and blown up.
struct LevelCase {
    qreal zoom;
    int level;
};

class TiledViewLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(TiledViewLevelTest, TheZoomIsRoundedUpToALevel) {
    Page page(GetParam().zoom);
    page.snapshot();
    const auto drawn = page.page->drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_DOUBLE_EQ(drawn.front().pixelsPerPoint,
                     platform::Screen::mainScreen().scale() * std::ldexp(1.0, GetParam().level));
}

INSTANTIATE_TEST_SUITE_P(Levels, TiledViewLevelTest,
                         ::testing::Values(LevelCase{1, 0}, LevelCase{1.5, 1}, LevelCase{2, 1},
                                           LevelCase{3, 2}, LevelCase{8, 3}));

TEST(TiledViewTest, TheScreenGetsTilesFromTheQueue) {
    Page page(4);
    page.paintOnScreen();
    const int asked = page.page->pendingTileCount();
    EXPECT_GT(asked, 0);
    EXPECT_EQ(page.page->cachedTileCount(), 0) << "nothing is drawn on the main thread";
    page.takeTiles();
    EXPECT_EQ(page.page->pendingTileCount(), 0);
    EXPECT_EQ(page.page->cachedTileCount(), asked);
    EXPECT_EQ(page.page->drawnTileCount(), asked);
    for (const QRectF& rect : page.page->cachedTileRects()) {
        EXPECT_TRUE(rect.intersects(page.page->visibleRect()));
    }
}

// A view not shown yet has its tiles drawn ahead at the screen's scale, all of its bounds, on
// the queue; shown then, it draws nothing more.
TEST(TiledViewTest, TilesDrawnAheadServeTheFirstPaint) {
    Page page(1);
    page.page->setHidden(true);
    page.page->drawAhead();
    EXPECT_EQ(page.page->cachedTileCount(), 0) << "nothing is drawn on the main thread";
    // The second request comes while the first is still pending and must not add to it; otherwise
    // the count below would exceed one per tile.
    page.page->drawAhead();
    const int asked = page.page->pendingTileCount();
    const QSizeF size = page.window->bounds().size();
    const qreal pixels = platform::Screen::mainScreen().scale();
    // Part tiles at the right and bottom edges count as whole ones: 400 points at scale 2 are 800
    // pixels, or 6.25 tiles, which makes 7 columns.
    const int whole =
        int(std::ceil(size.width() * pixels / 128)) * int(std::ceil(size.height() * pixels / 128));
    EXPECT_EQ(asked, whole) << "each tile of the bounds, asked once";
    page.takeTiles();
    EXPECT_EQ(page.page->cachedTileCount(), whole);
    for (const auto& tile : page.page->drawn()) {
        EXPECT_DOUBLE_EQ(tile.pixelsPerPoint, pixels);
    }
    page.page->setHidden(false);
    page.paintOnScreen();
    EXPECT_EQ(page.page->pendingTileCount(), 0);
    EXPECT_EQ(page.page->drawnTileCount(), whole);
}

TEST(TiledViewTest, AMemoryWarningDropsTheTiles) {
    Page page(2);
    page.snapshot();
    ASSERT_GT(page.page->cachedTileCount(), 0);
    EXPECT_GT(page.page->cachedBytes(), 0);
    platform::EventInjector::memoryWarning();
    EXPECT_EQ(page.page->cachedTileCount(), 0);
    EXPECT_EQ(page.page->cachedBytes(), 0);
    // Tiles on their way when the warning came are not kept either.
    page.paintOnScreen();
    // The paint has just asked for tiles and none has been taken in yet, so this warning meets
    // requests and not cached tiles. Waiting afterwards shows that their results are thrown away
    // on arrival.
    platform::EventInjector::memoryWarning();
    page.takeTiles();
    EXPECT_EQ(page.page->cachedTileCount(), 0);
    // Shown again, they are drawn again.
    page.snapshot();
    EXPECT_GT(page.page->cachedTileCount(), 0);
}

TEST(TiledViewTest, TheCacheKeepsWithinItsBudget) {
    Page page(4);
    const qint64 tileBytes = qint64(128) * 128 * 4;
    // A tile takes 65,536 bytes at four bytes a pixel, so the budget is 6,553,600. It must stay
    // larger than one windowful of tiles, or the last check, that all the showing tiles are kept,
    // could not hold along with the limit.
    page.page->setCacheBudget(tileBytes * 100);
    const QSizeF size = page.window->bounds().size();
    for (int step = 0; step < 6; ++step) {
        // Each step scrolls by half a window. The last offset is 2.5 window heights, and the
        // window then ends at 3.5 of the 4 heights that the zoomed page has, so the view stays
        // within the content.
        page.scroll->setContentOffset(QPointF(0, step * size.height() / 2));
        page.snapshot();
        EXPECT_LE(page.page->cachedBytes(), page.page->cacheBudget());
    }
    EXPECT_GT(page.page->drawnTileCount(), page.page->cachedTileCount()) << "old tiles went";
    // The tiles that show now are all kept.
    const QRectF visible = page.page->visibleRect();
    const qreal side = 128 / (platform::Screen::mainScreen().scale() * 4);
    const int showing = int(std::ceil(visible.right() / side) - std::floor(visible.left() / side)) *
                        int(std::ceil(visible.bottom() / side) - std::floor(visible.top() / side));
    int kept = 0;
    for (const QRectF& rect : page.page->cachedTileRects()) {
        // The cache may also hold tiles that have scrolled out of sight, so those that meet the
        // visible area are counted alone.
        kept += rect.intersects(visible) ? 1 : 0;
    }
    EXPECT_EQ(kept, showing);
}

TEST(TiledViewTest, ChangedContentIsDrawnAgain) {
    Page page(1);
    page.snapshot();
    const auto before = page.page->drawn().size();
    page.snapshot();
    EXPECT_EQ(page.page->drawn().size(), before);
    // Empties the cache at once, before any new paint. The next snapshot then draws the same set
    // again: if the first drew 12 tiles, the list grows from 12 to 24.
    page.page->setNeedsDisplay();
    EXPECT_EQ(page.page->cachedTileCount(), 0);
    page.snapshot();
    EXPECT_EQ(page.page->drawn().size(), 2 * before);
}

} // namespace

} // namespace tiledviewtest
