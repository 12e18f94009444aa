/*
 * Shows one photo in a scroll view that acts as its own delegate, with a progress bar and a
 * failure label over the picture. Setting a photo only clears the page; the picture arrives
 * separately through displayImage, which works out the zoom range from the page size. Layout
 * repeats that fit when the page size has changed, and each zoom step recentres the picture.
 * fitScale_ and fittedFor_ carry the last fit between these steps.
 */
#include "platform/components/PhotoBrowserPage.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "platform/views/TapGestureRecognizer.h"

#include <algorithm>

namespace platform {

namespace {

constexpr qreal kProgressWidth = 120;
const QColor kFailureColor(153, 153, 153);

} // namespace

PhotoBrowserPage::PhotoBrowserPage(const QRectF& frame)
    : ScrollView(frame) {
    // The zooming view and the recentring both come from the delegate callbacks below, so giving
    // the page another delegate would break them.
    setDelegate(this);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setBackgroundColor(Qt::black);

    auto* imageView = new ImageView(QRectF());
    imageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(imageView);
    imageView_ = imageView;

    auto* progress = new ProgressView(QRectF(0, 0, kProgressWidth, 2), ProgressView::Style::Bar);
    progress->setHidden(true);
    addSubview(progress);
    progress_ = progress;

    auto* failure = new Label(QRectF());
    failure->setText(QString::fromUtf8(kFailureText));
    failure->setTextColor(kFailureColor);
    failure->setFont(systemFont(14));
    failure->setTextAlignment(TextAlignment::Center);
    failure->setHidden(true);
    addSubview(failure);
    failure_ = failure;

    auto* doubleTap = new TapGestureRecognizer();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addAction([this](GestureRecognizer* recognizer) {
        handleDoubleTap(recognizer->locationInView(imageView_));
    });
    addGestureRecognizer(doubleTap);
    auto* singleTap = new TapGestureRecognizer();
    // Without this, the first tap of a double tap would also run the single tap action.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    singleTap->addAction([this](GestureRecognizer*) {
        if (singleTap_) {
            singleTap_();
        }
    });
    addGestureRecognizer(singleTap);
}

PhotoBrowserPage::~PhotoBrowserPage() = default;

void PhotoBrowserPage::setPhoto(std::shared_ptr<PhotoBrowserPhoto> photo) {
    photo_ = std::move(photo);
    displayImage(Image());
    hideProgress();
}

void PhotoBrowserPage::displayImage(const Image& image) {
    failure_->setHidden(true);
    imageView_->setImage(image);
    // An unset size matches no page size, so if the page has no room yet and the fit gives up,
    // layoutSubviews tries again later.
    fittedFor_ = QSizeF();
    fitImage();
}

// Clears the picture directly and not through displayImage, which would hide the failure label.
// Fitting a null image empties the content size, leaving nothing to scroll.
void PhotoBrowserPage::displayImageFailure() {
    hideProgress();
    imageView_->setImage(Image());
    fitImage();
    failure_->setHidden(false);
    setNeedsLayout();
}

bool PhotoBrowserPage::isShowingFailure() const {
    return !failure_->isHidden();
}

void PhotoBrowserPage::showProgress() {
    progress_->setProgress(0);
    progress_->setHidden(false);
    // The bar is positioned only in layoutSubviews, so a pass is requested whenever it appears.
    setNeedsLayout();
}

void PhotoBrowserPage::hideProgress() {
    progress_->setHidden(true);
}

bool PhotoBrowserPage::isShowingProgress() const {
    return !progress_->isHidden();
}

void PhotoBrowserPage::setProgress(float progress) {
    progress_->setProgress(std::clamp(progress, 0.0f, 1.0f));
}

// The picture at its own size in the zooming view, the zoom range set so the smallest zoom
// fits it to the page.
void PhotoBrowserPage::fitImage() {
    // Zoom returns to 1 before measuring, because the frame and content size set below are those
    // of the unscaled picture.
    setMinimumZoomScale(1);
    setMaximumZoomScale(1);
    setZoomScale(1);
    const Image image = imageView_->image();
    const QSizeF page = bounds().size();
    if (image.isNull() || page.isEmpty()) {
        imageView_->setFrame(QRectF());
        setContentSize(QSizeF());
        fitScale_ = 1;
        return;
    }
    const QSizeF size = image.size();
    imageView_->setTransform(QTransform());
    imageView_->setFrame(QRectF(QPointF(0, 0), size));
    setContentSize(size);
    // The smaller ratio makes the whole picture visible: 2000 by 1000 on a 400 by 800 page gives
    // min(0.2, 0.8) = 0.2, shown as 400 by 200. A picture smaller than the page gets a scale above
    // 1 and is enlarged.
    fitScale_ = std::min(page.width() / size.width(), page.height() / size.height());
    // At least 1, so a large picture can reach its own size. The maximum is raised before the
    // minimum, since a fit scale of 4 would otherwise put the minimum above the maximum of 1.
    setMaximumZoomScale(std::max(fitScale_ * kMaximumZoomOverFit, 1.0));
    setMinimumZoomScale(fitScale_);
    setZoomScale(fitScale_);
    fittedFor_ = page;
    centreImage();
}

void PhotoBrowserPage::centreImage() {
    if (imageView_->image().isNull()) {
        return;
    }
    const QSizeF page = bounds().size();
    QRectF frame = imageView_->frame();
    // A side shorter than the page gets equal margins, so a height of 200 on an 800 page starts at
    // 300. A longer side starts at 0, which keeps its leading edge reachable by scrolling.
    frame.moveLeft(frame.width() < page.width() ? (page.width() - frame.width()) / 2 : 0);
    frame.moveTop(frame.height() < page.height() ? (page.height() - frame.height()) / 2 : 0);
    imageView_->setCenter(frame.center());
}

void PhotoBrowserPage::handleDoubleTap(const QPointF& point) {
    if (imageView_->image().isNull()) {
        return;
    }
    // The small tolerance lets a zoom that differs from the fit only by rounding count as fitted.
    if (zoomScale() > fitScale_ + 0.001) {
        setZoomScale(fitScale_, true);
        return;
    }
    // Zoom in to half the way to the largest zoom, about the tapped point.
    const qreal target = (maximumZoomScale() + fitScale_) / 2;
    // The part of the picture that fills the page at the target zoom: with a fit of 0.2 and a
    // maximum of 1 the target is 0.6, so a 300 by 600 page shows 500 by 1000.
    const QSizeF visible(bounds().width() / target, bounds().height() / target);
    zoomToRect(QRectF(point - QPointF(visible.width() / 2, visible.height() / 2), visible), true);
}

void PhotoBrowserPage::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Refits only after a size change; doing it on every pass would throw away the user's zoom.
    if (fittedFor_ != bounds().size() && !imageView_->image().isNull()) {
        fitImage();
    }
    const QRectF shown = bounds();
    // Placed from the bounds and not from zero, so the bar and label stay in the visible part when
    // scrolling moves the bounds.
    progress_->setCenter(shown.center());
    failure_->setFrame(QRectF(shown.left(), shown.center().y() - 15, shown.width(), 30));
}

View* PhotoBrowserPage::viewForZoomingInScrollView(ScrollView*) {
    return imageView_;
}

void PhotoBrowserPage::scrollViewDidZoom(ScrollView*) {
    centreImage();
}

} // namespace platform
