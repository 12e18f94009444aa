/*
 * Lays the pages out in one zoomable column and recycles page views as it moves. Scrolling leads
 * to arrangePages(), which hands out views and reports the current page to the screen. When the
 * movement ends, loadTile() queues a render of the visible part at the current zoom, and its
 * images come back to showTiles() on the main queue. The page frames come from the delegate in
 * unzoomed coordinates, so the delegate must be set before setPageCount() can size the column.
 */
#include "pdf/PDFVerticalScrollView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/PDFPageView.h"
#include "pdf/PDFTileRender.h"
#include "pdf/PDFTileView.h"
#include "pdf/PDFZoomValues.h"
#include "pdf/ScrollViewZoomPDF.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// The column's current page changes to the next page once that shows this many times as much.
constexpr qreal kNextPageShare = 2;
// Pages the screen is asked to render ahead from a new current page.
constexpr qint64 kPreloadLength = 5;
} // namespace

PDFVerticalScrollView::PDFVerticalScrollView(const QRectF& frame)
    : ScrollView(frame) {
    setAutoresizingMask(AutoresizingNone);
    setDelegate(this);
    setMinimumZoomScale(PDFZoomValues::kMinimumZoom);
    setMaximumZoomScale(PDFZoomValues::kMaximumZoom);
    setShowsHorizontalScrollIndicator(false);
    setDecelerationRate(kDecelerationRateNormal);
    setScrollsToTop(false);
    const QRectF inner(QPointF(), bounds().size());
    auto* wrapper = new platform::View(inner);
    wrapper->setBackgroundColor(Qt::transparent);
    addSubview(wrapper);
    wrapper_ = wrapper;
    // A sibling of the wrapper, not a child: only the wrapper is zoomed, and tiles are already
    // rendered at the zoom reached.
    auto* tiles = new PDFTileView(inner);
    tiles->setUserInteractionEnabled(false);
    addSubview(tiles);
    tileView_ = tiles;
    setBackgroundColor(Qt::transparent);
}

PDFVerticalScrollView::~PDFVerticalScrollView() {
    // The shared queue may hold the render longer than this container lives. Images already posted
    // to the main queue find a null QPointer and are dropped.
    removeTile();
    setDelegate(nullptr);
}

const std::vector<PDFPageRect>& PDFVerticalScrollView::frames() {
    static const std::vector<PDFPageRect> none;
    PDFScrollViewDelegate* delegate = psDelegate();
    return delegate ? delegate->pageFrames() : none;
}

std::vector<PDFPageView*> PDFVerticalScrollView::pageViews() const {
    std::vector<PDFPageView*> views;
    for (platform::View* view : wrapper_->subviews()) {
        if (auto* pageView = qobject_cast<PDFPageView*>(view)) {
            views.push_back(pageView);
        }
    }
    return views;
}

void PDFVerticalScrollView::setPageCount(qint64 count) {
    // Scroll callbacks during the resize must not arrange pages against half-set sizes. The
    // caller's own pause value returns at the end.
    const bool paused = pause_;
    pause_ = true;
    pageCount_ = count;
    const double zoom = zoomScale();
    // Page frames are unzoomed, so the sizes are set at zoom 1 before the old zoom is restored.
    setZoomScale(1, false);
    const std::vector<PDFPageRect>& pages = frames();
    if (!pages.empty()) {
        const qreal height = pages.back().rect().bottom() + kPageGap;
        const qreal width = bounds().width();
        setContentSize(QSizeF(width, height));
        wrapper_->setFrame(QRectF(0, 0, width, height));
        // Room below the column for the end page.
        setContentInset(platform::EdgeInsets(0, 0, bounds().height(), 0));
    }
    setZoomScale(zoom, false);
    pause_ = paused;
}

void PDFVerticalScrollView::jumpToPage(qint64 page) {
    const std::vector<PDFPageRect>& pages = frames();
    // The last number belongs to the end page: with a pageCount_ of 11, pages 0 to 9 are jumped
    // to, and any other number scrolls to the bottom of the column.
    if (page >= 0 && page + 1 < pageCount_ && page < qint64(pages.size())) {
        // Set at once, so an updateScale() that follows works on this page even while the
        // arrangement is paused.
        currentPage_ = page;
        const QPointF target(0, zoomScale() * pages[std::size_t(page)].rect().top());
        if (contentOffset() != target) {
            setContentOffset(target);
        } else {
            // Already there: the page is still reported as current.
            arrangePages();
        }
    } else {
        setContentOffset(QPointF(0, wrapper_->frame().bottom()));
    }
    loadTile();
}

void PDFVerticalScrollView::updateScale(double scale, const QPointF& offset) {
    // The zoom comes first because the offset below is computed from the zoom actually reached. If
    // the scaled page starts at 2000 and is 1600 high, a fraction of 0.25 scrolls to 2400.
    setZoomScale(PDFZoomValues::storedZoom(scale), false);
    const QPointF fraction = PDFZoomValues::storedOffset(offset);
    const std::vector<PDFPageRect>& pages = frames();
    if (currentPage_ >= 0 && currentPage_ < qint64(pages.size())) {
        const QRectF r = pages[std::size_t(currentPage_)].rectWithScale(zoomScale());
        setContentOffset(
            QPointF(r.x() + fraction.x() * r.width(), r.y() + fraction.y() * r.height()));
    }
    loadTile();
}

QPointF PDFVerticalScrollView::currentPageOffset() const {
    const QRectF b = bounds();
    for (PDFPageView* view : pageViews()) {
        if (view->page() != currentPage_) {
            continue;
        }
        const QRectF r = view->convertRectToView(view->bounds(), this);
        if (r.intersects(b) && r.width() > 0 && r.height() > 0) {
            // Vertically this reverses updateScale(): a top edge at 2400 over a page at 2000, 1600
            // high, gives 0.25. A view off screen is passed over, since a spare may carry the same
            // page number.
            return {b.x() / r.width(), (b.y() - r.y()) / r.height()};
        }
    }
    return {0, 0};
}

void PDFVerticalScrollView::zoomToLocation(const QPointF& point) {
    if (!ZoomPDF::isZoomed(*this)) {
        ZoomPDF::updateZoomScaleWithCenter(*this, point, true);
        return;
    }
    pause_ = true;
    // Marks the pause as the container's own; without this mark endZoomPause() leaves a pause set
    // by the screen alone.
    unpauseAfterZoom_ = true;
    setZoomScale(1, true);
}

void PDFVerticalScrollView::endZoomPause() {
    if (unpauseAfterZoom_) {
        unpauseAfterZoom_ = false;
        pause_ = false;
    }
}

double PDFVerticalScrollView::zoomIncrement() {
    return ZoomPDF::increaseZoomScale(*this);
}

double PDFVerticalScrollView::zoomDecrement() {
    return ZoomPDF::decreaseZoomScale(*this);
}

void PDFVerticalScrollView::loadImage(const platform::Image& image, qint64 page) {
    for (PDFPageView* view : pageViews()) {
        // A spare keeps its last page number, so hidden views are skipped. An image for a page
        // without a view is dropped here, and arrangePages() asks for it again when needed.
        if (!view->isHidden() && view->page() == page) {
            view->setImage(image);
        }
    }
}

// ---- Pages on show ----

qint64 PDFVerticalScrollView::idxForPosition(qreal y) {
    const std::vector<PDFPageRect>& pages = frames();
    const auto n = qint64(pages.size());
    if (n == 0) {
        return 0;
    }
    const qreal height = wrapper_->bounds().height();
    // The first guess is proportional: with 11 pages, y 500 in a column 1000 high gives 10 * 500 /
    // 1000, page 5.
    qint64 k = height > 0 ? std::min<qint64>(n - 1, std::llround((n - 1) * y / height)) : 0;
    k = std::max<qint64>(k, 0);
    // The guess assumes pages of one height; walk from it to the page that holds y, either
    // way, so that pages of mixed sizes are found too.
    for (qint64 steps = 0; steps < n; ++steps) {
        // A negative position moves to the page above, a positive one to the page below. The step
        // limit ends the walk even if two neighbours point at each other.
        const int position = pages[std::size_t(k)].positionOfPoint(y);
        if (position < 0 && k > 0) {
            --k;
        } else if (position > 0 && k + 1 < n) {
            ++k;
        } else {
            break;
        }
    }
    return std::clamp<qint64>(k, 0, n - 1);
}

std::vector<qint64> PDFVerticalScrollView::pageIdxsForRect(const QRectF& rect) {
    // Without pages both ends give 0 and the list is {0}, so callers must check an index against
    // the frames before using it.
    const qint64 first = idxForPosition(std::max<qreal>(rect.top(), 0));
    const qint64 last = idxForPosition(std::max<qreal>(rect.bottom(), 0));
    std::vector<qint64> indexes;
    for (qint64 i = first; i <= last; ++i) {
        indexes.push_back(i);
    }
    return indexes;
}

void PDFVerticalScrollView::arrangePages() {
    // Delegate calls below could scroll the container and lead back here; a nested run would
    // change unusedViews_ under the outer one.
    if (isArranging_) {
        return;
    }
    isArranging_ = true;
    const QRectF b = bounds();
    const std::vector<PDFPageRect>& pages = frames();
    PDFScrollViewDelegate* delegate = psDelegate();

    std::set<qint64> shown;
    for (PDFPageView* view : pageViews()) {
        const QRectF r = view->convertRectToView(view->bounds(), this);
        // The frame is in wrapper coordinates, so its width compares with the container's at any
        // zoom: in a container 400 wide, a view of 398 stays and one of 390 becomes a spare.
        const bool visible = !view->isHidden() && r.intersects(b) &&
                             std::abs(view->frame().width() - b.width()) <= kWidthTolerance;
        if (visible) {
            shown.insert(view->page());
        } else if (std::find(unusedViews_.begin(), unusedViews_.end(), view) ==
                   unusedViews_.end()) {
            // Spares stay listed between runs; a view listed twice could be handed to two pages.
            unusedViews_.emplace_back(view);
        }
    }

    // Converting to the wrapper takes the zoom out, which makes the rectangle comparable with the
    // page frames.
    const std::vector<qint64> idx = pageIdxsForRect(convertRectToView(b, wrapper_));
    qint64 c = idx.empty() ? currentPage_ : idx.front();
    if (idx.size() >= 2 && c + 1 < qint64(pages.size())) {
        const auto shownHeight = [&](qint64 page) {
            const QRectF r = wrapper_->convertRectToView(pages[std::size_t(page)].rect(), this);
            // The floor of 1 keeps the division below from dividing by zero.
            return std::max<qreal>((b & r).height(), 1);
        };
        const qreal a = shownHeight(c);
        const qreal next = shownHeight(c + 1);
        // Shown heights of 100 and 250 give 2.5 and make the next page current; 100 and 180 do
        // not.
        if (a == 1 || next / a > kNextPageShare) {
            ++c;
        }
    }

    // With a pageCount_ of 11 the last PDF page is 9, and 9 + 2 reaches 11, so the end view is
    // fetched as soon as that page shows.
    if (idx.empty() || idx.back() + 2 >= pageCount_) {
        if (!extraView_ && delegate) {
            if (platform::View* extra = delegate->viewForPage(pageCount_ - 1)) {
                extraView_ = extra;
                addSubview(extra);
                placeExtraView();
            }
        }
        // The end page takes over once the middle of the screen is below the column.
        if (contentOffset().y() + b.height() / 2 > contentSize().height()) {
            c = pageCount_ - 1;
        }
    }
    if (delegate) {
        // Called on every run, even for an unchanged page, which jumpToPage() relies on.
        // currentPage_ still holds the former page during the call.
        delegate->pageDidChange(c);
    }

    for (const qint64 index : idx) {
        if (shown.count(index) != 0 || index >= qint64(pages.size())) {
            continue;
        }
        PDFPageView* view = nullptr;
        // A spare destroyed in the meantime reads as null, so the search goes on to the next one.
        while (!view && !unusedViews_.empty()) {
            view = unusedViews_.back();
            unusedViews_.pop_back();
        }
        if (!view) {
            view = new PDFPageView();
            wrapper_->addSubview(view);
        }
        view->reuse();
        view->setPage(index);
        view->setFrame(pages[std::size_t(index)].rect());
        // The image may be null; it still replaces what a recycled view held, until loadImage()
        // delivers the page.
        view->setImage(delegate ? delegate->renderImageForPage(index) : platform::Image());
    }
    for (const QPointer<PDFPageView>& view : unusedViews_) {
        if (view) {
            view->setHidden(true);
        }
    }

    if (c != currentPage_) {
        if (delegate) {
            delegate->preLoadPages(c, kPreloadLength);
        }
        currentPage_ = c;
    }
    isArranging_ = false;
}

void PDFVerticalScrollView::placeExtraView() {
    if (!extraView_) {
        return;
    }
    const QRectF b = bounds();
    // The wrapper's frame grows with the zoom, so the end page stays directly below the column;
    // b.x() makes it follow sideways scrolling.
    extraView_->setFrame(QRectF(b.x(), wrapper_->frame().height(), b.width(), b.height()));
}

// ---- Tiles ----

void PDFVerticalScrollView::removeTile() {
    if (tileRenderOp_) {
        // Removed before the cancel, so that a cancelled render does not post its images.
        tileRenderOp_->setCompletionBlock(nullptr);
        tileRenderOp_->cancel();
        tileRenderOp_.reset();
    }
    if (tileView_) {
        tileView_->clear();
    }
}

void PDFVerticalScrollView::loadTile() {
    removeTile();
    const double zoom = zoomScale();
    if (zoom < PDFZoomValues::kTileThreshold) {
        return;
    }
    const QRectF b = bounds();
    // The frame also records which part was rendered; showTiles() compares the bounds with it
    // later.
    tileView_->setFrame(b);
    std::vector<PDFPageView*> views = pageViews();
    // Recycling leaves the subviews out of page order.
    std::sort(views.begin(), views.end(),
              [](PDFPageView* x, PDFPageView* y) { return x->frame().y() < y->frame().y(); });
    PDFScrollViewDelegate* delegate = psDelegate();
    auto op = std::make_shared<PDFTileRender>(delegate ? delegate->api() : nullptr, zoom);
    tileRenderOp_ = op;

    std::vector<PDFTilePiece> pieces;
    const QRectF tileBounds = tileView_->bounds();
    for (PDFPageView* view : views) {
        // A spare keeps the frame of the page it showed last.
        if (view->isHidden()) {
            continue;
        }
        const QRectF r = view->convertRectToView(view->bounds(), this);
        if (!r.intersects(b)) {
            continue;
        }
        const QRectF target = convertRectToView(r, tileView_) & tileBounds;
        if (target.isEmpty()) {
            continue;
        }
        PDFTilePiece piece;
        piece.setPage(view->page());
        // With the bounds at 1000 to 1800 and a page at 700 to 1500, the piece is 300 to 800 of
        // the zoomed page, drawn at 0 to 500 of the tile view.
        piece.setOffset((b & r).translated(-r.topLeft()));
        piece.setTarget(target);
        piece.setVScreenSize(view->bounds().size());
        pieces.push_back(piece);
    }
    op->setPieces(std::move(pieces));

    // The operation stores this block, so a strong pointer in it would keep the operation alive in
    // a cycle.
    const std::weak_ptr<PDFTileRender> weakOp = op;
    op->setCompletionBlock([self = QPointer<PDFVerticalScrollView>(this), weakOp] {
        const std::shared_ptr<PDFTileRender> finished = weakOp.lock();
        if (!finished) {
            return;
        }
        std::vector<PDFTileImage> images = finished->rstImages();
        // The container is touched only on the main queue, and the QPointer is tested there, where
        // the container may be gone by then.
        platform::DispatchQueue::main()->async([self, finished, images] {
            if (self) {
                self->showTiles(finished, images);
            }
        });
    });
    ReaderManager::sharedManager().queue().insertOperation(op);
}

void PDFVerticalScrollView::showTiles(const std::shared_ptr<PDFTileRender>& op,
                                      const std::vector<PDFTileImage>& images) {
    // A render let go of (or cancelled with the whole queue) after it had finished.
    if (op != tileRenderOp_ || op->isCancelled()) {
        return;
    }
    // After a further scroll or resize the images show another part than the one in view, so they
    // are dropped.
    if (bounds() == tileView_->frame()) {
        tileView_->displayImages(images);
    }
}

// ---- Scroll view delegate ----

platform::View* PDFVerticalScrollView::viewForZoomingInScrollView(platform::ScrollView*) {
    return wrapper_;
}

void PDFVerticalScrollView::scrollViewDidScroll(platform::ScrollView*) {
    if (!isArranging_ && !isZooming() && !pause_) {
        arrangePages();
    }
    // Runs even when paused or zooming, since the end page has to follow every offset change.
    placeExtraView();
}

void PDFVerticalScrollView::scrollViewDidScrollToTop(platform::ScrollView*) {
    loadTile();
}

void PDFVerticalScrollView::scrollViewDidEndScrollingAnimation(platform::ScrollView*) {
    endZoomPause();
    loadTile();
}

void PDFVerticalScrollView::scrollViewDidEndDecelerating(platform::ScrollView*) {
    loadTile();
}

void PDFVerticalScrollView::scrollViewDidEndDragging(platform::ScrollView*, bool willDecelerate) {
    // If the column glides on, scrollViewDidEndDecelerating() loads the tile once it rests.
    if (!willDecelerate) {
        loadTile();
    }
}

void PDFVerticalScrollView::scrollViewWillBeginDragging(platform::ScrollView*) {
    // A finger that stops the zoom back to 1 ends it as well.
    endZoomPause();
}

void PDFVerticalScrollView::scrollViewWillBeginZooming(platform::ScrollView*, platform::View*) {
    endZoomPause();
    // The tile does not scale with the wrapper and would no longer match the pages during the
    // zoom.
    removeTile();
}

void PDFVerticalScrollView::scrollViewDidEndZooming(platform::ScrollView*, platform::View*,
                                                    qreal scale) {
    if (scale < PDFZoomValues::kTileThreshold) {
        // scrollViewDidScroll() arranges nothing during a zoom, so pages brought in by zooming out
        // get their views here.
        arrangePages();
    }
    loadTile();
}
