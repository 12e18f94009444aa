/*
 * Builds the photo tiles of a post and the fixed row that holds them. photoRow() registers this
 * class under the reuse identifier, so the row can create tiles itself and ask its data source to
 * fill them. A tile's picture is loaded from the address given to setImageURL(), and its side
 * follows the cell's width.
 */
#include "src/community/feed/DynamicPhotoCell.h"

#include "platform/components/WebImage.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"

DynamicPhotoCell::DynamicPhotoCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* image = new platform::ImageView(QRectF(0, 0, frame.width(), frame.width()));
    image->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture that isn't square reach past the frame; clipping cuts off that
    // overhang.
    image->setClipsToBounds(true);
    contentView()->addSubview(image);
    imageView_ = image;
}

platform::CollectionView* DynamicPhotoCell::photoRow(const QRectF& frame, double side,
                                                     double spacing,
                                                     platform::CollectionViewDataSource* dataSource,
                                                     platform::CollectionViewDelegate* delegate) {
    auto* layout = new platform::FlowLayout();
    // In a horizontal flow layout the lines are columns, so the line spacing is the gap between
    // neighbouring tiles.
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize(QSizeF(side, side));
    auto* row = new platform::CollectionView(frame, layout);
    row->registerCellClass<DynamicPhotoCell>(QString::fromLatin1(kReuseIdentifier));
    row->setDataSource(dataSource);
    row->setDelegate(delegate);
    row->setScrollEnabled(false);
    row->setShowsHorizontalScrollIndicator(false);
    row->setShowsVerticalScrollIndicator(false);
    row->setBackgroundColor(Qt::transparent);
    return row;
}

void DynamicPhotoCell::setImageURL(const QString& url) {
    // A null address goes on even when it equals the stored one: a new tile starts with a null
    // address and would otherwise not get its placeholder.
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
