/*
 * Draws the delete zone with one image view, whose picture setDeleteState swaps.
 */
#include "src/controller/bookshelf/CollectionDeleteView.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

CollectionDeleteView::CollectionDeleteView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    auto* image = new platform::ImageView(QRectF(QPointF(0, 0), frame.size()));
    image->setImage(platform::Image::named(QString::fromLatin1(kTrashImageName)));
    addSubview(image);
    // A QPointer, so it turns null if the image view is destroyed first; setDeleteState relies on
    // that.
    imageView_ = image;
}

platform::ImageView* CollectionDeleteView::imageView() const {
    return imageView_;
}

void CollectionDeleteView::setDeleteState(unsigned state) {
    // Kept before the image view is tested, so deleteState() is right even without one.
    deleteState_ = state;
    if (!imageView_) {
        return;
    }
    if (state == DeleteStateNormal) {
        imageView_->setImage(platform::Image::named(QString::fromLatin1(kTrashImageName)));
    } else if (state == DeleteStateHover) {
        imageView_->setImage(platform::Image::named(QString::fromLatin1(kTrashHoverImageName)));
    }
}
