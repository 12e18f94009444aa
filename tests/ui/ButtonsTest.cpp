/*
 * Checks small views: a button that loads pictures, a cover with ribbons, count badges, themed
 * buttons, rating stars, a progress bar and a picture with a caption. Picture tests write or serve
 * images of known colours and read back pixels of what the button shows. Network tests use a
 * loopback server whose replies can be held and released, and wait until a condition holds before
 * they check. An edition switch lasts for its block, after which the former colours return; a
 * device override lasts to the end of its test.
 */
#include "platform/components/ImageLoader.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BookCoverButton.h"
#include "ui/DownloadProgressView.h"
#include "ui/ImageLableBtn.h"
#include "ui/MsgCountIndicator.h"
#include "ui/NotificationIndicator.h"
#include "ui/RXDisabledRateView.h"
#include "ui/RoundCornerButton.h"
#include "ui/WebImageButton.h"
#include "util/QEBConstants.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>

#include <gtest/gtest.h>

namespace buttonstest {

namespace {

using platform::Image;
using Server = testsupport::LoopbackHttpServer;

// The picture is square, so fitting it into a button gives a square of the button's shorter side,
// whatever the size of the file.
QByteArray png(const QColor& color) {
    return Image::filled(color, QSizeF(8, 8)).pngData();
}

// With no image it returns an invalid colour, which equals none of the expected ones, so a missing
// picture fails the comparison instead of reading a pixel that does not exist. One corner is
// enough because the pictures checked through it have a single colour.
QColor shownColor(const WebImageButton& button) {
    const Image image = button.imgView()->image();
    return image.isNull() ? QColor() : image.qimage().pixelColor(0, 0);
}

// No picture written or served here is gray, so reading gray back means that the placeholder is on
// show.
const Image kPlaceholder = Image::filled(Qt::gray, QSizeF(8, 8));

// ASSERT_TRUE can only stand in a void function and leaves just this helper, not the calling test.
// The file is closed when it goes out of scope, so the bytes are written before the caller loads
// them.
void writePng(const QString& path, const QColor& color) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(png(color));
}

TEST(WebImageButtonTest, TheSameFileIsReadOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    writePng(path, Qt::red);

    WebImageButton button(QRectF(0, 0, 40, 40));
    button.setImageWithURLPlaceholderImage(QUrl::fromLocalFile(path), kPlaceholder);
    // Without setAsyncLoadFileImg a file is read within the call, so the result can be checked at
    // once with no wait.
    EXPECT_TRUE(button.hasLoadedImg());
    EXPECT_FALSE(button.isReadingFromLocal());
    EXPECT_EQ(shownColor(button), QColor(Qt::red));
    EXPECT_EQ(button.imgView()->image().size(), QSizeF(40, 40)) << "fitted to the button";

    // The file changes; the same address is not read again.
    writePng(path, Qt::blue);
    button.setImageWithURLPlaceholderImage(QUrl::fromLocalFile(path), kPlaceholder);
    EXPECT_EQ(shownColor(button), QColor(Qt::red));

    // A file that gives no picture leaves the placeholder.
    button.setImageWithURLPlaceholderImage(QUrl::fromLocalFile(dir.filePath("none.png")),
                                           kPlaceholder);
    EXPECT_EQ(shownColor(button), QColor(Qt::gray));
    // True although only the placeholder shows: after a local read this flag does not tell whether
    // a picture was found.
    EXPECT_TRUE(button.hasLoadedImg());
}

TEST(WebImageButtonTest, FilesReadOnABackgroundQueueWhenAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    writePng(path, Qt::green);
    WebImageButton button(QRectF(0, 0, 20, 30));
    button.setAsyncLoadFileImg(true);
    button.setImageWithURLPlaceholderImage(QUrl::fromLocalFile(path), kPlaceholder);
    // Right after the call the read is still pending, so the placeholder has to be in place
    // already.
    EXPECT_TRUE(button.isReadingFromLocal());
    EXPECT_EQ(shownColor(button), QColor(Qt::gray));
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.hasLoadedImg(); }));
    EXPECT_EQ(shownColor(button), QColor(Qt::green));
    // The 8 x 8 picture grows by the smaller of 20/8 and 30/8, which is 2.5, and so becomes 20 x
    // 20.
    EXPECT_EQ(button.imgView()->image().size(), QSizeF(20, 20)) << "aspect fit in 20 x 30";
}

TEST(WebImageButtonTest, AFailingAddressTriesItsFallbackOnceAndStops) {
    Server server;
    server.setReply(QStringLiteral("/a.png"), Server::Reply::withStatus(404));
    server.setReply(QStringLiteral("/b.png"), Server::Reply::withStatus(500));
    WebImageButton button(QRectF(0, 0, 40, 40));
    // The 404 for /a.png moves the button on to /b.png and uses up the fallback; the 500 for
    // /b.png then finds none left, and loading ends there.
    button.setFallBackUrl(server.url(QStringLiteral("/b.png")));
    button.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/a.png")), kPlaceholder);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return server.requestCount(QStringLiteral("/b.png")) == 1 &&
               button.url() == server.url(QStringLiteral("/b.png"));
    }));
    // The condition is never true, so this only lets time pass. A wrongly repeated request gets
    // the chance to reach the server before the counts are read.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.png")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/b.png")), 1);
    EXPECT_TRUE(button.fallBackUrl().isEmpty());
    EXPECT_TRUE(button.isLoading()) << "no picture: it stays loading on the placeholder";
    EXPECT_EQ(shownColor(button), QColor(Qt::gray));

    // A working fallback shows its picture.
    server.setReply(QStringLiteral("/c.png"), Server::Reply::ok(png(Qt::red), "image/png"));
    // The first fallback was used up, so a new one is set before the next address. The server was
    // given no reply for /d.png, and the button has to go on to /c.png.
    button.setFallBackUrl(server.url(QStringLiteral("/c.png")));
    button.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/d.png")), kPlaceholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.hasLoadedImg(); }));
    EXPECT_EQ(shownColor(button), QColor(Qt::red));
    EXPECT_FALSE(button.isLoading());
}

TEST(WebImageButtonTest, AReusedButtonShowsOnlyTheSecondPicture) {
    Server server;
    Server::Reply late = Server::Reply::ok(png(Qt::red), "image/png");
    late.hold = true;
    server.setReply(QStringLiteral("/first.png"), late);
    server.setReply(QStringLiteral("/second.png"), Server::Reply::ok(png(Qt::blue), "image/png"));
    WebImageButton button(QRectF(0, 0, 40, 40));
    button.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/first.png")), kPlaceholder);
    // The first request must have reached the server before the button is reused; otherwise there
    // might be no late answer to ignore.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    button.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/second.png")), kPlaceholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.hasLoadedImg(); }));
    EXPECT_EQ(shownColor(button), QColor(Qt::blue));
    // Released only once blue is on show, so the red answer arrives last. The pause gives it time
    // to do harm before the colour is read again.
    server.releaseHeld();
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(shownColor(button), QColor(Qt::blue));
}

TEST(WebImageButtonTest, CropShowsTheMiddleOfThePicture) {
    // Blue with red bands of a tenth of the width on each side.
    QImage pixels(50, 2, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::blue);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            pixels.setPixel(x, y, qRgb(255, 0, 0));
            // Mirrors the left band: x from 0 to 4 paints columns 49 down to 45.
            pixels.setPixel(49 - x, y, qRgb(255, 0, 0));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(pixels.save(path));
    WebImageButton button(QRectF(0, 0, 50, 2));
    button.setImageWithURLPlaceholderImage(QUrl::fromLocalFile(path), kPlaceholder);
    EXPECT_EQ(button.imgView()->image().qimage().pixelColor(0, 0), QColor(Qt::red));
    // The rate is taken off each side: 0.2 of 50 columns is 10, more than the red band of 5, so
    // both edges turn blue. The picture already on show is cut without setting the address again.
    button.setCropRateOfLR(0.2);
    const QImage shown = button.imgView()->image().qimage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, 0), QColor(Qt::blue));
}

TEST(WebImageButtonTest, FittedPicturesComeAtTheButtonsPixelsCutAsShown) {
    // Blue with red bands of a tenth of the width on each side.
    QImage pixels(50, 20, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::blue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 5; ++x) {
            pixels.setPixel(x, y, qRgb(255, 0, 0));
            pixels.setPixel(49 - x, y, qRgb(255, 0, 0));
        }
    }
    Server server;
    server.setReply(QStringLiteral("/wide.png"),
                    Server::Reply::ok(Image(pixels).pngData(), "image/png"));
    // At two pixels a point this is 30 x 20 pixels. Cutting 10 of the 50 columns from each side
    // leaves 30 x 20 as well, with both red bands gone.
    WebImageButton button(QRectF(0, 0, 15, 10));
    button.setCropRateOfLR(0.2);
    button.setFitsImageToView(true);
    button.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/wide.png")), kPlaceholder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.hasLoadedImg(); }));
    // 15 x 10 points at the phone's 2x: the middle three fifths, scaled down to fit.
    const QImage shown = button.imgView()->image().qimage();
    EXPECT_EQ(shown.size(), QSize(30, 20));
    EXPECT_EQ(shown.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(29, 10), QColor(Qt::blue));

    // Another crop loads the picture again, cut anew.
    button.setCropRateOfLR(0.01);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.hasLoadedImg(); }));
    const QImage wider = button.imgView()->image().qimage();
    EXPECT_EQ(wider.size(), QSize(30, 20));
    // A rate of 0.01 takes only half a column off each side, so the bands of five columns stay in
    // the cut and the edge is red again.
    EXPECT_EQ(wider.pixelColor(0, 10), QColor(Qt::red));
    // Still one request: the new cut is made from what was fetched before, not from a second
    // download.
    EXPECT_EQ(server.requestCount(QStringLiteral("/wide.png")), 1);
}

TEST(WebImageButtonTest, ButtonsWaitingForPicturesShareOneCutOfThePlaceholder) {
    Server server;
    Server::Reply held = Server::Reply::ok(png(Qt::red), "image/png");
    // Both replies are held so that neither picture can replace its placeholder before the two are
    // compared.
    held.hold = true;
    server.setReply(QStringLiteral("/a.png"), held);
    server.setReply(QStringLiteral("/b.png"), held);
    const Image placeholder = Image::filled(Qt::gray, QSizeF(30, 40));
    WebImageButton first(QRectF(0, 0, 20, 40));
    WebImageButton second(QRectF(0, 0, 20, 40));
    for (WebImageButton* button : {&first, &second}) {
        // Both buttons have the same size, rate and placeholder, so one cut fits both.
        button->setCropRateOfLR(0.17);
    }
    first.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/a.png")), placeholder);
    second.setImageWithURLPlaceholderImage(server.url(QStringLiteral("/b.png")), placeholder);
    const QImage shown = first.imgView()->image().qimage();
    EXPECT_LT(shown.width(), 30) << "cut";
    // QImage gives equal cache keys only to images that share their pixel data. Two separate cuts
    // would differ here even with identical pixels.
    EXPECT_EQ(second.imgView()->image().qimage().cacheKey(), shown.cacheKey());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 2; }));
    server.releaseHeld();
}

TEST(BookCoverButtonTest, RibbonsBySalesTag) {
    BookCoverButton button(QRectF(0, 0, 80, 108));
    EXPECT_DOUBLE_EQ(button.imgView()->borderWidth(), 0.5);
    EXPECT_EQ(button.imgView()->borderColor(), QColor(191, 191, 191));
    // The ribbon view is made on demand, so it is null until a tag that has a ribbon is set. Later
    // tags without one hide the view and do not remove it.
    EXPECT_EQ(button.ribbonView(), nullptr);
    button.setSalesTag(QString::fromUtf8("纸书"));
    ASSERT_NE(button.ribbonView(), nullptr);
    EXPECT_FALSE(button.ribbonView()->isHidden());
    EXPECT_EQ(button.ribbonView()->frame(), QRectF(0, 0, 36, 36));
    button.setSmallSalesTag(QStringLiteral("Zest"));
    EXPECT_EQ(button.ribbonView()->frame(), QRectF(0, 0, 27, 27));
    // A point of the band beside its label.
    const auto bandColor = [&] { return button.ribbonView()->image().qimage().pixelColor(6, 49); };
    const QColor personal = bandColor();
    // Shows that the point lies on the painted band; two transparent pixels would make the later
    // comparison meaningless.
    EXPECT_GT(personal.alpha(), 200);
    {
        uitest::EditionSwitch enterprise;
        button.setSmallSalesTag(QStringLiteral("Zest"));
        EXPECT_NE(bandColor(), personal) << "the enterprise edition's ribbon";
    }
    button.setSalesTag(QStringLiteral("Zest"));
    EXPECT_TRUE(button.ribbonView()->isHidden()) << "only the small form shows Zest";
    button.setSmallSalesTag(QStringLiteral("other"));
    EXPECT_TRUE(button.ribbonView()->isHidden());
}

TEST(NotificationIndicatorTest, WidthGrowsWithTheCharacters) {
    const struct {
        long count;
        qreal width;
    } cases[] = {{5, 18}, {12, 25}, {100, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        NotificationIndicator badge(QRectF(3, 4, 1, 18));
        badge.setCount(c.count);
        EXPECT_EQ(badge.frame(), QRectF(3, 4, c.width, 18));
        EXPECT_EQ(badge.text(), QString::number(c.count));
    }
    NotificationIndicator badge;
    EXPECT_EQ(badge.cornerRadius(), 9);
    EXPECT_EQ(badge.textColor(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(badge.font().pointSizeF(), 12);
    EXPECT_FALSE(QFontInfo(badge.font()).family().isEmpty());
}

TEST(RoundCornerButtonTest, DrawsItsBorderInTheCentredBox) {
    RoundCornerButton button(platform::Button::Type::Custom, QRectF(0, 0, 80, 44));
    button.layoutIfNeeded();
    // The 48 x 24 box is centred in 80 x 44, leaving (80 - 48) / 2 = 16 at the sides and (44 - 24)
    // / 2 = 10 above and below. The content insets are these same margins.
    EXPECT_EQ(button.backgroundRectForBounds(button.bounds()), QRectF(16, 10, 48, 24));
    EXPECT_EQ(button.contentEdgeInsets(), platform::EdgeInsets(10, 16, 10, 16));
    EXPECT_TRUE(button.backgroundImageForState(platform::Control::StateNormal).isTemplate());

    RoundCornerButton small(platform::Button::Type::Custom, QRectF(0, 0, 30, 20));
    // Bounds smaller than the box are used whole, so the margins never turn negative.
    EXPECT_EQ(small.backgroundRectForBounds(small.bounds()), QRectF(0, 0, 30, 20));

    // In force from here to the end of the test, so the phone checks have to come first. The
    // tablet's box is 54 x 26, which leaves margins of 13 and 9.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    RoundCornerButton pad(platform::Button::Type::Custom, QRectF(0, 0, 80, 44));
    EXPECT_EQ(pad.backgroundRectForBounds(pad.bounds()), QRectF(13, 9, 54, 26));
    EXPECT_EQ(platform::fontSize(RoundCornerButton::buttonWithType(platform::Button::Type::Custom)
                                     ->titleLabel()
                                     ->font()),
              14);
}

TEST(RoundCornerButtonTest, TypesTakeTheirSchemeColour) {
    RoundCornerButton button;
    // A new button follows the edition's colour; types 1 and 2 below have fixed grays instead.
    EXPECT_EQ(button.tintColor(), uitest::kPersonalColor);
    button.setCType(1);
    EXPECT_EQ(button.tintColor(), QColor(51, 51, 51));
    button.setCType(2);
    EXPECT_EQ(button.tintColor(), QColor(191, 191, 191));
    button.setTitle(QStringLiteral("下载"), platform::Control::StateSelected);
    // The title was set for the selected state alone, yet the normal state must show it too.
    EXPECT_EQ(button.titleForState(platform::Control::StateNormal), QStringLiteral("下载"));
}

TEST(ThemeFollowersTest, AnEditionSwitchRecoloursBadgesButtonsAndStars) {
    // The views are built before the switch, so the new colours have to reach views that already
    // exist. The type 1 button is the counterpart, whose gray must not move.
    MsgCountIndicator badge(QRectF(0, 0, 30, 16));
    RoundCornerButton typeZero;
    RoundCornerButton typeOne;
    typeOne.setCType(1);
    RXDisabledRateView stars(QRectF(0, 0, 70, 14));
    const auto starColor = [&] {
        const QImage full = stars.fullStarImage().qimage();
        // The middle of the image lies inside the star, whereas a corner would miss its shape.
        return full.pixelColor(full.width() / 2, full.height() / 2);
    };
    EXPECT_EQ(badge.backgroundColor(), uitest::kPersonalColor);
    EXPECT_EQ(badge.cornerRadius(), 8);
    EXPECT_EQ(starColor(), uitest::kPersonalColor);
    {
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(badge.backgroundColor(), uitest::kEnterpriseColor);
        EXPECT_EQ(typeZero.tintColor(), uitest::kEnterpriseColor);
        EXPECT_EQ(typeOne.tintColor(), QColor(51, 51, 51));
        EXPECT_EQ(starColor(), uitest::kEnterpriseColor);
    }
    // The block has ended, so the badge must have followed the switch back as well.
    EXPECT_EQ(badge.backgroundColor(), uitest::kPersonalColor);
    badge.setFrame(QRectF(0, 0, 40, 24));
    // The radius is half the height and is renewed with the frame: 16 gives 8, 24 gives 12,
    // whatever the width.
    EXPECT_EQ(badge.cornerRadius(), 12);
}

TEST(RXDisabledRateViewTest, ReadOnlyStarsFromTheTopWithoutSpacing) {
    RXDisabledRateView stars(QRectF(0, 0, 70, 14));
    // This value must be dropped: the padding reads 0 afterwards, while the rate set next is kept.
    stars.setPadding(5);
    stars.setRate(3);
    EXPECT_EQ(stars.padding(), 0);
    EXPECT_EQ(stars.rate(), 3);
    EXPECT_EQ(stars.startOriginY(), 0);
    EXPECT_FALSE(stars.isUserInteractionEnabled());
    EXPECT_FALSE(stars.emptyStarImage().isNull());
}

TEST(DownloadProgressViewTest, HalfwayColoursTheLeftHalf) {
    DownloadProgressView progress(QRectF(0, 0, 100, 30));
    progress.setPrsColor(Qt::red);
    progress.setNoColor(Qt::white);
    progress.setText(QStringLiteral("50%"));
    progress.setProgress(0.5);
    // The done part is progress times width, 0.5 * 100 = 50, at full height.
    EXPECT_EQ(progress.oneView()->frame(), QRectF(0, 0, 50, 30));
    EXPECT_EQ(progress.oneView()->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(progress.oneLabel()->textColor(), QColor(Qt::white));
    // The label keeps the full width inside the half-wide view, so its text stays where it would
    // be at full progress and is cut at the edge. Sizing it to the done part would shift the text
    // as progress grows.
    EXPECT_EQ(progress.oneLabel()->frame(), QRectF(0, 0, 100, 30)) << "clipped by the done part";
    // The colours swap across the edge: the done part has noColor text on prsColor, and the rest
    // has prsColor text.
    EXPECT_EQ(progress.twoLabel()->textColor(), QColor(Qt::red));
    EXPECT_EQ(progress.borderColor(), QColor(Qt::red));
    EXPECT_TRUE(progress.oneView()->clipsToBounds());
}

TEST(ImageLableBtnTest, PictureOverCaption) {
    ImageLableBtn phone(QRectF(0, 0, 60, 60));
    // The 24 wide picture is centred, (60 - 24) / 2 = 18, and the caption starts 10 below it.
    EXPECT_EQ(phone.topImage()->frame(), QRectF(18, 0, 24, 24));
    EXPECT_EQ(phone.bottomLabel()->frame(), QRectF(0, 34, 60, 12));
    EXPECT_EQ(phone.button()->frame(), QRectF(0, 0, 60, 60));
    int taps = 0;
    phone.addTargetAction(nullptr, [&](platform::Control*, platform::Event*) { ++taps; });
    // The event is sent to the inner button, which covers the whole view, while the handler was
    // added to the outer one. It has to be passed on exactly once.
    phone.button()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 1);
    phone.setEnabled(false);
    EXPECT_FALSE(phone.button()->isEnabled());

    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    ImageLableBtn pad(QRectF(0, 0, 60, 60));
    // On a tablet the picture starts 4 above the view's top edge and ends at 20, so the taller
    // caption at 26 sits 6 below it.
    EXPECT_EQ(pad.topImage()->frame(), QRectF(18, -4, 24, 24));
    EXPECT_EQ(pad.bottomLabel()->frame(), QRectF(0, 26, 60, 14));
}

} // namespace

} // namespace buttonstest
