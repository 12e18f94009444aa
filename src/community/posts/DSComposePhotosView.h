#pragma once
// The photo strip of the new-post composer: up to three 80-point tiles in a horizontal
// collection, the picked photos followed by an add tile while there is room. Its asset list is
// the composer's list of photos (the picker appends and removes there directly); the delete
// buttons remove photos, and a tap on a photo opens the photos full screen, where unmarking a
// photo takes it out of the post and marking it again puts it back at the end.

#include "src/community/posts/WVAsset.h"

#include "platform/components/PhotoBrowser.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class ShowPhotoAlbumDelegate;

class DSComposePhotosView : public platform::View,
                            public platform::CollectionViewDataSource,
                            public platform::FlowLayoutDelegate,
                            public platform::PhotoBrowserDelegate {
    Q_OBJECT

public:
    using Assets = std::vector<std::shared_ptr<WVAsset>>;

    static constexpr char kPhotoCellIdentifier[] = "kPhotoCellIdentifier";
    static constexpr qreal kItemSide = 80;
    static constexpr int kMaximumTiles = 3;

    explicit DSComposePhotosView(const QRectF& frame = QRectF());
    ~DSComposePhotosView() override;

    platform::CollectionView* collectionView() const { return collectionView_; }
    // The post's photos in order; whoever changes it reloads the collection.
    Assets& assetsArray() { return assetsArray_; }
    const Assets& assetsArray() const { return assetsArray_; }
    ShowPhotoAlbumDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ShowPhotoAlbumDelegate* delegate) { delegate_.reset(delegate); }
    // The full-screen browser while it is open.
    platform::PhotoBrowser* photoBrowser() const { return photoBrowser_; }

    void showPhotoAlbum();
    // The delete button of the photo at `index`.
    void deleteView(int index);
    // Opens the photo at `index` full screen over the key window.
    void showPhotoAtIndex(int index);

    // ---- Collection ----
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

    // ---- Browser ----
    int numberOfPhotosInPhotoBrowser(platform::PhotoBrowser* browser) override;
    std::shared_ptr<platform::PhotoBrowserPhoto>
    photoBrowserPhotoAtIndex(platform::PhotoBrowser* browser, int index) override;
    bool photoBrowserIsPhotoSelectedAtIndex(platform::PhotoBrowser* browser, int index) override;
    void photoBrowserPhotoAtIndexSelectedChanged(platform::PhotoBrowser* browser, int index,
                                                 bool selected) override;
    void photoBrowserDidFinish(platform::PhotoBrowser* browser) override;

private:
    QPointer<platform::CollectionView> collectionView_;
    Assets assetsArray_;
    platform::WeakDelegate<ShowPhotoAlbumDelegate> delegate_;
    QPointer<platform::PhotoBrowser> photoBrowser_;
    // The photos the browser shows: the strip's list when it opened.
    Assets browserAssets_;
    std::vector<std::shared_ptr<platform::PhotoBrowserPhoto>> browserPhotos_;
};
