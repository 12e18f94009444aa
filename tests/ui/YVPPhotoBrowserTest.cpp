/*
 * Runs photo loading and the photo browser against a loopback HTTP server, so that a test decides
 * what each picture's address answers and can count the requests made. The server fixture holds
 * the replies and addresses, and the browser fixture adds a browser shown in a window. A photo
 * starts loading its thumbnail when it is created, so the replies must be set first. Network
 * status, device profile and album permission are process-wide and are put back by guard objects
 * or by the teardown. Expected events are waited for, while unwanted ones are given a fixed time
 * to turn up.
 */
#include "ui/YVPPhotoBrowser.h"
#include "ui/YVPPhoto.h"

#include "platform/components/ImageLoader.h"
#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/ImagePickerController.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace yvpphotobrowsertest {

namespace {

using platform::Image;
using Server = testsupport::LoopbackHttpServer;
using Status = platform::Reachability::Status;

QByteArray png(const QColor& color, QSize size = QSize(40, 30)) {
    return Image::filled(color, QSizeF(size)).pngData();
}

// Tests compare this count before and after a save instead of expecting a fixed number, as the
// directory may already hold files.
int albumFiles() {
    return int(QDir(platform::PhotoBrowserAlbum::directory()).entryList(QDir::Files).size());
}

// The condition is never true, so the wait runs to its limit while events are handled. That gives
// an unwanted request or notification time to appear before a test says there was none.
void settle() {
    testsupport::waitUntil([] { return false; }, 200);
}

// Forces the network status for one scope. The destructor clears the override instead of restoring
// an earlier one, so two of these must not be nested.
class ReachabilityOverride {
public:
    explicit ReachabilityOverride(Status status) {
        platform::Reachability::shared().setOverride(status);
    }
    ~ReachabilityOverride() { platform::Reachability::shared().setOverride(std::nullopt); }
};

TEST(YVPPhotoTest, ScreenSizedBoxesFollowTheScreen) {
    struct Case {
        const char* device;
        QSizeF thumb;
        QSizeF box;
    };
    // The phone profile is 375 x 667 at 2x (750 x 1334 pixels); the large phone 3x.
    const Case cases[] = {
        {"phone", QSizeF(200, 150), QSizeF(1334, 1000.5)},
        {"phone", QSizeF(150, 200), QSizeF(750, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
        // A landscape thumbnail grows to the screen's longer pixel side: 200 to 1334 is a factor
        // of 6.67, which takes 150 to 1000.5. An upright one grows to the shorter side: 150 to 750
        // is a factor of 5, which takes 200 to 1000.
        const QSizeF box = YVPPhoto::normalImageBox(c.thumb);
        EXPECT_NEAR(box.width(), c.box.width(), 0.01);
        EXPECT_NEAR(box.height(), c.box.height(), 0.01);
    }
    platform::DeviceProfile::Override large(QStringLiteral("phone-large"));
    const auto profile = platform::DeviceProfile::current();
    // The formula below is for scales above 2; on another profile the comparison would mean
    // nothing, so the test stops here.
    ASSERT_GT(profile.scale(), 2);
    const double pw = profile.screenSize().width() * profile.scale();
    // The thumbnail's width of 300 cancels out in 300 * k, so the expected width is the screen's
    // width in points times 2.6. The height uses the same factor and keeps the 3:4 shape.
    const double k = pw / 300 / profile.scale() * 2.6;
    const QSizeF box = YVPPhoto::normalImageBox(QSizeF(300, 400));
    EXPECT_NEAR(box.width(), 300 * k, 0.01);
    EXPECT_NEAR(box.height(), 400 * k, 0.01);
}

// GoogleTest makes a new fixture object for each test, so each one gets its own server with its
// own replies and request counts.
class PhotoServerTest : public ::testing::Test {
protected:
    Server server;
    QString full(int i) const {
        return server.url(QStringLiteral("/full/%1.png").arg(i)).toString();
    }
    QString thumb(int i) const {
        return server.url(QStringLiteral("/thumb/%1.png").arg(i)).toString();
    }
    // Must run before the photos are made, because creating one already requests its thumbnail.
    // The paths have to match those built by full() and thumb(). The thumbnail's size can be
    // chosen because its proportions decide which level loads next.
    void serve(int count, QSize thumbSize = QSize(40, 30)) {
        for (int i = 0; i < count; ++i) {
            server.setReply(QStringLiteral("/thumb/%1.png").arg(i),
                            Server::Reply::ok(png(Qt::gray, thumbSize), "image/png"));
            server.setReply(QStringLiteral("/full/%1.png").arg(i),
                            Server::Reply::ok(png(Qt::red, QSize(400, 300)), "image/png"));
        }
    }
    int fullRequests(int i) const {
        return server.requestCount(QStringLiteral("/full/%1.png").arg(i));
    }
};

TEST_F(PhotoServerTest, AFailedThumbnailGoesStraightToTheFullPicture) {
    server.setReply(QStringLiteral("/thumb/0.png"), Server::Reply::withStatus(404));
    server.setReply(QStringLiteral("/full/0.png"), Server::Reply::ok(png(Qt::red), "image/png"));
    const auto photo = YVPPhoto::initWithURLThumbURL(full(0), thumb(0));
    EXPECT_TRUE(photo->isLoadingThumbImage());
    // Asked while the thumbnail loads: nothing starts until it completes.
    photo->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(photo->waitForThumb());
    // The earlier request is remembered, not dropped: the full picture has not begun when the wait
    // returns, yet it loads below without a second call.
    EXPECT_FALSE(photo->isLoadingOriginImage());
    ASSERT_TRUE(testsupport::waitUntil([&] { return photo->isOriginImageLoaded(); }));
    // The thumbnail's failure stays on record after the full picture has arrived, and no other
    // error is added to it.
    EXPECT_EQ(photo->loadImageErrors(), YVPPhoto::ThumbFailed);
    EXPECT_FALSE(photo->underlyingImage().isNull());
    EXPECT_EQ(fullRequests(0), 1);
}

TEST_F(PhotoServerTest, AVeryTallThumbnailSkipsTheScreenSizedLevel) {
    // The thumbnail is three times as tall as it is wide.
    serve(1, QSize(10, 30));
    const auto photo = YVPPhoto::initWithURLThumbURL(full(0), thumb(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !photo->thumbImage().isNull(); }));
    photo->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(photo->isLoadingOriginImage());
    ASSERT_TRUE(testsupport::waitUntil([&] { return photo->isOriginImageLoaded(); }));
    // The screen-sized level was skipped, so its image stays empty and the picture shown is the
    // full one.
    EXPECT_TRUE(photo->image().isNull());
    // Unloading gives up the large picture but keeps the thumbnail, so there is still something to
    // show.
    photo->unloadUnderlyingImage();
    EXPECT_TRUE(photo->underlyingImage().isNull());
    EXPECT_FALSE(photo->thumbImage().isNull());
}

TEST_F(PhotoServerTest, LoadsEndWithNotificationsAndAFreedPhotoGetsNoUpdate) {
    serve(2);
    int thumbEnds = 0;
    int loadEnds = 0;
    // The observers are registered with this object as their owner. It is declared after the
    // counters they capture by reference, so it is destroyed before them.
    QObject owner;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(YVPPhoto::kThumbLoadingDidEndNotification), nullptr,
        [&](const platform::Notification&) { ++thumbEnds; }, &owner);
    center.addObserver(
        QString::fromLatin1(YVPPhoto::kLoadingDidEndNotification), nullptr,
        [&](const platform::Notification&) { ++loadEnds; }, &owner);
    auto photo = YVPPhoto::initWithURLThumbURL(full(0), thumb(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return thumbEnds == 1; }));
    photo->loadUnderlyingImageAndNotify();
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadEnds == 1; }));
    // With a 40 x 30 thumbnail the ordinary load stops at the screen-sized level, leaving the
    // original unloaded.
    EXPECT_FALSE(photo->image().isNull());
    EXPECT_FALSE(photo->isOriginImageLoaded());
    // Equality goes by the full picture's address: a photo without a thumbnail address still
    // matches.
    EXPECT_TRUE(photo->isEqual(*YVPPhoto::initWithURLThumbURL(full(0), QString())));
    EXPECT_FALSE(photo->isEqual(*YVPPhoto::initWithURLThumbURL(full(1), QString())));

    auto gone = YVPPhoto::initWithURLThumbURL(full(1), thumb(1));
    // The photo goes while its thumbnail is still on the way; the count must stay at the one end
    // seen for the first photo.
    gone.reset();
    settle();
    EXPECT_EQ(thumbEnds, 1);
}

// Adds a shown browser to the server fixture. The window owns the browser, so the plain pointer is
// valid only until the teardown resets the window.
class BrowserTest : public PhotoServerTest {
protected:
    std::vector<std::shared_ptr<platform::PhotoBrowserPhoto>> photos;
    YVPPhotoBrowser* browser = nullptr; // the window's
    std::unique_ptr<platform::Window> window;

    void open(int count, int index) {
        serve(count);
        for (int i = 0; i < count; ++i) {
            photos.push_back(YVPPhoto::initWithURLThumbURL(full(i), thumb(i)));
        }
        browser = new YVPPhotoBrowser(photos);
        // The index is set before the window shows the browser, so that loading starts around this
        // photo and not around the first.
        browser->setCurrentPhotoIndex(index);
        window = controllertest::showWindow(browser);
    }
    // The window goes first and takes the browser with it. Then the permission is put back for the
    // next test, and the clock runs on so that timers still pending can finish.
    void TearDown() override {
        window.reset();
        platform::ImagePickerController::setAuthorizationStatus(
            platform::ImagePickerController::AuthorizationStatus::NotDetermined);
        uitest::advance(1000);
    }
};

TEST_F(BrowserTest, OnMobileDataOnlyTheCurrentPhotoLoads) {
    // Set before open(), since the browser picks what to load once it is shown.
    ReachabilityOverride wwan(Status::ReachableViaWWAN);
    open(5, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fullRequests(2) == 1; }));
    settle();
    for (const int i : {0, 1, 3, 4}) {
        EXPECT_EQ(fullRequests(i), 0) << i;
    }
}

TEST_F(BrowserTest, OnWifiTheNeighboursLoadToo) {
    ReachabilityOverride wifi(Status::ReachableViaWiFi);
    open(5, 2);
    // With photo 2 of five current, 1 and 3 are its neighbours; 0 and 4 are two steps away and
    // must not be requested.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return fullRequests(1) == 1 && fullRequests(2) == 1 && fullRequests(3) == 1; }));
    settle();
    EXPECT_EQ(fullRequests(0), 0);
    EXPECT_EQ(fullRequests(4), 0);
}

TEST_F(BrowserTest, TheFullSizeButtonAfterLoadingOnlyChangesSelections) {
    ReachabilityOverride wwan(Status::ReachableViaWWAN);
    open(1, 0);
    // The list holds base-class pointers, but open() puts only YVPPhoto objects in it, so the cast
    // is valid.
    auto* photo = static_cast<YVPPhoto*>(photos[0].get());
    ASSERT_NE(browser->loadOriginBtn(), nullptr);
    EXPECT_FALSE(browser->loadOriginBtn()->isSelected());
    browser->loadOriginImage(browser->loadOriginBtn());
    EXPECT_TRUE(browser->loadOriginBtn()->isSelected());
    ASSERT_TRUE(testsupport::waitUntil([&] { return photo->isOriginImageLoaded(); }));
    const int requests = server.requests().size();
    // Marks the current picture as saved, so that the second press has a mark to clear.
    browser->saveCurrentBtn()->setSelected(true);
    browser->loadOriginImage(browser->loadOriginBtn());
    settle();
    EXPECT_EQ(server.requests().size(), requests) << "nothing loads again";
    EXPECT_TRUE(browser->loadOriginBtn()->isSelected());
    EXPECT_FALSE(browser->saveCurrentBtn()->isSelected()) << "it can be saved again";
}

TEST_F(BrowserTest, SavingTwiceWritesOneFile) {
    ReachabilityOverride wwan(Status::ReachableViaWWAN);
    open(1, 0);
    // There is nothing to save until a picture has loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !photos[0]->underlyingImage().isNull(); }));
    const int before = albumFiles();
    browser->saveCurrentImageToAlbum(browser->saveCurrentBtn());
    uitest::advance(10);
    EXPECT_TRUE(browser->saveCurrentBtn()->isSelected());
    EXPECT_EQ(browser->saveCurrentBtn()->currentTitle(), QString::fromUtf8("已保存"));
    // The button is already selected, so this press must not write a second file.
    browser->saveCurrentImageToAlbum(browser->saveCurrentBtn());
    uitest::advance(10);
    EXPECT_EQ(albumFiles(), before + 1);
}

TEST_F(BrowserTest, DeniedAlbumShowsTheDialogAndWritesNothing) {
    ReachabilityOverride wwan(Status::ReachableViaWWAN);
    open(1, 0);
    // Changed after the browser is open: the permission is looked at when the button is pressed.
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::Denied);
    const int before = albumFiles();
    browser->saveCurrentImageToAlbum(browser->saveCurrentBtn());
    uitest::advance(10);
    EXPECT_FALSE(browser->saveCurrentBtn()->isSelected());
    EXPECT_EQ(albumFiles(), before);
    platform::BlockAlertView* alert = uitest::shownAlert(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QString::fromUtf8("请至系统设置中打开对相册的访问权限"));
    // Closed without animation so that the dialog is gone before the teardown removes the window.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

} // namespace

} // namespace yvpphotobrowsertest
