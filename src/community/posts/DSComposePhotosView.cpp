/*
 * Keeps the list of picked photos and shows it in two places, a horizontal collection of tiles and
 * a full-screen browser. The tiles are derived from assetsArray_, so the changes made here end in
 * reloadData, which also renews the row numbers the delete buttons carry. Opening the browser
 * copies the list, and the browser's indices refer to those copies while its marks edit
 * assetsArray_. Closing it drops the copies.
 */
#include "src/community/posts/DSComposePhotosView.h"

#include "src/community/posts/DSComposePhotoViewCell.h"
#include "src/community/posts/ShowPhotoAlbumDelegate.h"

#include "platform/components/PhotoBrowserPhoto.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <algorithm>

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The controller at the top of the key window's presentations.
platform::ViewController* topController() {
    platform::Window* window = platform::Application::shared().keyWindow();
    platform::ViewController* top = window ? window->rootViewController() : nullptr;
    // The walk ends at a controller that presents nothing, which is the one free to present the
    // browser. Without a key window the result is null and showPhotoAtIndex does nothing.
    while (top && top->presentedViewController()) {
        top = top->presentedViewController();
    }
    return top;
}

} // namespace

DSComposePhotosView::DSComposePhotosView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    auto* layout = new platform::FlowLayout();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    auto* collection = new platform::CollectionView(bounds(), layout);
    collection->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collection->setBackgroundColor(Qt::transparent);
    collection->setShowsHorizontalScrollIndicator(false);
    collection->setShowsVerticalScrollIndicator(false);
    // The tile class must be registered under the same identifier that cellForItem dequeues with.
    collection->registerCellClass<DSComposePhotoViewCell>(
        QString::fromLatin1(kPhotoCellIdentifier));
    collection->setDataSource(this);
    collection->setDelegate(this);
    addSubview(collection);
    collectionView_ = collection;
}

DSComposePhotosView::~DSComposePhotosView() = default;

void DSComposePhotosView::showPhotoAlbum() {
    if (ShowPhotoAlbumDelegate* target = delegate()) {
        target->showPhotoAlbum();
    }
}

void DSComposePhotosView::deleteView(int index) {
    // The index comes from a button's tag, so it is checked against the list as it is now.
    if (assetsArray_.empty() || index < 0 || index >= int(assetsArray_.size())) {
        return;
    }
    assetsArray_.erase(assetsArray_.begin() + index);
    collectionView_->reloadData();
}

// ---- Collection ----

int DSComposePhotosView::numberOfItems(platform::CollectionView*, int) {
    // No photos give 1 tile, the add tile. Two give min(3, 3) = 3, two photos and the add tile.
    // Three give min(4, 3) = 3, so the add tile drops out.
    return std::min(int(assetsArray_.size()) + 1, kMaximumTiles);
}

platform::CollectionViewCell*
DSComposePhotosView::cellForItem(platform::CollectionView* collectionView,
                                 const platform::IndexPath& indexPath) {
    auto* cell = qobject_cast<DSComposePhotoViewCell*>(
        collectionView->dequeueReusableCell(QString::fromLatin1(kPhotoCellIdentifier), indexPath));
    if (!cell) {
        return nullptr;
    }
    cell->addPhotoButton()->setHidden(false);
    // A reused tile drops the actions of what it showed before.
    cell->addPhotoButton()->removeTarget(this, platform::Control::AllEvents);
    cell->deletePhotoButton()->removeTarget(this, platform::Control::AllEvents);
    const int row = indexPath.item();
    // The row just past the last photo is the add tile: with two photos, rows 0 and 1 are photos
    // and row 2 adds.
    if (row == int(assetsArray_.size())) {
        cell->setAsset(nullptr);
        cell->addPhotoButton()->addTarget(
            this, [this](platform::Control*, platform::Event*) { showPhotoAlbum(); },
            platform::Control::TouchUpInside);
    } else if (row < int(assetsArray_.size())) {
        cell->setAsset(assetsArray_[size_t(row)]);
        // The handler reads the row from the tag when tapped. After a removal the following photos
        // move down by one, and the reload gives them their new tags.
        cell->deletePhotoButton()->setTag(row);
        cell->deletePhotoButton()->addTarget(
            this,
            [this](platform::Control* sender, platform::Event*) { deleteView(sender->tag()); },
            platform::Control::TouchUpInside);
    }
    return cell;
}

std::optional<QSizeF> DSComposePhotosView::sizeForItem(platform::CollectionView*,
                                                       platform::CollectionViewLayout*,
                                                       const platform::IndexPath&) {
    return QSizeF(kItemSide, kItemSide);
}

std::optional<platform::EdgeInsets>
DSComposePhotosView::insetForSection(platform::CollectionView*, platform::CollectionViewLayout*,
                                     int) {
    const qreal side = isPad() ? 24 : 16;
    return platform::EdgeInsets{0, side, 0, side};
}

std::optional<qreal>
DSComposePhotosView::minimumLineSpacingForSection(platform::CollectionView*,
                                                  platform::CollectionViewLayout*, int) {
    // In a horizontal layout the line spacing is the gap between columns. With one tile per
    // column, three tiles on a phone take 16 + 3 × 80 + 2 × 8 + 16 = 288 points.
    return isPad() ? 12 : 8;
}

void DSComposePhotosView::didSelectItem(platform::CollectionView*,
                                        const platform::IndexPath& indexPath) {
    // The add tile's row equals the photo count, so selecting it does nothing here; its own button
    // opens the album.
    if (indexPath.item() < int(assetsArray_.size())) {
        showPhotoAtIndex(indexPath.item());
    }
}

void DSComposePhotosView::showPhotoAtIndex(int index) {
    platform::ViewController* host = topController();
    // A browser that is still open blocks a second one, which would otherwise replace the copied
    // lists under it.
    if (!host || photoBrowser_ || index < 0 || index >= int(assetsArray_.size())) {
        return;
    }
    // The browser needs indices that stay put while unmarking shrinks assetsArray_, so it works on
    // a copy of the list.
    browserAssets_ = assetsArray_;
    browserPhotos_.clear();
    for (const auto& asset : browserAssets_) {
        browserPhotos_.push_back(
            std::make_shared<platform::PhotoBrowserLocalPhoto>(asset->photo()));
    }
    if (platform::Window* window = platform::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    auto* browser = new platform::PhotoBrowser(static_cast<platform::PhotoBrowserDelegate*>(this));
    browser->setDisplaySelectionButtons(true);
    browser->setCurrentPhotoIndex(index);
    photoBrowser_ = browser;
    host->presentViewController(browser, true);
}

// ---- Browser ----

int DSComposePhotosView::numberOfPhotosInPhotoBrowser(platform::PhotoBrowser*) {
    return int(browserPhotos_.size());
}

std::shared_ptr<platform::PhotoBrowserPhoto>
DSComposePhotosView::photoBrowserPhotoAtIndex(platform::PhotoBrowser*, int index) {
    return index >= 0 && index < int(browserPhotos_.size()) ? browserPhotos_[size_t(index)]
                                                            : nullptr;
}

bool DSComposePhotosView::photoBrowserIsPhotoSelectedAtIndex(platform::PhotoBrowser*, int index) {
    if (index < 0 || index >= int(browserAssets_.size())) {
        return false;
    }
    const WVAsset& shown = *browserAssets_[size_t(index)];
    // Photos are matched with WVAsset's own comparison, not by pointer, so an equal asset held in
    // another object counts as selected.
    return std::any_of(assetsArray_.begin(), assetsArray_.end(),
                       [&shown](const std::shared_ptr<WVAsset>& asset) { return *asset == shown; });
}

void DSComposePhotosView::photoBrowserPhotoAtIndexSelectedChanged(platform::PhotoBrowser*,
                                                                  int index, bool selected) {
    if (index < 0 || index >= int(browserAssets_.size())) {
        return;
    }
    const std::shared_ptr<WVAsset>& shown = browserAssets_[size_t(index)];
    // Removing first keeps a photo from being listed twice when it is marked again. From A, B, C,
    // unmarking B leaves A, C, and marking it again gives A, C, B, while the browser goes on
    // showing A, B, C.
    std::erase_if(assetsArray_,
                  [&shown](const std::shared_ptr<WVAsset>& asset) { return *asset == *shown; });
    if (selected) {
        assetsArray_.push_back(shown);
    }
    collectionView_->reloadData();
}

void DSComposePhotosView::photoBrowserDidFinish(platform::PhotoBrowser* browser) {
    platform::PhotoBrowserDelegate::photoBrowserDidFinish(browser);
    // Cleared by hand so that showPhotoAtIndex can open a new browser even if the old object has
    // not been destroyed yet.
    photoBrowser_ = nullptr;
    browserAssets_.clear();
    browserPhotos_.clear();
}
