#include "pdf/PDFContentView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "pdf/PDFAPI.h"
#include "pdf/PDFBusyIndicator.h"
#include "pdf/PDFZoomValues.h"
#include "pdf/ScrollViewZoomPDF.h"
#include "ui/RXExtention.h"
#include "util/GeometryFunctions.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"

#include <algorithm>
#include <cmath>
#include <utility>

PDFContentView::PDFContentView(const QRectF& frame, std::shared_ptr<PDFAPI> api)
    : View(frame)
    , api_(std::move(api)) {
    auto* scrollView = new platform::ScrollView(innerFrame());
    scrollView->setDelegate(this);
    scrollView->setMinimumZoomScale(PDFZoomValues::kMinimumZoom);
    scrollView->setMaximumZoomScale(PDFZoomValues::kMaximumZoom);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setDecelerationRate(platform::ScrollView::kDecelerationRateFast);
    scrollView->setBackgroundColor(Qt::transparent);
    addSubview(scrollView);
    scrollView_ = scrollView;

    const QRectF inner(QPointF(), scrollView->bounds().size());
    auto* imageView = new platform::ImageView(inner);
    imageView->setBackgroundColor(Qt::transparent);
    scrollView->addSubview(imageView);
    imageView_ = imageView;
    auto* tileView = new platform::ImageView(inner);
    tileView->setBackgroundColor(Qt::transparent);
    scrollView->addSubview(tileView);
    tileView_ = tileView;

    indictor_ = PDFBusyIndicator::make();
    indictor_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                   FlexibleBottomMargin);
    indictor_->setCenter(rectCenterPoint(scrollView->frame()));
    addSubview(indictor_);
    setBackgroundColor(Qt::transparent);
}

PDFContentView::~PDFContentView() {
    // Renders still queued for this page need not run.
    ++*tileStamp_;
    if (scrollView_) {
        scrollView_->setDelegate(nullptr);
    }
}

QRectF PDFContentView::innerFrame() const {
    const QRectF b = bounds();
    return {kPageGap, 0, b.width() - kPageGap, b.height()};
}

void PDFContentView::layoutSubviews() {
    View::layoutSubviews();
    scrollView_->setFrame(innerFrame());
}

void PDFContentView::reuse() {
    indictor_->stopAnimating();
    imageView_->setImage(platform::Image());
    removeTile();
    scrollView_->setContentOffset(QPointF(0, 0));
    if (extraView_) {
        extraView_->removeFromSuperview();
    }
    extraView_ = nullptr;
}

void PDFContentView::startIndicatorUnlessPaging() {
    if (!RXExtention::isShowingPagingAnimation()) {
        indictor_->startAnimating();
    }
}

void PDFContentView::loadImage(const platform::Image& image) {
    if (image.isNull()) {
        startIndicatorUnlessPaging();
        return;
    }
    indictor_->stopAnimating();
    imageView_->setImage(image);
    sizeImageView(image.size());
}

void PDFContentView::loadImageBounds(const QSizeF& size) {
    startIndicatorUnlessPaging();
    sizeImageView(size);
}

void PDFContentView::sizeImageView(const QSizeF& size) {
    // A reused page keeps the zoom its neighbour had: the image view is sized unzoomed and
    // shown at that zoom.
    imageView_->setBounds(QRectF(QPointF(), size));
    const QRectF zoomed = imageView_->frame();
    imageView_->setCenter(imageView_->center() - zoomed.topLeft());
    scrollView_->setContentSize(imageView_->frame().size());
    layoutImageView();
}

void PDFContentView::layoutImageView() {
    const QSizeF bounds = scrollView_->bounds().size();
    QRectF frame = imageView_->frame();
    const qreal x =
        frame.width() < bounds.width() ? std::floor((bounds.width() - frame.width()) / 2) : 0;
    const qreal y =
        frame.height() < bounds.height() ? std::floor((bounds.height() - frame.height()) / 2) : 0;
    imageView_->setCenter(imageView_->center() + QPointF(x, y) - frame.topLeft());
}

void PDFContentView::displayExtraView(platform::View* view) {
    if (extraView_ || !view) {
        return;
    }
    extraView_ = view;
    view->setFrame(scrollView_->frame());
    addSubview(view);
}

void PDFContentView::setZoomScale(double scale, const QPointF& offset) {
    scrollView_->setZoomScale(std::max(scale, PDFZoomValues::kMinimumZoom), false);
    const QSizeF content = scrollView_->contentSize();
    const QPointF wanted(std::max<qreal>(offset.x(), 0) * content.width(),
                         std::max<qreal>(offset.y(), 0) * content.height());
    scrollView_->setContentOffset(ZoomPDF::fitOffset(*scrollView_, wanted));
    layoutImageView();
}

QPointF PDFContentView::pdfContentOffset() const {
    const QSizeF content = scrollView_->contentSize();
    const QPointF offset = scrollView_->contentOffset();
    // An empty page has no position within it.
    return {content.width() > 0 ? offset.x() / content.width() : 0,
            content.height() > 0 ? offset.y() / content.height() : 0};
}

void PDFContentView::zoomToLocation(const QPointF& point) {
    if (extraView_) {
        return;
    }
    ZoomPDF::updateZoomScaleWithCenter(*scrollView_, point, true);
}

void PDFContentView::setTileRequest(const QRectF& frame, double scale) {
    tileFrame_ = frame;
    tileScale_ = scale;
    ++*tileStamp_;
}

void PDFContentView::removeTile() {
    setTileRequest(QRectF(), 1);
    tileView_->setImage(platform::Image());
}

void PDFContentView::loadTile() {
    const double zoom = scrollView_->zoomScale();
    if (zoom < PDFZoomValues::kTileThreshold) {
        removeTile();
        return;
    }
    const QRectF frame = scrollView_->bounds() & imageView_->frame();
    if (frame.isEmpty()) {
        setTileRequest(QRectF(), tileScale_);
        return;
    }
    setTileRequest(frame, zoom);

    // The image is centred when narrower (or lower) than the screen: its tile starts at its
    // own edge.
    const QPointF offset = scrollView_->contentOffset();
    const QPointF imageOrigin = imageView_->frame().topLeft();
    const QRectF tileRect(offset.x() < imageOrigin.x() ? 0 : frame.x(),
                          offset.y() < imageOrigin.y() ? 0 : frame.y(), frame.width(),
                          frame.height());

    const quint64 stamp = tileStamp_->load();
    auto op = platform::Operation::fromBlock(
        [self = QPointer<PDFContentView>(this), wanted = tileStamp_, stamp, api = api_,
         page = page_, screenSize = scrollView_->bounds().size(), tileRect, zoom, frame] {
            if (wanted->load() != stamp) {
                return;
            }
            platform::Image image;
            if (api) {
                image = api->renderTileWithPage(int(page), screenSize, tileRect, zoom);
            }
            platform::DispatchQueue::main()->async([self, frame, zoom, image] {
                if (self) {
                    self->showTile(frame, zoom, image);
                }
            });
        });
    op->setQualityOfService(platform::Operation::QualityOfService::UserInitiated);
    ReaderManager::sharedManager().queue().insertOperation(op);
}

void PDFContentView::showTile(const QRectF& frame, double scale, const platform::Image& image) {
    if (frame != tileFrame_ || scale != tileScale_) {
        return;
    }
    tileView_->setFrame(frame);
    tileView_->setImage(image);
}

// ---- Scroll view delegate ----

platform::View* PDFContentView::viewForZoomingInScrollView(platform::ScrollView*) {
    return imageView_;
}

void PDFContentView::scrollViewDidScrollToTop(platform::ScrollView*) {
    loadTile();
}

void PDFContentView::scrollViewDidEndScrollingAnimation(platform::ScrollView*) {
    loadTile();
}

void PDFContentView::scrollViewDidEndDecelerating(platform::ScrollView*) {
    loadTile();
}

void PDFContentView::scrollViewDidEndDragging(platform::ScrollView*, bool willDecelerate) {
    if (!willDecelerate) {
        loadTile();
    }
}

void PDFContentView::scrollViewWillBeginZooming(platform::ScrollView*, platform::View*) {
    removeTile();
}

void PDFContentView::scrollViewDidEndZooming(platform::ScrollView*, platform::View*, qreal scale) {
    loadTile();
    if (zoomedCallBack_) {
        zoomedCallBack_(this, scale);
    }
}

void PDFContentView::scrollViewDidZoom(platform::ScrollView*) {
    layoutImageView();
}
