/*
 * Exercises the photo browser with photos and a delegate that the tests control, and the
 * file-backed photo on its own. The fake photo ends a load only when a test says so, and the
 * delegate owns both the photo list and the selection, so what the browser shows can be compared
 * with what it asked for and reported. A browser test puts the browser in a window and then drives
 * it by direct calls, injected touches or posted notifications. Fades, paging and deferred
 * completions need time to pass, so checks of their outcome come after settle() or a step of the
 * clock.
 */
#include "platform/components/PhotoBrowser.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/PhotoBrowserPage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/Screen.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace photobrowsertest {

namespace {

using controllertest::settle;
using controllertest::showWindow;
using platform::Image;
using platform::PhotoBrowser;
using platform::PhotoBrowserLocalPhoto;
using platform::PhotoBrowserPage;
using platform::PhotoBrowserPhoto;
using Status = platform::ImagePickerController::AuthorizationStatus;

// The browser has to see the logical size equal to the pixel size, which the scale of 1 gives: the
// fit zoom is checked as page width / 600, the width of the default size.
Image picture(const QColor& color, QSize size = QSize(600, 400)) {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(color);
    return Image(pixels, 1);
}

// A photo whose loads the test finishes by hand, counting what the browser asked of it.
class FakePhoto : public PhotoBrowserPhoto {
public:
    // A null image stands for "not loaded", so unloading brings the photo back to its starting
    // state.
    Image image;
    // Unset and set to a null Image are two different answers: the first offers no placeholder,
    // the second offers an empty one. The tests use both.
    std::optional<Image> thumb;
    int loadRequests = 0;

    Image underlyingImage() const override { return image; }
    // Counts without posting anything, so a page stays in its loading state until the test calls
    // finish().
    void loadUnderlyingImageAndNotify() override { ++loadRequests; }
    void unloadUnderlyingImage() override { image = Image(); }
    bool isLoadingOriginImage() const override { return false; }
    bool isOriginImageLoaded() const override { return !image.isNull(); }
    void loadOriginImageAndNotify() override {}
    std::optional<Image> placeholderImage() override { return thumb; }

    // Stores the image before posting, because an observer that reads underlyingImage() during the
    // notification must find the result there. Passing a null image plays a load that ended
    // without a picture.
    void finish(const Image& loaded) {
        image = loaded;
        postNotification(kLoadingDidEndNotification);
    }
};

// Each photo gets its own hue so that a mixed-up index shows in the pixels: photo 0 has hue 0,
// photo 1 has 60, photo 4 has 240. Qt takes hues from 0 to 359, so this works for up to six
// photos.
std::vector<std::shared_ptr<PhotoBrowserPhoto>> localPhotos(int count) {
    std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos;
    for (int i = 0; i < count; ++i) {
        photos.push_back(
            std::make_shared<PhotoBrowserLocalPhoto>(picture(QColor::fromHsv(i * 60, 200, 200))));
    }
    return photos;
}

// Holds the only copy of the selection. The browser asks for it and reports changes to it, so a
// test can read the result here and compare it with the button.
struct SelectingDelegate : platform::PhotoBrowserDelegate {
    std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos;
    std::set<int> selected;
    // Keeps the reports in order and with repeats, so a photo announced twice or skipped makes the
    // comparison fail.
    std::vector<int> displayed;
    int finished = 0;

    int numberOfPhotosInPhotoBrowser(PhotoBrowser*) override { return int(photos.size()); }
    std::shared_ptr<PhotoBrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser*, int i) override {
        // The index goes straight into the vector, so it must lie between 0 and
        // numberOfPhotosInPhotoBrowser() - 1.
        return photos[size_t(i)];
    }
    void photoBrowserDidDisplayPhotoAtIndex(PhotoBrowser*, int index) override {
        displayed.push_back(index);
    }
    bool photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser*, int index) override {
        return selected.count(index) > 0;
    }
    void photoBrowserPhotoAtIndexSelectedChanged(PhotoBrowser*, int index, bool on) override {
        if (on) {
            selected.insert(index);
        } else {
            selected.erase(index);
        }
    }
    void photoBrowserDidFinish(PhotoBrowser*) override { ++finished; }
};

} // namespace

TEST(PhotoBrowser, OpensOnTheChosenPhotoWithPagesForItAndItsNeighbours) {
    auto& browser = *new PhotoBrowser(localPhotos(5));
    browser.setCurrentPhotoIndex(2);
    const auto window = showWindow(&browser);

    EXPECT_EQ(browser.currentIndex(), 2);
    EXPECT_EQ(browser.counterText(), QStringLiteral("3 / 5"));
    EXPECT_EQ(browser.counterLabel()->text(), QStringLiteral("3 / 5"));
    for (int i = 0; i < 5; ++i) {
        // With photo 2 of five open, pages 1, 2 and 3 exist while 0 and 4 do not. The streamed
        // index tells which one failed.
        EXPECT_EQ(browser.pageAtIndex(i) != nullptr, i >= 1 && i <= 3) << i;
    }
    PhotoBrowserPage* const page = browser.currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->photo(), browser.photoAtIndex(2));
    EXPECT_FALSE(page->imageView()->image().isNull());
    // 600 × 400 in a 375-point-wide page fits at 0.625 and is centred vertically.
    const QRectF screen = window->bounds();
    // The width is the tighter limit here: at 0.625 the picture is only 250 points high, which
    // leaves the vertical room that the centre check below relies on.
    EXPECT_NEAR(page->fitZoomScale(), screen.width() / 600.0, 1e-6);
    EXPECT_NEAR(page->zoomScale(), page->fitZoomScale(), 1e-6);
    EXPECT_NEAR(page->imageView()->frame().center().y(), screen.height() / 2, 0.5);
    EXPECT_EQ(page->frame().width(), screen.width());
}

TEST(PhotoBrowser, PagingMovesTheCurrentPhotoAndTellsTheDelegate) {
    // Declared before the window, so it is destroyed after it and can still answer while the
    // window is torn down.
    SelectingDelegate delegate;
    for (const auto& photo : localPhotos(4)) {
        delegate.photos.push_back(photo);
    }
    auto& browser = *new PhotoBrowser(&delegate);
    const auto window = showWindow(&browser);
    // Opening already counts as displaying, so photo 0 is reported before any paging.
    EXPECT_EQ(delegate.displayed, std::vector<int>{0});

    // A swipe to the left turns to the next page.
    platform::EventInjector touches(window.get());
    const QRectF screen = window->bounds();
    // The finger travels from 40 points inside the right edge to 40 inside the left one, 295 of
    // 375 points, far enough to turn the page instead of springing back.
    touches.drag(QPointF(screen.width() - 40, screen.height() / 2),
                 QPointF(40, screen.height() / 2), 200);
    settle();
    EXPECT_EQ(browser.currentIndex(), 1);
    EXPECT_EQ(browser.counterText(), QStringLiteral("2 / 4"));
    EXPECT_EQ(delegate.displayed, (std::vector<int>{0, 1}));

    // Jumping from photo 1 to 3 moves the set of kept pages: page 0 is no longer a neighbour and
    // goes, page 2 now is one and stays or is made.
    browser.setCurrentPhotoIndex(3);
    EXPECT_EQ(browser.pageAtIndex(0), nullptr);
    EXPECT_NE(browser.pageAtIndex(2), nullptr);
    EXPECT_EQ(delegate.displayed.back(), 3);
    // Photo 3 is the last of four, so there is no next one and the index stays put.
    browser.showNextPhoto(false);
    EXPECT_EQ(browser.currentIndex(), 3);
    browser.showPreviousPhoto(false);
    EXPECT_EQ(browser.currentIndex(), 2);
    // An index past the end is brought back to the last photo, here from 99 to 3.
    browser.setCurrentPhotoIndex(99);
    EXPECT_EQ(browser.currentIndex(), 3);
}

TEST(PhotoBrowser, LoadNotificationsShowTheImageOrTheFailureOnTheRightPage) {
    // Both lists hold the same objects. This one keeps the fake type for finish() and
    // loadRequests, the other is the list the browser takes.
    std::vector<std::shared_ptr<FakePhoto>> fakes;
    std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos;
    for (int i = 0; i < 3; ++i) {
        fakes.push_back(std::make_shared<FakePhoto>());
        photos.push_back(fakes.back());
    }
    // Only the middle photo has a thumbnail, so the current page and its neighbours start in
    // different states.
    fakes[1]->thumb = picture(Qt::gray, QSize(60, 40));
    auto& browser = *new PhotoBrowser(photos);
    browser.setCurrentPhotoIndex(1);
    const auto window = showWindow(&browser);

    // The current page shows the thumbnail while the picture loads.
    PhotoBrowserPage* const current = browser.currentPage();
    EXPECT_EQ(fakes[1]->loadRequests, 1);
    EXPECT_EQ(current->imageView()->image(), *fakes[1]->thumb);
    // A thumbnail does not end the loading: the progress stays until the photo itself posts its
    // end.
    EXPECT_TRUE(current->isShowingProgress());
    // A neighbour without any image waits with its progress shown.
    EXPECT_TRUE(browser.pageAtIndex(0)->isShowingProgress());
    EXPECT_TRUE(browser.pageAtIndex(0)->imageView()->image().isNull());

    // The current photo arrives: shown, progress gone, neighbours asked to load again.
    fakes[1]->finish(picture(Qt::blue));
    EXPECT_EQ(current->imageView()->image(), fakes[1]->image);
    EXPECT_FALSE(current->isShowingProgress());
    // The 2 includes the request made before the current photo arrived. The neighbours have not
    // finished, so its arrival leads to a second request for each.
    EXPECT_EQ(fakes[0]->loadRequests, 2);
    EXPECT_EQ(fakes[2]->loadRequests, 2);

    // A neighbour's load that ends without a picture shows the failure mark.
    fakes[2]->finish(Image());
    EXPECT_TRUE(browser.pageAtIndex(2)->isShowingFailure());
    EXPECT_FALSE(browser.pageAtIndex(2)->isShowingProgress());
    EXPECT_FALSE(current->isShowingFailure());

    // A photo of no page is ignored; so is an unrelated object.
    auto stranger = std::make_shared<FakePhoto>();
    // Posts the same notification name as the photos on the pages, so the browser must match by
    // the photo that sent it and not by the name alone.
    stranger->finish(picture(Qt::red));
    EXPECT_EQ(current->imageView()->image(), fakes[1]->image);
}

TEST(PhotoBrowser, ThumbnailNotificationShowsThePlaceholderOrFailure) {
    auto photo = std::make_shared<FakePhoto>();
    // Set but empty, so the page opens with neither a picture nor a visible placeholder.
    photo->thumb = Image();
    auto& browser = *new PhotoBrowser({photo});
    const auto window = showWindow(&browser);
    PhotoBrowserPage* const page = browser.currentPage();
    EXPECT_TRUE(page->imageView()->image().isNull());

    // The full image stays null in this test, so what the page shows can only come from
    // placeholderImage(), read again when the notification arrives.
    photo->thumb = picture(Qt::green, QSize(30, 20));
    photo->postNotification(PhotoBrowserPhoto::kThumbLoadingDidEndNotification);
    EXPECT_EQ(page->imageView()->image(), *photo->thumb);

    // The same notification with an empty placeholder counts as a failed thumbnail load.
    photo->thumb = Image();
    photo->postNotification(PhotoBrowserPhoto::kThumbLoadingDidEndNotification);
    EXPECT_TRUE(page->isShowingFailure());
}

TEST(PhotoBrowser, SelectionMarksFollowTheDelegate) {
    SelectingDelegate delegate;
    for (const auto& photo : localPhotos(3)) {
        delegate.photos.push_back(photo);
    }
    // The browser opens on photo 0 while photo 1 is the selected one, so the button must start
    // unselected.
    delegate.selected = {1};
    auto& browser = *new PhotoBrowser(&delegate);
    browser.setDisplaySelectionButtons(true);
    const auto window = showWindow(&browser);
    EXPECT_FALSE(browser.selectionButton()->isHidden());
    EXPECT_FALSE(browser.selectionButton()->isSelected());

    platform::EventInjector touches(window.get());
    // Goes through the real touch path, whereas the later toggles call the method directly. Both
    // have to end up in the delegate's set.
    touches.tapView(browser.selectionButton());
    settle();
    EXPECT_EQ(delegate.selected, (std::set<int>{0, 1}));
    EXPECT_TRUE(browser.selectionButton()->isSelected());

    // Paging must refresh the button for the new photo. Toggling photo 1 then takes the set from
    // {0, 1} to {0}.
    browser.setCurrentPhotoIndex(1);
    EXPECT_TRUE(browser.selectionButton()->isSelected());
    browser.toggleSelectionOfCurrentPhoto();
    EXPECT_EQ(delegate.selected, (std::set<int>{0}));
    EXPECT_FALSE(browser.selectionButton()->isSelected());

    browser.setDisplaySelectionButtons(false);
    EXPECT_TRUE(browser.selectionButton()->isHidden());
    // With the selection buttons turned off a toggle does nothing, so photo 1 stays out of the
    // set.
    browser.toggleSelectionOfCurrentPhoto();
    EXPECT_EQ(delegate.selected, (std::set<int>{0}));
}

TEST(PhotoBrowser, BarsHideAfterAWhileAndATapBringsThemBack) {
    auto& browser = *new PhotoBrowser(localPhotos(2));
    const auto window = showWindow(&browser);
    EXPECT_FALSE(browser.areControlsHidden());
    browser.hideControlsAfterDelay();
    // Stops 100 ms short of the delay to show that the bars really wait. The settle(1000) that
    // follows covers the rest of the delay and the fade.
    platform::EventInjector::advance(PhotoBrowser::kControlsHideDelayMs - 100);
    EXPECT_FALSE(browser.areControlsHidden());
    settle(1000);
    EXPECT_TRUE(browser.areControlsHidden());
    EXPECT_EQ(browser.topBar()->alpha(), 0);

    platform::EventInjector touches(window.get());
    touches.tap(window->bounds().center());
    settle(400);
    EXPECT_FALSE(browser.areControlsHidden());
    // The flag alone could change before the fade has run, so the alpha is checked as well.
    EXPECT_EQ(browser.toolbar()->alpha(), 1);

    // Any touch on the bars' buttons restarts the countdown.
    platform::EventInjector::advance(PhotoBrowser::kControlsHideDelayMs - 1000);
    browser.hideControlsAfterDelay();
    platform::EventInjector::advance(2000);
    EXPECT_FALSE(browser.areControlsHidden());
}

TEST(PhotoBrowser, DoubleTapZoomsInAndOut) {
    auto& browser = *new PhotoBrowser(localPhotos(1));
    const auto window = showWindow(&browser);
    PhotoBrowserPage* const page = browser.currentPage();
    const qreal fit = page->fitZoomScale();
    // Calling the handler directly keeps the recognition of two quick taps out of this test.
    page->handleDoubleTap(QPointF(300, 200));
    settle();
    // Only a lower bound, so the zoom step may be tuned: with a fit of 0.625 anything above 0.9375
    // passes. Zooming out must return exactly to the fit scale.
    EXPECT_GT(page->zoomScale(), fit * 1.5);
    page->handleDoubleTap(QPointF(300, 200));
    settle();
    EXPECT_NEAR(page->zoomScale(), fit, 1e-6);
}

TEST(PhotoBrowser, SavesTheCurrentPhotoToTheAlbumOnlyWithAccess) {
    // The status is shared by the whole process, so the test sets it for itself and puts it back
    // to Authorized after trying Denied.
    platform::ImagePickerController::setAuthorizationStatus(Status::Authorized);
    auto& browser = *new PhotoBrowser(localPhotos(2));
    browser.setCurrentPhotoIndex(1);
    const auto window = showWindow(&browser);

    std::optional<platform::PhotoAlbumSaveResult> saved;
    // The callback writes to a local by reference, so it has to run, through settle(), before the
    // test leaves this scope.
    browser.saveCurrentPhoto([&](const platform::PhotoAlbumSaveResult& r) { saved = r; });
    EXPECT_FALSE(saved.has_value()); // the completion comes at the next clock turn
    settle();
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(saved->isSuccess());
    EXPECT_TRUE(
        saved->path.startsWith(platform::PhotoBrowserAlbum::directory() + QLatin1Char('/')));
    const QImage written(saved->path);
    EXPECT_EQ(written.size(), QSize(600, 400));
    // The two photos differ in hue, so a matching pixel shows that the current photo was written
    // and not the first one.
    EXPECT_EQ(written.pixelColor(10, 10),
              browser.currentPhoto()->underlyingImage().qimage().pixelColor(10, 10));

    // A second save of the same second gets a name of its own.
    const auto second = platform::PhotoBrowserAlbum::saveImage(picture(Qt::red));
    ASSERT_TRUE(second.isSuccess());
    EXPECT_NE(second.path, saved->path);

    platform::ImagePickerController::setAuthorizationStatus(Status::Denied);
    const auto denied = platform::PhotoBrowserAlbum::saveImage(picture(Qt::red));
    EXPECT_EQ(denied.error, platform::PhotoAlbumSaveResult::Error::AccessDenied);
    // Two saves succeeded and the denied one left no file. The count holds only if the album
    // folder was empty when the test began.
    EXPECT_EQ(QDir(platform::PhotoBrowserAlbum::directory()).entryList(QDir::Files).size(), 2);
    // Access comes back first, so that the empty image is what the next save is refused for.
    platform::ImagePickerController::setAuthorizationStatus(Status::Authorized);
    EXPECT_EQ(platform::PhotoBrowserAlbum::saveImage(Image()).error,
              platform::PhotoAlbumSaveResult::Error::NoImage);
}

TEST(PhotoBrowser, DoneDismissesAPresentedBrowserAndTellsTheDelegate) {
    auto& root = *new controllertest::LoggingController(QStringLiteral("root"), nullptr);
    const auto window = showWindow(&root);
    SelectingDelegate delegate;
    delegate.photos = localPhotos(1);
    auto* browser = new PhotoBrowser(&delegate, &root);
    // The root is already in a window, which gives the presented browser a place to appear and the
    // injected touches a way to reach it.
    root.presentViewController(browser, false);
    settle();
    EXPECT_EQ(root.presentedViewController(), browser);
    platform::EventInjector touches(window.get());
    touches.tapView(browser->doneButton());
    settle();
    // From here on only the root and the delegate are read. The browser pointer is not used again
    // once the dismissal has run.
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(delegate.finished, 1);
}

TEST(PhotoBrowser, ReloadDataTakesANewList) {
    auto& browser = *new PhotoBrowser(localPhotos(3));
    browser.setCurrentPhotoIndex(2);
    const auto window = showWindow(&browser);
    // The current index of 2 does not exist in a list of one, so the browser falls back to photo
    // 0.
    browser.setPhotos(localPhotos(1));
    EXPECT_EQ(browser.currentIndex(), 0);
    EXPECT_EQ(browser.counterText(), QStringLiteral("1 / 1"));
    EXPECT_NE(browser.currentPage(), nullptr);
    EXPECT_EQ(browser.pageAtIndex(1), nullptr);
    // An empty list gives an empty counter instead of "0 / 0", and no current page.
    browser.setPhotos({});
    EXPECT_EQ(browser.counterText(), QString());
    EXPECT_EQ(browser.currentPage(), nullptr);
}

TEST(PhotoBrowserLocalPhoto, ReadsItsFileOnRequestAndPostsTheEnd) {
    const QString path = platform::Paths::home() + QStringLiteral("/photo.png");
    ASSERT_TRUE(picture(Qt::cyan, QSize(20, 10)).qimage().save(path));
    auto photo = PhotoBrowserLocalPhoto::withFile(path, QStringLiteral("caption"));
    // Creating the photo does not read the file. That waits for the load request.
    EXPECT_TRUE(photo->underlyingImage().isNull());
    int ended = 0;
    QObject owner;
    // Registered before the load is requested, so no end notification can pass uncounted.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(PhotoBrowserPhoto::kLoadingDidEndNotification), photo.get(),
        [&](const platform::Notification&) { ++ended; }, &owner);
    photo->loadUnderlyingImageAndNotify();
    // The image is there as soon as the call returns, but the notification comes only once the
    // clock moves on, so a caller can finish its own work first.
    EXPECT_EQ(photo->underlyingImage().size(), QSizeF(20, 10));
    EXPECT_EQ(ended, 0);
    settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(photo->caption(), QStringLiteral("caption"));
    photo->unloadUnderlyingImage();
    EXPECT_TRUE(photo->underlyingImage().isNull());

    // A file that is not a picture ends the load without an image.
    auto broken =
        PhotoBrowserLocalPhoto::withFile(platform::Paths::home() + QStringLiteral("/none.png"));
    // Nothing here writes none.png, so there is no picture to decode and the image stays null.
    broken->loadUnderlyingImageAndNotify();
    settle();
    EXPECT_TRUE(broken->underlyingImage().isNull());
}

} // namespace photobrowsertest
