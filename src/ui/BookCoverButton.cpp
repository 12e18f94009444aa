/*
 * Frames a cover with a thin grey border and lays one ribbon view over its top-left corner. The
 * two tag setters match the text against the known tags, load the picture and pass it with a scale
 * to showRibbon(); other texts end in hideRibbon(). The ribbon view is made on first use and then
 * only hidden or refilled.
 */
#include "ui/BookCoverButton.h"

#include "platform/views/ImageView.h"
#include "ui/ImageCanvas.h"
#include "ui/ThemeImages.h"

namespace {
constexpr double kSmallRibbonFactor = 0.75;
}

BookCoverButton::BookCoverButton(const QRectF& frame)
    : WebImageButton(frame) {
    // One point divided by the screen scale is one device pixel: 0.5 points at scale 2.
    imgView()->setBorderWidth(1 / ImageCanvas::screenScale());
    imgView()->setBorderColor(QColor(191, 191, 191));
}

void BookCoverButton::showRibbon(const platform::Image& image, double factor) {
    if (image.isNull()) {
        hideRibbon();
        return;
    }
    if (!ribbonView_) {
        auto* ribbon = new platform::ImageView();
        // Touches pass through the ribbon to the button below it.
        ribbon->setUserInteractionEnabled(false);
        addSubview(ribbon);
        ribbonView_ = ribbon;
    }
    ribbonView_->setImage(image);
    // A 40 x 20 picture at factor 0.75 gets a 30 x 15 frame.
    ribbonView_->setFrame(QRectF(QPointF(0, 0), image.size() * factor));
    ribbonView_->setHidden(false);
    bringSubviewToFront(ribbonView_);
}

void BookCoverButton::hideRibbon() {
    if (ribbonView_) {
        ribbonView_->setHidden(true);
    }
}

void BookCoverButton::setSalesTag(const QString& tag) {
    if (tag == QString::fromUtf8(kPaperTag)) {
        showRibbon(platform::Image::named(QString::fromLatin1(kPaperRibbonName)), 1);
    } else {
        hideRibbon();
    }
}

void BookCoverButton::setSmallSalesTag(const QString& tag) {
    if (tag == QString::fromUtf8(kPaperTag)) {
        showRibbon(platform::Image::named(QString::fromLatin1(kPaperRibbonName)),
                   kSmallRibbonFactor);
    } else if (tag == QString::fromLatin1(kZestTag)) {
        showRibbon(ThemeImages::tob_themeImageNamed(QString::fromLatin1(kVipRibbonName)),
                   kSmallRibbonFactor);
    } else {
        hideRibbon();
    }
}
