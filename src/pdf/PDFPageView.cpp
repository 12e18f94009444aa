/*
 * Shows a page image and keeps a busy indicator centred over it, which each setImage() call starts
 * or stops.
 */
#include "pdf/PDFPageView.h"

#include "pdf/PDFBusyIndicator.h"
#include "ui/RXExtention.h"
#include "util/GeometryFunctions.h"

#include "platform/views/ActivityIndicator.h"

PDFPageView::PDFPageView(const QRectF& frame)
    : ImageView(frame) {
    setBackgroundColor(Qt::transparent);
    indictor_ = PDFBusyIndicator::make();
    indictor_->setCenter(rectCenterPoint(bounds()));
    addSubview(indictor_);
}

// Only unhides the view: the old image and page number stay until the caller sets new ones.
void PDFPageView::reuse() {
    setHidden(false);
}

void PDFPageView::layoutSubviews() {
    ImageView::layoutSubviews();
    indictor_->setCenter(rectCenterPoint(bounds()));
}

void PDFPageView::setImage(const platform::Image& image) {
    ImageView::setImage(image);
    if (!image.isNull() || RXExtention::isShowingPagingAnimation()) {
        indictor_->stopAnimating();
    } else {
        indictor_->startAnimating();
    }
}
