// The banner that offers the fonts a book asks for: its look, its close button's place and
// the touches it takes.

#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace advancedsettingsprompttest {

namespace {

TEST(FontDownloadPrompt, LooksAsADarkBannerWithATitleOfAnyLength) {
    for (const bool pad : {false, true}) {
        // Set before the banner is made, so that the banner is built for that device. The title
        // size is the one value below that differs: 14 on a tablet, 12 on a phone.
        platform::DeviceProfile::Override device(pad ? QStringLiteral("tablet")
                                                     : QStringLiteral("phone"));
        FontDownloadPromptView banner(QRectF(0, 0, 375, 44));
        banner.setTitle(FontDownloadPromptView::promptTitleWithSize(QStringLiteral("27.31MB")));
        EXPECT_EQ(banner.currentTitle(),
                  QStringLiteral("为了提高阅读质量，需要下载字体文件 27.31MB ，点击继续"));
        // An alpha of 204 out of 255 is 0.8, so the page shows faintly through the banner.
        EXPECT_EQ(banner.backgroundColor(), QColor(0, 0, 0, 204));
        EXPECT_EQ(banner.cornerRadius(), 5);
        EXPECT_EQ(banner.maskedCorners(),
                  unsigned(platform::View::TopLeftCorner | platform::View::TopRightCorner));
        // Zero means no line limit, which lets a long title wrap.
        EXPECT_EQ(banner.titleLabel()->numberOfLines(), 0);
        EXPECT_EQ(platform::fontSize(banner.titleLabel()->font()), pad ? 14 : 12);
        EXPECT_EQ(banner.titleColorForState(platform::Control::StateNormal), QColor(252, 252, 252));
        EXPECT_EQ(banner.titleColorForState(platform::Control::StateHighlighted),
                  QColor(191, 191, 191));
    }
}

// The square keeps its size and the banner's right edge: 375 - 52 = 323 at first, and 768 - 52 =
// 716 after widening. At 52 it is taller than both banners, 44 and 48, so it reaches below them.
TEST(FontDownloadPrompt, TheCloseSquareFollowsTheRightEdge) {
    FontDownloadPromptView banner(QRectF(0, 0, 375, 44));
    banner.layoutIfNeeded();
    platform::Button* close = banner.closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->frame(), QRectF(323, 0, 52, 52));
    EXPECT_FALSE(close->currentImage().isNull()) << "Btn_Bar_Close";
    // Insets of 36 at the left and bottom leave 52 - 36 = 16 each way for the picture. The limit
    // of 16.5 further down allows half a point for rounding.
    EXPECT_EQ(close->contentEdgeInsets().left, 36);
    EXPECT_EQ(close->contentEdgeInsets().bottom, 36);
    // Its picture sits in the top-right corner of the square.
    EXPECT_GE(close->imageView()->frame().left(), 36);
    EXPECT_LE(close->imageView()->frame().bottom(), 16.5);

    banner.setFrame(QRectF(0, 0, 768, 48));
    // The button's frame is set during layout, so the layout must run before the new place is
    // read.
    banner.layoutIfNeeded();
    EXPECT_EQ(close->frame(), QRectF(716, 0, 52, 52));
}

// With the banner at y = 600, the close square covers x from 323 to 375 and y from 600 to 652. The
// tap at (340, 630) is 17 across and 30 down in it, outside the picture but still a close. The tap
// at (100, 620) lies left of the square and goes to the banner. Each tap must reach one of the
// two, not both.
TEST(FontDownloadPrompt, TouchesNearTheCornerCloseAndElsewhereTapTheBanner) {
    auto window = uitest::keyWindow();
    auto* banner = new FontDownloadPromptView(QRectF(0, 600, 375, 44));
    window->addSubview(banner);
    int bannerTaps = 0;
    int closeTaps = 0;
    banner->addAction([&](platform::Control*, platform::Event*) { ++bannerTaps; },
                      platform::Control::TouchUpInside);
    banner->closeButton()->addAction([&](platform::Control*, platform::Event*) { ++closeTaps; },
                                     platform::Control::TouchUpInside);
    platform::EventInjector touches(window.get());
    touches.tap(QPointF(340, 630)); // inside the close square, far from its picture
    EXPECT_EQ(closeTaps, 1);
    EXPECT_EQ(bannerTaps, 0);
    touches.tap(QPointF(100, 620));
    EXPECT_EQ(bannerTaps, 1);
    EXPECT_EQ(closeTaps, 1);
}

} // namespace

} // namespace advancedsettingsprompttest
