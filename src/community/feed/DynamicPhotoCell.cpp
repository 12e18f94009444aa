#include "src/community/feed/DynamicPhotoCell.h"

#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"

DynamicPhotoCell::DynamicPhotoCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* image = new platform::ImageView(QRectF(0, 0, frame.width(), frame.width()));
    image->setContentMode(platform::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    contentView()->addSubview(image);
    imageView_ = image;
}

void DynamicPhotoCell::setImageURL(const QString& url) {
    if (url == imageURL_ && !url.isNull()) {
        return;
    }
    imageURL_ = url;
    platform::webimage::setImageWithURL(
        *imageView_, QUrl(url), platform::Image::named(QString::fromLatin1(kPlaceholderImage)));
}

platform::Image DynamicPhotoCell::thumbnailImage() const {
    return imageView_->image();
}

void DynamicPhotoCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const qreal side = bounds().width();
    imageView_->setFrame(QRectF(0, 0, side, side));
}
