#pragma once
// One square photo tile of a post's photo row: the sized picture, loaded through the image
// loader with a placeholder, and the full-size address the image browser opens.

#include "src/community/feed/RXTweetImageThumbnailDisplayer.h"

#include "platform/views/CollectionViewCell.h"

#include <QtCore/QPointer>

namespace platform {
class CollectionView;
class CollectionViewDataSource;
class CollectionViewDelegate;
} // namespace platform

class DynamicPhotoCell : public platform::CollectionViewCell,
                         public RXTweetImageThumbnailDisplayer {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "dynamicPhotoCell";
    static constexpr char kPlaceholderImage[] = "Dynamic_Default_Image";

    explicit DynamicPhotoCell(const QRectF& frame = QRectF());

    // A row of these tiles, `side` square and `spacing` apart, that neither scrolls nor shows
    // indicators; `owner` answers its items and taps.
    template <class Owner>
    static platform::CollectionView* photoRow(const QRectF& frame, double side, double spacing,
                                              Owner* owner) {
        return photoRow(frame, side, spacing, owner, owner);
    }
    static platform::CollectionView* photoRow(const QRectF& frame, double side, double spacing,
                                              platform::CollectionViewDataSource* dataSource,
                                              platform::CollectionViewDelegate* delegate);

    const QString& imageURL() const { return imageURL_; }
    // Loads `url` with the placeholder; the same address again changes nothing.
    void setImageURL(const QString& url);
    platform::ImageView* imageView() const override { return imageView_; }
    QString originImageURL() const override { return originImageURL_; }
    void setOriginImageURL(const QString& url) override { originImageURL_ = url; }
    platform::Image thumbnailImage() const override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> imageView_;
    QString imageURL_;
    QString originImageURL_;
};
