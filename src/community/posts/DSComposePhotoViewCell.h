#pragma once
// One tile of the composer's photo strip: a picked photo with its delete button and an upload
// indicator, or, with no asset, the button that adds photos. The tile follows its asset's upload
// state through the asset's view delegate.

#include "src/community/posts/WVAssetUIDeleagte.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>

#include <memory>

class WVAsset;

class DSComposePhotoViewCell : public platform::CollectionViewCell, public WVAssetUIDeleagte {
    Q_OBJECT

public:
    static constexpr char kAddPhotoImage[] = "Add_Photos";
    static constexpr char kDeletePhotoImage[] = "Delete_Photos";
    static constexpr qreal kDeleteButtonSide = 40;
    static constexpr qreal kDeleteButtonInset = 5;

    explicit DSComposePhotoViewCell(const QRectF& frame = QRectF());
    ~DSComposePhotoViewCell() override;

    const std::shared_ptr<WVAsset>& asset() const { return asset_; }
    // Null: the add tile. An asset: its photo, its delete button and its upload state now.
    void setAsset(const std::shared_ptr<WVAsset>& asset);

    platform::Button* deletePhotoButton() const { return deletePhotoButton_; }
    platform::Button* addPhotoButton() const { return addPhotoButton_; }
    platform::ImageView* imageView() const { return imageView_; }
    platform::ImageView* uploadResultView() const { return uploadResultView_; }
    platform::ActivityIndicator* processIndicator() const { return processIndicator_; }

    // The asset's picture arrived: shown when the tile shows none yet.
    void loadImageIfNeeded() override;
    // While a photo uploads it cannot be deleted.
    void updateUploadProgress(float progress) override;
    void updateUploadStatus(qint32 status) override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<WVAsset> asset_;
    QPointer<platform::Button> deletePhotoButton_;
    QPointer<platform::Button> addPhotoButton_;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::ImageView> uploadResultView_;
    QPointer<platform::ActivityIndicator> processIndicator_;
};
