// The composer's photo strip and its assets: tiles per photo count, deleting, the browser's
// marks, tiles following upload states (also when reused), an asset's archive, and the album
// looked up by asset URL.

#include "tests/community/newpost/NewPostTestSupport.h"

#include "src/community/posts/DSComposePhotoViewCell.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"

namespace photostriptest {
namespace {

using namespace newposttest;

// Tests the photo strip, its tiles and their assets without a composer around them. Most tests put
// assets straight into the strip's own list and reload, since the tiles are built from that list,
// and deleting or unmarking a photo changes the same list. A tile also follows its asset through
// the asset's view delegate, so a new status or picture shows without a reload. The last two tests
// leave the views aside and cover an asset's archive and the album lookup by URL.
std::shared_ptr<WVAsset> asset(const QString& name) {
    auto made = std::make_shared<WVAsset>();
    made->setAssetPropertyURL(QUrl::fromLocalFile(QStringLiteral("/album/") + name));
    return made;
}

// A strip of its own, laid out in a window.
struct Strip {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // The QPointer does not own the view; it turns null when the view is destroyed.
    QPointer<DSComposePhotosView> view = new DSComposePhotosView(QRectF(0, 0, 375, 80));
    Strip() {
        window->addSubview(view);
        window->makeKeyAndVisible();
        reload();
    }
    // Needed after every direct change to assetsArray(), which the collection does not notice by
    // itself. The layout pass comes before any tile is looked up.
    void reload() {
        view->collectionView()->reloadData();
        window->layoutIfNeeded();
        settle();
    }
    // Gives null both when the collection has no cell for the item and when the cell is of another
    // class, so callers check it before relying on it.
    DSComposePhotoViewCell* tile(int item) const {
        return qobject_cast<DSComposePhotoViewCell*>(
            view->collectionView()->cellForItem(platform::IndexPath(0, item)));
    }
    int tiles() const { return view->collectionView()->numberOfItems(0); }
};

class PhotoStripTest : public NewPostTest {};

TEST_F(PhotoStripTest, TilesFollowThePhotoCount) {
    struct Case {
        int photos;
        int tiles;
        bool addTileLast;
    };
    // The tile count is the smaller of photos + 1 and 3. Two photos give 2 + 1 = 3 with the add
    // tile last; three photos take all the places and the add tile goes. With four in the list
    // there are still three tiles, all of them photos.
    const Case cases[] = {{0, 1, true}, {1, 2, true}, {2, 3, true}, {3, 3, false}, {4, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        Strip strip;
        for (int n = 0; n < c.photos; ++n) {
            strip.view->assetsArray().push_back(asset(QString::number(n)));
        }
        strip.reload();
        ASSERT_EQ(strip.tiles(), c.tiles);
        DSComposePhotoViewCell* last = strip.tile(c.tiles - 1);
        ASSERT_NE(last, nullptr);
        // A tile without an asset is the add tile. Its two buttons are opposites, so a tile offers
        // either adding or deleting.
        EXPECT_EQ(last->asset() == nullptr, c.addTileLast);
        EXPECT_EQ(last->addPhotoButton()->isHidden(), !c.addTileLast);
        EXPECT_EQ(last->deletePhotoButton()->isHidden(), c.addTileLast);
    }
}

TEST_F(PhotoStripTest, DeletingTheMiddlePhotoBringsTheAddTileBack) {
    Strip strip;
    const auto a = asset(QStringLiteral("a"));
    const auto b = asset(QStringLiteral("b"));
    const auto c = asset(QStringLiteral("c"));
    strip.view->assetsArray() = {a, b, c};
    strip.reload();
    // Goes through the tile's button and not deleteView, so the path from the tile back to the
    // strip is tested too.
    strip.tile(1)->deletePhotoButton()->sendActionsForControlEvents(
        platform::Control::TouchUpInside);
    settle();
    EXPECT_EQ(strip.view->assetsArray(), (DSComposePhotosView::Assets{a, c}));
    ASSERT_EQ(strip.tiles(), 3);
    // With a and c left at items 0 and 1, item 2 has to be the add tile again.
    EXPECT_EQ(strip.tile(2)->asset(), nullptr);
    // An index outside the list changes nothing.
    strip.view->deleteView(5);
    strip.view->deleteView(-1);
    EXPECT_EQ(strip.view->assetsArray().size(), 2u);
}

TEST_F(PhotoStripTest, TilesShowTheirAssetsUploadStateAlsoWhenReused) {
    struct Case {
        qint32 status;
        bool spinning;
        bool resultShown;
        bool deleteShown;
    };
    // Waiting and Uploading look the same, and both hide the delete button, so a photo cannot be
    // taken out while it is on its way. Failed looks like NotUploaded: the photo can be deleted
    // again.
    const Case cases[] = {
        {WVAsset::NotUploaded, false, false, true}, {WVAsset::Waiting, true, false, false},
        {WVAsset::Uploading, true, false, false},   {WVAsset::Uploaded, false, true, false},
        {WVAsset::Failed, false, false, true},
    };
    // One tile serves all the rows. Each row leaves it spinning, so the Uploaded and Failed rows
    // pass only if setAsset clears what the last photo left behind.
    DSComposePhotoViewCell tile(QRectF(0, 0, 80, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A tile reused for another photo shows that photo's state at once.
        const auto shown = asset(QString::number(c.status));
        // The status is set before the tile gets the asset, so the first three checks depend on
        // setAsset reading the state and not on a later change.
        shown->updateUploadStatus(c.status);
        tile.setAsset(shown);
        EXPECT_EQ(tile.processIndicator()->isAnimating(), c.spinning);
        EXPECT_EQ(!tile.uploadResultView()->isHidden(), c.resultShown);
        EXPECT_EQ(!tile.deletePhotoButton()->isHidden(), c.deleteShown);
        // Later changes reach the tile through the asset.
        shown->setProgress(0.5f);
        // Reporting progress is enough to move the status to Uploading, whatever it was before,
        // Uploaded and Failed included.
        EXPECT_EQ(shown->uploadStatus(), WVAsset::Uploading);
        EXPECT_TRUE(tile.processIndicator()->isAnimating());
        EXPECT_TRUE(tile.deletePhotoButton()->isHidden());
    }
    // A previous asset no longer reaches the tile.
    const auto first = asset(QStringLiteral("first"));
    tile.setAsset(first);
    tile.setAsset(asset(QStringLiteral("second")));
    // setAsset has to detach the old asset. Otherwise the Waiting set on first below would start
    // the spinner over second.
    EXPECT_EQ(first->viewDelegate(), nullptr);
    first->updateUploadStatus(WVAsset::Waiting);
    EXPECT_FALSE(tile.processIndicator()->isAnimating());
    // A picture arriving later shows without a reload.
    const auto late = asset(QStringLiteral("late"));
    tile.setAsset(late);
    // The helper gives an asset a URL but no photo, so the tile starts without a picture.
    EXPECT_TRUE(tile.imageView()->image().isNull());
    late->setPhoto(platform::Image(QImage(8, 8, QImage::Format_RGB32)));
    EXPECT_FALSE(tile.imageView()->image().isNull());
}

TEST_F(PhotoStripTest, TheBrowsersMarksTakePhotosOutAndPutThemBackAtTheEnd) {
    Strip strip;
    const auto a = asset(QStringLiteral("a"));
    const auto b = asset(QStringLiteral("b"));
    strip.view->assetsArray() = {a, b};
    strip.reload();
    // Strip sets no root controller on its window, so one is put there before the browser is
    // opened.
    auto* root = new platform::ViewController();
    strip.window->setRootViewController(root);
    settle();
    strip.view->showPhotoAtIndex(0);
    settle(600);
    platform::PhotoBrowser* browser = strip.view->photoBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->numberOfPhotos(), 2);
    EXPECT_TRUE(strip.view->photoBrowserIsPhotoSelectedAtIndex(browser, 0));
    // The browser's indexes stay fixed while the strip's list shrinks. After a is taken out, index
    // 0 still means a and not b, which is why it reads as unselected and why marking it again
    // brings a back.
    strip.view->photoBrowserPhotoAtIndexSelectedChanged(browser, 0, false);
    EXPECT_EQ(strip.view->assetsArray(), (DSComposePhotosView::Assets{b}));
    EXPECT_FALSE(strip.view->photoBrowserIsPhotoSelectedAtIndex(browser, 0));
    strip.view->photoBrowserPhotoAtIndexSelectedChanged(browser, 0, true);
    // A photo put back is appended, so the order is now b, a and not the a, b it began with.
    EXPECT_EQ(strip.view->assetsArray(), (DSComposePhotosView::Assets{b, a}));
    EXPECT_EQ(strip.tiles(), 3);
}

TEST_F(PhotoStripTest, AnAssetArchivesItsPlacesOnly) {
    WVAsset::registerForArchiving();
    auto kept = std::make_shared<WVAsset>();
    kept->setGroupPropertyID(QStringLiteral("album-1"));
    kept->setGroupPropertyURL(QUrl(QStringLiteral("file:///album")));
    // The space and the non-ASCII letters make sure the address survives encoding and decoding
    // unchanged.
    kept->setAssetPropertyURL(QUrl::fromLocalFile(QStringLiteral("/album/照片 1.png")));
    // Moved off the initial status on purpose: the NotUploaded read back below then shows that the
    // upload state is not archived.
    kept->updateUploadStatus(WVAsset::Uploaded);
    const QByteArray data =
        platform::KeyedArchiver::archivedDataWithRootObject(platform::Codable::wrap(kept));
    const auto back = platform::Codable::unwrap<WVAsset>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_NE(back, nullptr);
    // The two statuses differ at this point, so equality must not depend on the upload state.
    EXPECT_TRUE(*back == *kept);
    EXPECT_EQ(back->groupPropertyID(), kept->groupPropertyID());
    EXPECT_EQ(back->groupPropertyURL(), kept->groupPropertyURL());
    EXPECT_EQ(back->identifier(), kept->identifier());
    EXPECT_EQ(back->uploadStatus(), WVAsset::NotUploaded);
    EXPECT_EQ(kept->description(), QStringLiteral("\n-album-1\n-file:///album\n-") +
                                       kept->identifier() + QStringLiteral("\n"));
}

TEST_F(PhotoStripTest, TheAlbumAnswersByAssetURL) {
    const QUrl good = addAlbumPhoto(QStringLiteral("good.png"), 400, 300);
    const QString brokenPath = QDir(platform::PhotoBrowserAlbum::directory()).filePath("bad.png");
    {
        // The inner block ends the file's life, which flushes and closes it before the album reads
        // the path.
        QFile broken(brokenPath);
        broken.open(QIODevice::WriteOnly);
        broken.write("not a picture");
    }
    // A picture outside the album is never read, even through "..".
    const QString outside = QDir(platform::Paths::home()).filePath(QStringLiteral("outside.png"));
    {
        QFile file(outside);
        file.open(QIODevice::WriteOnly);
        file.write(pictureBytes(10, 10, "PNG"));
    }
    using Error = platform::PhotoAlbumAsset::Error;
    struct Case {
        const char* name;
        QUrl url;
        Error error;
        int code;
    };
    // The outside row names a file that exists, so its NotFound comes from where the file lies.
    // The dot dot row starts with the album's own folder, so comparing the beginning of the path
    // would not be enough to refuse it.
    const Case cases[] = {
        {"found", good, Error::None, 0},
        {"gone",
         platform::PhotoBrowserAlbum::assetURLForPath(
             QDir(platform::PhotoBrowserAlbum::directory()).filePath("gone.png")),
         Error::NotFound, 404},
        {"broken", platform::PhotoBrowserAlbum::assetURLForPath(brokenPath), Error::Broken, 500},
        {"outside", QUrl::fromLocalFile(outside), Error::NotFound, 404},
        {"dot dot",
         QUrl::fromLocalFile(platform::PhotoBrowserAlbum::directory() +
                             QStringLiteral("/../outside.png")),
         Error::NotFound, 404},
        {"web address", QUrl(QStringLiteral("https://example.com/a.png")), Error::NotFound, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<platform::PhotoAlbumAsset> found;
        platform::PhotoBrowserAlbum::assetForURL(
            c.url, [&found](const platform::PhotoAlbumAsset& asset) { found = asset; });
        ASSERT_TRUE(testsupport::waitUntil([&found] { return found.has_value(); }, 10000));
        EXPECT_EQ(found->error, c.error);
        EXPECT_EQ(found->code, c.code);
        if (c.error == Error::None) {
            // The size differs from the helper's default of 64 × 48, so it must come from this
            // file.
            EXPECT_EQ(found->image.size(), QSize(400, 300));
        }
    }
    // Has to come last: the status is static, and Denied would spoil the lookups above. SetUp sets
    // it back to Authorized for the next test.
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::Denied);
    // The same URL was found above, so only the permission can explain the error. This overload
    // returns its result directly and needs no wait.
    EXPECT_EQ(platform::PhotoBrowserAlbum::assetForURL(good).error, Error::AccessDenied);
}

} // namespace
} // namespace photostriptest
