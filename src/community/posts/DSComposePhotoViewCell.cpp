/*
 * A photo tile stacks an add button, a picture carrying an upload mark and a spinner, and a delete
 * button on top. setAsset switches between the add look and the photo look and registers the tile
 * as the asset's view delegate; from then on the upload callbacks adjust the delete button, the
 * spinner and the mark. The tile withdraws that registration when it changes asset or is
 * destroyed, but only while the asset still points at it.
 */
#include "src/community/posts/DSComposePhotoViewCell.h"

#include "src/community/posts/WVAsset.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

DSComposePhotoViewCell::DSComposePhotoViewCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    setBackgroundColor(Qt::transparent);
    platform::View* content = contentView();

    auto* add = new platform::Button(platform::Button::Type::Custom, content->bounds());
    add->setExclusiveTouch(true);
    add->setImage(platform::Image::named(QString::fromLatin1(kAddPhotoImage)));
    content->addSubview(add);
    addPhotoButton_ = add;

    auto* image = new platform::ImageView(content->bounds());
    image->setBackgroundColor(Qt::transparent);
    image->setContentMode(platform::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->setUserInteractionEnabled(true);
    content->addSubview(image);
    imageView_ = image;

    // An upload mark, shown for an uploaded photo; it has no picture of its own.
    auto* result = new platform::ImageView(QRectF());
    result->setHidden(true);
    image->addSubview(result);
    uploadResultView_ = result;

    auto* remove = new platform::Button(platform::Button::Type::Custom, QRectF());
    remove->setContentEdgeInsets(platform::EdgeInsets{kDeleteButtonInset, kDeleteButtonInset,
                                                      kDeleteButtonInset, kDeleteButtonInset});
    remove->setImage(platform::Image::named(QString::fromLatin1(kDeletePhotoImage)));
    content->addSubview(remove);
    deletePhotoButton_ = remove;

    auto* indicator =
        new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge);
    image->addSubview(indicator);
    processIndicator_ = indicator;
    setNeedsLayout();
}

DSComposePhotoViewCell::~DSComposePhotoViewCell() {
    // The asset is shared and can outlive the tile, so it must not keep a pointer to it. If
    // another tile has registered since, that registration is left alone.
    if (asset_ && asset_->viewDelegate() == this) {
        asset_->setViewDelegate(nullptr);
    }
}

void DSComposePhotoViewCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    addPhotoButton_->setFrame(bounds);
    imageView_->setFrame(bounds);
    uploadResultView_->setFrame(imageView_->bounds());
    // On an 80-point tile the button starts at x = 80 - 40 = 40, and the insets of 5 leave 30 × 30
    // for its image.
    deletePhotoButton_->setFrame(QRectF(imageView_->frame().width() - kDeleteButtonSide, 0,
                                        kDeleteButtonSide, kDeleteButtonSide));
    const QSizeF spinner = processIndicator_->frame().size();
    processIndicator_->setFrame(QRectF(
        QPointF((bounds.width() - spinner.width()) / 2, (bounds.height() - spinner.height()) / 2),
        spinner));
}

void DSComposePhotoViewCell::setAsset(const std::shared_ptr<WVAsset>& asset) {
    if (!asset) {
        if (asset_ && asset_->viewDelegate() == this) {
            asset_->setViewDelegate(nullptr);
        }
        asset_.reset();
        addPhotoButton_->setHidden(false);
        // The mark and the spinner are subviews of the picture, so hiding it hides them too.
        imageView_->setHidden(true);
        deletePhotoButton_->setHidden(true);
        processIndicator_->stopAnimating();
        return;
    }
    imageView_->setHidden(false);
    addPhotoButton_->setHidden(true);
    deletePhotoButton_->setHidden(false);
    // Setting the same asset again, as a reload can do, keeps the picture and the registration;
    // only the upload state below is applied anew.
    if (asset != asset_) {
        if (asset_ && asset_->viewDelegate() == this) {
            asset_->setViewDelegate(nullptr);
        }
        asset_ = asset;
        asset->setViewDelegate(this);
        imageView_->setImage(asset->photo());
    }
    // This comes last because it overrides the delete button shown above: a waiting, uploading or
    // uploaded photo has it hidden.
    updateUploadStatus(asset->uploadStatus());
}

void DSComposePhotoViewCell::loadImageIfNeeded() {
    if (asset_ && !asset_->photo().isNull() && imageView_->image().isNull()) {
        imageView_->setImage(asset_->photo());
    }
}

// The progress figure is not used; a report of progress is enough to withdraw the delete button.
void DSComposePhotoViewCell::updateUploadProgress(float) {
    deletePhotoButton_->setHidden(true);
}

void DSComposePhotoViewCell::updateUploadStatus(qint32 status) {
    switch (status) {
    case WVAsset::NotUploaded:
    case WVAsset::Failed:
        processIndicator_->stopAnimating();
        uploadResultView_->setHidden(true);
        deletePhotoButton_->setHidden(false);
        break;
    case WVAsset::Waiting:
    case WVAsset::Uploading:
        processIndicator_->startAnimating();
        uploadResultView_->setHidden(true);
        deletePhotoButton_->setHidden(true);
        break;
    case WVAsset::Uploaded:
        processIndicator_->stopAnimating();
        uploadResultView_->setHidden(false);
        deletePhotoButton_->setHidden(true);
        break;
    // An unknown status leaves the spinner, the mark and the delete button as they were.
    default:
        break;
    }
}
