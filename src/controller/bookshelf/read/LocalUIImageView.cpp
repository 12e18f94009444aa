/*
 * Adds two rules to the platform image view: a null image is swapped for a grey square before it
 * reaches the base class, and a stored mode number is translated into a content mode.
 */
#include "controller/bookshelf/read/LocalUIImageView.h"

#include "epub/layout/KXTextAttachment.h"
#include "ui/FlatUI.h"

#include <QtGui/QColor>

LocalUIImageView::LocalUIImageView(const QRectF& frame)
    : platform::ImageView(frame) {}

LocalUIImageView::~LocalUIImageView() = default;

void LocalUIImageView::setImage(const platform::Image& image) {
    if (image.isNull()) {
        platform::ImageView::setImage(FlatUI::imageWithColorWidth(
            QColor(kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey), kPlaceholderSide));
        return;
    }
    platform::ImageView::setImage(image);
}

void LocalUIImageView::setFullscreenContentMode(qint32 mode) {
    fullscreenContentMode_ = mode;
    switch (mode) {
    case KXTextAttachment::ScaleToFill:
        setContentMode(platform::ContentMode::ScaleToFill);
        break;
    case KXTextAttachment::AspectFit:
        setContentMode(platform::ContentMode::ScaleAspectFit);
        break;
    default:
        setContentMode(platform::ContentMode::ScaleAspectFill);
        break;
    }
    // Aspect fit can leave bars beside the picture, which then show black; aspect fill can
    // overflow the frame, which clipping cuts off.
    setBackgroundColor(Qt::black);
    setClipsToBounds(true);
}
