/*
 * Drives the image picker from a folder of pictures to what its delegate hears, with access
 * granted or refused, without a camera, and with the square crop switched on. The pictures are
 * real files written below the home folder the platform reports. The authorization status is
 * static and outlives a test, so each test that depends on it sets it first. A pick reaches the
 * delegate at once when editing is off; otherwise it opens the crop, and the delegate hears only
 * when the edited image is chosen. Tests call settle() after presenting, tapping or asking for
 * access, before they look at the results.
 */
#include "platform/views/ImagePickerController.h"

#include "platform/core/Paths.h"
#include "platform/views/CameraCapture.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace imagepickercontrollertest {

namespace {

using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::ImagePickerController;
using Status = ImagePickerController::AuthorizationStatus;

// Counts the calls and keeps the info of the latest pick only, so a test that picks twice has to
// read the first result before the second pick.
class PickDelegate : public platform::ImagePickerControllerDelegate {
public:
    QVariantMap info;
    int picked = 0;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*,
                                                            const QVariantMap& i) override {
        info = i;
        ++picked;
    }
    void imagePickerControllerDidCancel(ImagePickerController*) override { ++cancelled; }
};

// A folder with two pictures and a file that is not one.
QString makePictures() {
    const QString folder = platform::Paths::home() + QStringLiteral("/Pictures");
    // Several tests call this for the same folder; mkpath succeeds when the folder is already
    // there, and the files are simply written again.
    QDir().mkpath(folder);
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Written first but named to sort last, so the expected order of paths can't come from the
    // order of creation. The two pictures also differ in size, which tells them apart in the
    // delegate's info.
    red.save(folder + QStringLiteral("/b-red.png"));
    QImage green(10, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    green.save(folder + QStringLiteral("/a-green.jpg"));
    QFile notes(folder + QStringLiteral("/notes.txt"));
    notes.open(QIODevice::WriteOnly);
    notes.write("not a picture");
    return folder;
}

TEST(ImagePickerControllerTest, ATapOnAThumbnailHandsThePictureOver) {
    ImagePickerController::setAuthorizationStatus(Status::Authorized);
    const QString folder = makePictures();
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* picker = new ImagePickerController();
    picker->setDirectory(folder);
    PickDelegate delegate;
    picker->setDelegate(&delegate);
    ASSERT_TRUE(root->presentViewController(picker, false));
    settle();
    // Sorted by name, and notes.txt is left out.
    EXPECT_EQ(picker->imagePaths(), QStringList({folder + QStringLiteral("/a-green.jpg"),
                                                 folder + QStringLiteral("/b-red.png")}));
    ASSERT_EQ(picker->thumbnailViews().size(), 2u);
    platform::View* second = picker->thumbnailViews()[1];
    // The injector works in window coordinates, so the thumbnail's bounds are converted with a
    // null view, meaning the window, before the centre is taken.
    platform::EventInjector(window.get())
        .tap(second->convertRectToView(second->bounds(), nullptr).center());
    settle();
    ASSERT_EQ(delegate.picked, 1);
    // 40 x 20 is the size of b-red.png, the second path, so thumbnails and paths run in the same
    // order.
    EXPECT_EQ(delegate.info.value(ImagePickerController::kOriginalImageKey).value<QImage>().size(),
              QSize(40, 20));
    EXPECT_EQ(delegate.info.value(ImagePickerController::kImageURLKey).toUrl(),
              QUrl::fromLocalFile(folder + QStringLiteral("/b-red.png")));
    EXPECT_EQ(delegate.info.value(ImagePickerController::kMediaTypeKey).toString(),
              QStringLiteral("public.image"));
    EXPECT_EQ(root->presentedViewController(), picker) << "the delegate dismisses";
    // A pick leaves the picker on screen and this delegate doesn't dismiss it, so the same picker
    // can still be cancelled and reports that separately.
    picker->cancel();
    EXPECT_EQ(delegate.cancelled, 1);
}

TEST(ImagePickerControllerTest, WithoutAccessNothingIsOfferedOrPicked) {
    const QString folder = makePictures();
    PickDelegate delegate;
    ImagePickerController picker;
    picker.setDirectory(folder);
    picker.setDelegate(&delegate);
    // The picture exists and lies in the picker's folder, so the status alone makes the list empty
    // and the pick fail. NotDetermined counts as no access, just like a refusal.
    for (Status status : {Status::Denied, Status::Restricted, Status::NotDetermined}) {
        ImagePickerController::setAuthorizationStatus(status);
        EXPECT_TRUE(picker.imagePaths().isEmpty());
        EXPECT_FALSE(picker.pickImageAtPath(folder + QStringLiteral("/b-red.png")));
    }
    EXPECT_EQ(delegate.picked, 0);
}

TEST(ImagePickerControllerTest, AskingGrantsAccessAtTheNextClockTurn) {
    ImagePickerController::setAuthorizationStatus(Status::NotDetermined);
    // Empty until the callback runs, which tells "not answered yet" from every status. The
    // callback writes to it later by reference, so settle() has to run while it is still in scope.
    std::optional<Status> answer;
    ImagePickerController::requestAuthorization([&](Status s) { answer = s; });
    EXPECT_FALSE(answer.has_value());
    settle();
    EXPECT_EQ(answer, Status::Authorized);
    ImagePickerController::setAuthorizationStatus(Status::Denied);
    // The answer still holds Authorized from the first request, so reading Denied proves that this
    // callback ran as well and that asking again doesn't lift a refusal.
    ImagePickerController::requestAuthorization([&](Status s) { answer = s; });
    settle();
    EXPECT_EQ(answer, Status::Denied) << "a refusal stands";
}

TEST(ImagePickerControllerTest, OnlyOffersPicturesOfItsFolder) {
    ImagePickerController::setAuthorizationStatus(Status::Authorized);
    const QString folder = makePictures();
    ImagePickerController picker;
    picker.setDirectory(folder);
    // Access is granted here, so these refusals come from the paths: the first file is in the
    // folder but is no picture, the second lies outside the folder.
    EXPECT_FALSE(picker.pickImageAtPath(folder + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(picker.pickImageAtPath(QStringLiteral("/etc/passwd")));
}

TEST(ImagePickerControllerTest, WithoutACameraTheCameraSourceIsNotOffered) {
    // The expectations below hold only on a machine without a camera, so the test is skipped on
    // others.
    if (platform::CameraCapture::isAvailable()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    EXPECT_FALSE(
        ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    ImagePickerController picker;
    // A source that isn't available is not taken over; the picker stays with the photo library.
    picker.setSourceType(ImagePickerController::SourceType::Camera);
    EXPECT_EQ(picker.sourceType(), ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_FALSE(picker.takePicture());
    platform::CameraCapture camera;
    EXPECT_FALSE(camera.start());
    EXPECT_FALSE(camera.isRunning());
}

TEST(ImagePickerControllerTest, EditingCropsASquareTheUserMovesAndZooms) {
    ImagePickerController::setAuthorizationStatus(Status::Authorized);
    // A folder of its own with a single picture, which is why one thumbnail is expected at the
    // end.
    const QString folder = platform::Paths::home() + QStringLiteral("/Wide");
    QDir().mkpath(folder);
    // 200 x 100: the left half red, the right half blue.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x) {
            wide.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    ASSERT_TRUE(wide.save(folder + QStringLiteral("/wide.png")));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* picker = new ImagePickerController();
    picker->setDirectory(folder);
    picker->setAllowsEditing(true);
    PickDelegate delegate;
    picker->setDelegate(&delegate);
    ASSERT_TRUE(root->presentViewController(picker, false));
    settle();

    // Picking shows the square first; the delegate hears nothing yet.
    ASSERT_TRUE(picker->pickImageAtPath(folder + QStringLiteral("/wide.png")));
    settle();
    ASSERT_TRUE(picker->isEditing());
    EXPECT_EQ(delegate.picked, 0);
    platform::ScrollView* square = picker->cropScrollView();
    ASSERT_NE(square, nullptr);
    const qreal side = square->bounds().width();
    EXPECT_EQ(square->bounds().height(), side);
    EXPECT_EQ(side, picker->view()->bounds().width());
    // The 200 x 100 picture is scaled until its shorter side fills the square: 100 pixels become
    // one side, so 200 become two.
    EXPECT_EQ(square->contentSize(), QSizeF(2 * side, side)) << "the picture fills the square";

    // Centred at first: the middle square of the picture.
    picker->chooseEditedImage();
    ASSERT_EQ(delegate.picked, 1);
    EXPECT_FALSE(picker->isEditing());
    EXPECT_EQ(delegate.info.value(ImagePickerController::kCropRectKey).toRectF(),
              QRectF(50, 0, 100, 100));
    EXPECT_EQ(delegate.info.value(ImagePickerController::kOriginalImageKey).value<QImage>().size(),
              QSize(200, 100));
    const QImage centred =
        delegate.info.value(ImagePickerController::kEditedImageKey).value<QImage>();
    EXPECT_EQ(centred.size(), QSize(100, 100));
    // Column 10 of the crop is column 60 of the original, in the red half; column 90 is column
    // 140, in the blue half.
    EXPECT_EQ(centred.pixel(10, 50), qRgb(255, 0, 0));
    EXPECT_EQ(centred.pixel(90, 50), qRgb(0, 0, 255));

    // Moved to the right edge and zoomed in twice: a quarter of the picture's height.
    ASSERT_TRUE(picker->pickImageAtPath(folder + QStringLiteral("/wide.png")));
    // Fetched again, because the earlier pointer belongs to an editing round that has ended.
    square = picker->cropScrollView();
    ASSERT_NE(square, nullptr);
    // Zoom comes before the offset, since the largest offset grows with the content. At zoom 2 the
    // content is 4 x 2 sides and a side shows 50 pixels, so the largest offset of 3 x 1 sides is
    // (150, 50) in the original.
    square->setZoomScale(2);
    square->setContentOffset(square->maximumContentOffset());
    picker->chooseEditedImage();
    ASSERT_EQ(delegate.picked, 2);
    EXPECT_EQ(delegate.info.value(ImagePickerController::kCropRectKey).toRectF(),
              QRectF(150, 50, 50, 50));
    const QImage corner =
        delegate.info.value(ImagePickerController::kEditedImageKey).value<QImage>();
    // The edited image keeps the pixels of the crop and isn't enlarged to the size of the square.
    EXPECT_EQ(corner.size(), QSize(50, 50));
    EXPECT_EQ(corner.pixel(25, 25), qRgb(0, 0, 255));

    // Cancelling the crop goes back to the pictures without a word to the delegate.
    ASSERT_TRUE(picker->pickImageAtPath(folder + QStringLiteral("/wide.png")));
    // This ends only the crop; cancelled stays 0, unlike after cancel(), which tells the delegate.
    picker->cancelEditing();
    EXPECT_FALSE(picker->isEditing());
    EXPECT_EQ(delegate.picked, 2);
    EXPECT_EQ(delegate.cancelled, 0);
    EXPECT_EQ(picker->thumbnailViews().size(), 1u);
}

} // namespace

} // namespace imagepickercontrollertest
