/*
 * Exercises the app's picture helpers: JPEG size limits, device variants, tints, cropping and
 * watermark, placeholder covers, QR decoding and saving to the album. Most tests build a small
 * picture in memory, pass it through one helper and check size, scale and a few chosen pixels; the
 * device variants are read from the app package. The album tests use a fixture instead, because
 * they depend on a shared authorization status, a window for the dialog and a clock that the test
 * moves itself.
 */
#include "platform/components/BlockAlertView.h"
#include "platform/components/CodeReader.h"
#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImagePickerController.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BookCover.h"
#include "ui/DeviceFix.h"
#include "ui/FlatUI.h"
#include "ui/Resizable.h"
#include "ui/SavedToAlbum.h"
#include "ui/Tint.h"
#include "ui/decodeQRCodeMessage.h"
#include "ui/qvfolian.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

namespace imagehelperstest {

namespace {

using platform::Image;

// A noisy picture: JPEG cannot squeeze it much.
Image noise(int side) {
    QImage pixels(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in each run, so the encoded sizes and the number of
    // encodings do not vary between runs.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < side; ++x) {
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    return Image(pixels, 1);
}

TEST(ImageHelpersTest, JpegUnderALimit) {
    const Image small = Image::filled(Qt::red, QSizeF(20, 20), 2);
    int encodings = 0;
    // A quality below 0 encodes at 0.1; a picture that fits is encoded once.
    EXPECT_EQ(Resizable::JPEG_DataWithQualityLimitToSize(small, -1, 1'000'000, &encodings),
              small.jpegData(0.1));
    EXPECT_EQ(encodings, 1);
    // A quality above 1 is brought down to 1, as the comparison with the plain encoding at 1
    // shows.
    EXPECT_EQ(Resizable::JPEG_DataWithQualityLimitToSize(small, 5, 1'000'000, &encodings),
              small.jpegData(1));

    // A large photo: at most once plus five reductions, and smaller each time.
    const Image photo = noise(600);
    const QByteArray thumb = Resizable::wxThumbDataWithCompressionQuality(photo, 0.8, &encodings);
    // Two or more encodings mean that the first one, at 0.8, was over the thumbnail's limit; six
    // is that one plus the five reductions.
    EXPECT_GE(encodings, 2);
    EXPECT_LE(encodings, 6);
    EXPECT_LT(thumb.size(), photo.jpegData(0.8).size());

    // A limit nothing can meet stops after the fifth reduction at the latest (sooner when the
    // picture has shrunk to nothing), with data all the same.
    EXPECT_FALSE(Resizable::JPEG_DataWithQualityLimitToSize(photo, 0.5, 10, &encodings).isEmpty());
    EXPECT_GE(encodings, 2);
    EXPECT_LE(encodings, 6);
}

TEST(ImageHelpersTest, DeviceImagesPreferTheTabletVariantWhenThereIsOne) {
    const Image phoneBorder = Image::named(QStringLiteral("Border_ListBtn_Red_S24"));
    ASSERT_FALSE(phoneBorder.isNull()) << "the app package's pictures are generated";
    EXPECT_EQ(DeviceFix::deviceImageNamed(QStringLiteral("Border_ListBtn_Red_S24")).size(),
              QSizeF(48, 24));
    // The phone size has to be checked before this object exists, since the lookups after it are
    // made as a tablet.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    EXPECT_EQ(DeviceFix::deviceImageNamed(QStringLiteral("Border_ListBtn_Red_S24")).size(),
              QSizeF(54, 26));
    // No "_iPad" variant: the plain picture.
    EXPECT_EQ(DeviceFix::deviceImageNamed(QStringLiteral("icon_rate_nl.png")).size(),
              QSizeF(14, 14));
}

// Column 0 is white, column 1 dark grey and columns 2 and 3 are transparent. The flat tint must
// give both opaque columns the same colour, whereas the gradient tint must keep the white one
// lighter than the grey one; neither may paint the transparent part.
TEST(ImageHelpersTest, TintsKeepTheShapeAndTakeTheColour) {
    QImage shape(4, 2, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y) {
        shape.setPixel(0, y, qRgba(255, 255, 255, 255));
        shape.setPixel(1, y, qRgba(40, 40, 40, 255));
    }
    const Image icon(shape, 2);
    const Image flat = Tint::imageWithTintColor(icon, QColor(0, 153, 255));
    EXPECT_EQ(flat.size(), icon.size());
    EXPECT_EQ(flat.qimage().pixelColor(0, 0), QColor(0, 153, 255));
    EXPECT_EQ(flat.qimage().pixelColor(1, 1), QColor(0, 153, 255));
    EXPECT_EQ(qAlpha(flat.qimage().pixel(3, 0)), 0);

    const Image shaded = Tint::imageWithGradientTintColor(icon, QColor(0, 153, 255));
    EXPECT_EQ(qAlpha(shaded.qimage().pixel(3, 0)), 0);
    EXPECT_GT(qGray(shaded.qimage().pixel(0, 0)), qGray(shaded.qimage().pixel(1, 0)))
        << "overlay keeps the light and dark parts apart";
}

TEST(ImageHelpersTest, CroppingAndWatermark) {
    QImage pixels(400, 200, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    const Image wide(pixels, 2); // 200 x 100 points
    // A rate of 0.25 is cut from the left and from the right: 400 - 2 x 100 leaves 200 pixels at
    // full height. The result has scale 1, so its size in points is 200 x 200 too.
    const Image middle = imageCroppedByLRRate(wide, 0.25);
    EXPECT_EQ(middle.qimage().size(), QSize(200, 200));
    EXPECT_EQ(middle.scale(), 1);

    const Image marked = qvfolian::imageByAddingQVFolianWaterMark(wide);
    EXPECT_EQ(marked.scale(), 1);
    ASSERT_EQ(marked.qimage().size(), QSize(400, 200));
    // The mark (84 x 24 points at 2x: 168 x 48 pixels) sits in the bottom-right corner.
    const auto changedIn = [&](const QRect& area) {
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                changed += marked.qimage().pixel(x, y) != 0xffffffffu ? 1 : 0;
            }
        }
        return changed;
    };
    EXPECT_GT(changedIn(QRect(400 - 168, 200 - 48, 168, 48)), 0);
    EXPECT_EQ(changedIn(QRect(0, 0, 400 - 168, 200)), 0);
    EXPECT_EQ(changedIn(QRect(0, 0, 400, 200 - 48)), 0);

    const Image square = FlatUI::imageWithColorWidth(Qt::red, 3);
    EXPECT_EQ(square.size(), QSizeF(3, 3));
    EXPECT_TRUE(FlatUI::resizableImageWithColor(Qt::red).isResizable());
}

struct CoverCase {
    const char* name;
    const char* expectedTitle;
    QColor expected;
};

TEST(ImageHelpersTest, PlaceholderCoverColoursAndTitles) {
    // The numbers in the remarks are the last byte of the title and its remainder when divided by
    // 5, for example 99 = 19 x 5 + 4. Remainders 2 and 3 share a colour, and both Chinese titles
    // get the colour of remainder 0. The extension and outer spaces are dropped first; a name with
    // nothing left takes the untitled text, and the colour is then computed from that text.
    const CoverCase cases[] = {
        {"abc.epub", "abc", QColor(85, 149, 175)},        // 'c' 99: remainder 4
        {"红楼梦.epub", "红楼梦", QColor(222, 213, 195)}, // ends in a continuation byte
        {"   .pdf", "未命名", QColor(222, 213, 195)},
        {"e.epub", "e", QColor(228, 119, 59)},     // 101: 1
        {"a.txt", "a", QColor(104, 176, 180)},     // 97: 2
        {"b", "b", QColor(104, 176, 180)},         // 98: 3
        {"  d  .pdf", "d", QColor(222, 213, 195)}, // 100: 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = BookCover::titleForBookName(QString::fromUtf8(c.name));
        EXPECT_EQ(title, QString::fromUtf8(c.expectedTitle));
        EXPECT_EQ(BookCover::colorForTitle(title), c.expected);
    }
}

// A 66 x 100 request yields a square canvas of 100 x 100 points at scale 2, so pixel (10, 100) is
// the point (5, 50) beside the cover and (120, 180) is the point (60, 90) on it. Only the hue is
// compared, within 8 degrees, because the template's own shading changes the lightness. A size of
// zero gives a null picture.
TEST(ImageHelpersTest, PlaceholderCoverIsTheTemplateInTheTitlesHue) {
    const Image cover =
        BookCover::imageWithBookNameAndSize(QStringLiteral("abc.epub"), QSizeF(66, 100));
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.size(), QSizeF(100, 100));
    EXPECT_EQ(cover.scale(), 2);
    // Left of the cover nothing is drawn; on the cover (below the title) the colour's hue.
    EXPECT_EQ(qAlpha(cover.qimage().pixel(10, 100)), 0);
    const QColor onCover = cover.qimage().pixelColor(2 * 60, 2 * 90);
    EXPECT_EQ(onCover.alpha(), 255);
    EXPECT_NEAR(onCover.hslHue(), QColor(85, 149, 175).hslHue(), 8);
    EXPECT_TRUE(BookCover::imageWithBookNameAndSize(QStringLiteral("x"), QSizeF(0, 0)).isNull());
}

TEST(ImageHelpersTest, TitleFontGrowsWithTheCanvasFromItsResolvedMetrics) {
    // 12-point labels on a phone: (W / 150) x 3 + 9.
    EXPECT_DOUBLE_EQ(BookCover::titleFont(150).pointSizeF(), 12);
    EXPECT_DOUBLE_EQ(BookCover::titleFont(300).pointSizeF(), 15);
    // The same 150-point canvas gives 14 instead of 12 on a tablet, so the size depends on the
    // device as well as on the width.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    EXPECT_DOUBLE_EQ(BookCover::titleFont(150).pointSizeF(), 14);
}

TEST(ImageHelpersTest, QrCodeTextFromAPictureAndNoneWithoutACode) {
    const QString link = QStringLiteral("https://example.com/books/42");
    const QImage code =
        platform::CodeReader::encode(link, platform::CodeFormat::QRCode, QSize(200, 200));
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(decodeQRCodeMessage::qeb_QRCodeMessage(Image(code, 2)), link);
    EXPECT_FALSE(decodeQRCodeMessage::qeb_QRCodeMessage(Image::filled(Qt::white, QSizeF(50, 50)))
                     .has_value());
    // A readable code of another format must give no text, not the digits it holds.
    const QImage barcode = platform::CodeReader::encode(
        QStringLiteral("9787020002207"), platform::CodeFormat::EAN13, QSize(300, 100));
    EXPECT_FALSE(decodeQRCodeMessage::qeb_QRCodeMessage(Image(barcode)).has_value())
        << "only a QR code counts";
}

// Gives each album test its own key window, where the dialog can appear, and undoes the shared
// state afterwards.
class AlbumTest : public ::testing::Test {
protected:
    using Status = platform::ImagePickerController::AuthorizationStatus;
    // The status and the progress HUD outlive a single test, so both are put back here. The clock
    // then moves on a second to let the dismissal run its course while the window still exists, as
    // members are destroyed only after this method.
    void TearDown() override {
        platform::ImagePickerController::setAuthorizationStatus(Status::NotDetermined);
        platform::ProgressHud::dismiss();
        uitest::advance(1000);
    }
    // Reads the directory anew at each call. Files from earlier runs may be there, so the tests
    // compare counts from before and after saving instead of expecting a fixed number.
    static int savedFiles() {
        return int(QDir(platform::PhotoBrowserAlbum::directory()).entryList(QDir::Files).size());
    }
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
};

TEST_F(AlbumTest, DeniedAccessShowsTheDialogAndWritesNothing) {
    platform::ImagePickerController::setAuthorizationStatus(Status::Denied);
    const int before = savedFiles();
    SavedToAlbum::qeb_saveToAlbum(Image::filled(Qt::red, QSizeF(4, 4)));
    uitest::advance(500);
    platform::BlockAlertView* alert = uitest::shownAlert(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QString::fromUtf8("无法访问相册"));
    EXPECT_EQ(alert->message(), QString::fromUtf8("请到系统设置中打开对相册的访问权限"));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), QString::fromUtf8("取消"));
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(savedFiles(), before);
    // Closed through the cancel button and without animation, so that no open dialog is left
    // behind when the test ends.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

TEST_F(AlbumTest, AllowedAccessWritesThePictureAndSaysSo) {
    platform::ImagePickerController::setAuthorizationStatus(Status::Authorized);
    const int before = savedFiles();
    SavedToAlbum::qeb_saveToAlbum(Image::filled(Qt::red, QSizeF(4, 4)));
    // The file and the message are both expected within 10 ms of the call; the HUD is then taken
    // down by the fixture.
    uitest::advance(10);
    EXPECT_EQ(savedFiles(), before + 1);
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QString::fromUtf8("保存成功"));
}

} // namespace

} // namespace imagehelperstest
