/*
 * Shows a paged document through three views whose position in contentViews_ is their role:
 * previous, current, next. Scroll notifications lead to checkPage(), which rotates the roles when
 * another page slot takes over and reloads just the view that changed sides. A jump sets the
 * current page first and then reloads all three views. Slots lie at page number times width, so a
 * view's page, its frame and the content offset have to agree. While pause_ is set, scrolling
 * turns no pages.
 */
#include "pdf/PDFHorizontalScrollView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/PDFContentView.h"
#include "pdf/PDFZoomValues.h"
#include "pdf/ScrollViewZoomPDF.h"
#include "ui/RXLayout.h"

#include "platform/core/OperationQueue.h"
#include "platform/views/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::size_t kViews = 3;
constexpr std::size_t kLeft = 0;
constexpr std::size_t kCurrent = 1;
constexpr std::size_t kRight = 2;
} // namespace

PDFHorizontalScrollView::PDFHorizontalScrollView(const QRectF& frame)
    : ScrollView(frame) {
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setScrollsToTop(false);
    setPagingEnabled(true);
    setDelaysContentTouches(false);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setBackgroundColor(Qt::transparent);
    setDecelerationRate(kDecelerationRateFast);
    setDelegate(this);
    // layoutSubviews() places the page views itself, from their page numbers and the current
    // width.
    setAutoresizesSubviews(false);
}

PDFHorizontalScrollView::~PDFHorizontalScrollView() {
    // Unhooked while this object is still whole, so the base class's teardown has no delegate to
    // call back into.
    setDelegate(nullptr);
}

const std::vector<QPointer<PDFContentView>>& PDFHorizontalScrollView::contentViews() {
    // A QPointer turns null when its view is destroyed, so one lost view is enough to have the set
    // made anew.
    const bool complete =
        contentViews_.size() == kViews &&
        std::all_of(contentViews_.begin(), contentViews_.end(),
                    [](const QPointer<PDFContentView>& v) { return !v.isNull(); });
    if (complete) {
        return contentViews_;
    }
    contentViews_.clear();
    const QRectF b = bounds();
    PDFScrollViewDelegate* delegate = psDelegate();
    for (std::size_t i = 0; i < kViews; ++i) {
        auto* view = new PDFContentView(QRectF(0, 0, b.width(), b.height()),
                                        delegate ? delegate->api() : std::shared_ptr<PDFAPI>());
        view->setZoomedCallBack(
            [self = QPointer<PDFHorizontalScrollView>(this)](PDFContentView* sender, double scale) {
                if (self) {
                    self->updateContentsZoomScale(sender, scale);
                }
            });
        addSubview(view);
        contentViews_.emplace_back(view);
    }
    return contentViews_;
}

PDFContentView* PDFHorizontalScrollView::viewAt(std::size_t index) {
    return contentViews()[index];
}

PDFContentView* PDFHorizontalScrollView::currentPDFContentView() {
    return viewAt(kCurrent);
}

PDFContentView* PDFHorizontalScrollView::leftPDFContentView() {
    return viewAt(kLeft);
}

PDFContentView* PDFHorizontalScrollView::rightPDFContentView() {
    return viewAt(kRight);
}

void PDFHorizontalScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const QRectF b = bounds();
    for (const QPointer<PDFContentView>& view : contentViews_) {
        if (view) {
            // At width 320, page 4 sits at x = 1280. The view before the first page has page -1
            // and sits at -320, left of the content.
            view->setFrame(QRectF(view->page() * b.width(), 0, b.width(), b.height()));
        }
    }
}

void PDFHorizontalScrollView::setPageCount(qint64 count) {
    // Scroll notifications raised while the size changes must not turn the page. The earlier value
    // is put back at the end, so a pause set by the caller survives.
    const bool paused = pause_;
    pause_ = true;
    pageCount_ = count;
    setContentSize(QSizeF(count * bounds().width(), bounds().height()));
    pause_ = paused;
}

void PDFHorizontalScrollView::loadPage(qint64 page, PDFContentView* view) {
    view->reuse();
    RXLayout::resetOriginX(*view, page * bounds().width());
    view->setPage(page);
    PDFScrollViewDelegate* delegate = psDelegate();
    // Beside the first and the last slot there is no page to ask for.
    if (!delegate || page < 0 || page >= pageCount_) {
        return;
    }
    if (platform::View* extra = delegate->viewForPage(page)) {
        view->displayExtraView(extra);
        return;
    }
    const platform::Image image = delegate->renderImageForPage(page);
    if (!image.isNull()) {
        view->loadImage(image);
        return;
    }
    // With no image yet, the view gets the page's fitted size, computed from the slot's width less
    // the page gap; loadImage() can supply the picture later.
    const QSizeF size(bounds().width() - PDFContentView::kPageGap, bounds().height());
    view->loadImageBounds(delegate->sizeToFit(size, page));
}

// Takes an image for one of the three loaded pages and drops the rest: with page 5 current, images
// for 4, 5 and 6 are accepted.
void PDFHorizontalScrollView::loadImage(const platform::Image& image, qint64 page) {
    PDFContentView* view = nullptr;
    if (page == currentPage_) {
        view = currentPDFContentView();
    } else if (page == currentPage_ - 1) {
        view = leftPDFContentView();
    } else if (page == currentPage_ + 1) {
        view = rightPDFContentView();
    } else {
        return;
    }
    // Views made before a delegate was set have no document yet, so they receive it here.
    if (!view->api()) {
        if (PDFScrollViewDelegate* delegate = psDelegate()) {
            view->setApi(delegate->api());
        }
    }
    view->loadImage(image);
}

void PDFHorizontalScrollView::nextPage() {
    if (currentPage_ + 1 < pageCount_) {
        // Only the offset moves here; currentPage_ follows from checkPage() as the animated scroll
        // passes the middle between the slots.
        setContentOffset(QPointF((currentPage_ + 1) * bounds().width(), 0), true);
    }
}

void PDFHorizontalScrollView::prePage() {
    if (currentPage_ > 0) {
        setContentOffset(QPointF((currentPage_ - 1) * bounds().width(), 0), true);
    }
}

void PDFHorizontalScrollView::jumpToPage(qint64 page) {
    // Renders of the pages left behind would only delay the new one.
    ReaderManager::sharedManager().queue().cancelAllOperations();
    const qint64 n = std::min(page, pageCount_ - 1);
    // Set before the offset moves, so that checkPage() finds the page unchanged and does not
    // rotate the views just loaded. For page 3 at width 320 the offset is 960, and floor((960 +
    // 160) / 320) is 3 again.
    currentPage_ = n;
    loadPage(n, currentPDFContentView());
    currentPDFContentView()->loadTile();
    loadPage(n + 1, rightPDFContentView());
    loadPage(n - 1, leftPDFContentView());
    setContentOffset(QPointF(n * bounds().width(), 0));
    if (PDFScrollViewDelegate* delegate = psDelegate()) {
        // The right view has already asked for n + 1, so preloading starts one page further on.
        delegate->preLoadPages(n + 2, 2);
    }
}

void PDFHorizontalScrollView::updateScale(double scale, const QPointF& offset) {
    const double zoom = PDFZoomValues::storedZoom(scale);
    const QPointF fraction = PDFZoomValues::storedOffset(offset);
    PDFContentView* current = currentPDFContentView();
    current->setZoomScale(zoom, fraction);
    current->loadTile();
    updateContentsZoomScale(current, zoom);
}

void PDFHorizontalScrollView::updateContentsZoomScale(PDFContentView* sender, double scale) {
    // Reports from a neighbour end here, including any raised by the zoom set below, so the views
    // cannot drive each other in a loop.
    if (sender != currentPDFContentView()) {
        return;
    }
    for (PDFContentView* neighbour : {leftPDFContentView(), rightPDFContentView()}) {
        neighbour->scrollView()->setZoomScale(scale, false);
        neighbour->scrollView()->setContentOffset(QPointF(0, 0));
    }
}

double PDFHorizontalScrollView::currentPageScale() const {
    // Reads the member rather than contentViews(), so that asking for the scale creates no views;
    // until they exist the answer is 1.
    const auto& views = contentViews_;
    return views.size() == kViews && views[kCurrent] ? views[kCurrent]->scrollView()->zoomScale()
                                                     : 1;
}

QPointF PDFHorizontalScrollView::currentPageOffset() const {
    const auto& views = contentViews_;
    return views.size() == kViews && views[kCurrent] ? views[kCurrent]->pdfContentOffset()
                                                     : QPointF();
}

void PDFHorizontalScrollView::zoomToLocation(const QPointF& point) {
    PDFContentView* current = currentPDFContentView();
    current->zoomToLocation(convertPointToView(point, current->scrollView()));
}

double PDFHorizontalScrollView::zoomIncrement() {
    return ZoomPDF::increaseZoomScale(*currentPDFContentView()->scrollView());
}

double PDFHorizontalScrollView::zoomDecrement() {
    return ZoomPDF::decreaseZoomScale(*currentPDFContentView()->scrollView());
}

// ---- Paging ----

void PDFHorizontalScrollView::scrollViewDidScroll(platform::ScrollView*) {
    if (!pause_) {
        checkPage();
    }
}

void PDFHorizontalScrollView::checkPage() {
    const qreal w = bounds().width();
    if (w <= 0) {
        return;
    }
    // Adding half a width rounds to the nearest slot: at width 320, offset 479 still gives page 1
    // and offset 480 gives page 2.
    const auto d = qint64(std::floor((contentOffset().x() + w / 2) / w));
    if (d == currentPage_) {
        return;
    }
    // Makes sure all three views exist before the code below indexes the member directly.
    contentViews();
    PDFContentView* moved = nullptr;
    qint64 movedPage = 0;
    if (d > currentPage_) {
        // The previous page's view goes round to show the page after the new one.
        moved = contentViews_[kLeft];
        // Going from page 5 to 6, views holding 4, 5, 6 become 5, 6, 4, and the last one is then
        // loaded with page 7.
        std::rotate(contentViews_.begin(), contentViews_.begin() + 1, contentViews_.end());
        movedPage = d + 1;
    } else {
        moved = contentViews_[kRight];
        // The mirror case: going from page 5 to 4, views holding 4, 5, 6 become 6, 4, 5, and the
        // first one is then loaded with page 3.
        std::rotate(contentViews_.rbegin(), contentViews_.rbegin() + 1, contentViews_.rend());
        movedPage = d - 1;
    }
    // Updated before the delegate is told, so a delegate that reads currentPage() in
    // pageDidChange() sees the new page.
    currentPage_ = d;
    PDFScrollViewDelegate* delegate = psDelegate();
    if (delegate) {
        delegate->pageDidChange(d);
    }
    loadPage(movedPage, moved);
    currentPDFContentView()->loadTile();
    if (delegate) {
        delegate->preLoadPages(d + 2, 2);
    }
}

bool PDFHorizontalScrollView::panShouldBegin(platform::PanGestureRecognizer* pan) {
    hysteresisX_ = pan->translationInView(this).x();
    return ScrollView::panShouldBegin(pan);
}

void PDFHorizontalScrollView::scrollViewWillBeginDragging(platform::ScrollView*) {
    dragStartX_ = contentOffset().x();
}

void PDFHorizontalScrollView::scrollViewWillEndDragging(platform::ScrollView*,
                                                        const QPointF& velocity,
                                                        QPointF* targetContentOffset) {
    // The finger's whole way: what the pan took before the content followed it, and after.
    const qreal t = hysteresisX_ + panGestureRecognizer()->translationInView(this).x();
    // A target 6 points or more from the start is left as paging chose it; adding a width as well
    // would skip a page.
    if (std::abs(dragStartX_ - targetContentOffset->x()) >= kSnapBackSlack) {
        return;
    }
    const qreal width = bounds().width();
    // A finger moving left gives a negative t and leads to the next page. With width 320, a drag
    // that began at 640 and would return there, t = -45 and no velocity, the target becomes 960.
    if (velocity.x() > kTurnVelocity || t < -kTurnDistance) {
        targetContentOffset->rx() += width;
    } else if (velocity.x() < -kTurnVelocity || t > kTurnDistance) {
        targetContentOffset->rx() -= width;
    }
}
