/*
 * Checks the status bar that the main screen owns: its place and stacking, its drawing in both
 * styles, its clock text, its animations and its width after a rotation. The bar and the
 * application are shared by all tests, so those that change the style or visibility first create a
 * StatusBarState, which undoes this on leaving. Requests go through the application and the
 * results are read from the bar. Colours are judged by drawing the bar over grey and counting
 * pixels, animations by moving the test clock part of the way.
 */
#include "platform/views/StatusBar.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace statusbartest {

namespace {

using platform::Application;
using platform::Screen;
using platform::StatusBar;
using platform::Window;

// Puts the status bar back as the application had it.
class StatusBarState {
public:
    StatusBarState()
        : hidden_(Application::shared().isStatusBarHidden())
        , style_(Application::shared().statusBarStyle()) {}
    // Declared first in a test, this object is destroyed last, after the test's windows. Advancing
    // the clock lets a running animation finish before the next test begins.
    ~StatusBarState() {
        Application::shared().setStatusBarHidden(hidden_);
        Application::shared().setStatusBarStyle(style_);
        testsupport::testClock().advance(1000);
    }
    // A copy would restore the state a second time, possibly over later changes.
    StatusBarState(const StatusBarState&) = delete;
    StatusBarState& operator=(const StatusBarState&) = delete;

private:
    bool hidden_;
    Application::StatusBarStyle style_;
};

// The dark and light pixels the status bar draws over a mid-grey background, at 1x.
struct Ink {
    int dark = 0;
    int light = 0;
};

// Renders the bar into its own image and sorts each pixel that differs from the grey. Black has
// lightness 0 and counts as dark, white has 255 and counts as light, and untouched background is
// not counted.
Ink inkOf(StatusBar& bar) {
    const QColor background(128, 128, 128);
    QImage image(bar.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    bar.render(painter);
    // Drawing has to be finished before the pixels are read.
    painter.end();
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != background) {
                (c.lightness() < 128 ? ink.dark : ink.light) += 1;
            }
        }
    }
    return ink;
}

// The caller keeps ownership, and the window must stay alive for as long as the test looks at the
// stacking.
Window* grayWindow(Window& window) {
    window.setBackgroundColor(QColor(128, 128, 128));
    window.makeKeyAndVisible();
    return &window;
}

} // namespace

TEST(StatusBar, DrawnAcrossTheTopInTheApplicationsStyle) {
    const StatusBarState state;
    Application::shared().setStatusBarHidden(false);
    Window window;
    grayWindow(window);
    StatusBar* bar = Screen::mainScreen().statusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame(), platform::DeviceProfile::current().statusBarFrame());
    EXPECT_GT(bar->QGraphicsItem::zValue(), window.QGraphicsItem::zValue());
    EXPECT_EQ(bar->hitTest(QPointF(100, 10), nullptr), nullptr) << "touches go to the window";

    Application::shared().setStatusBarStyle(Application::StatusBarStyle::Default);
    const Ink dark = inkOf(*bar);
    EXPECT_GT(dark.dark, 100);
    // A few pixels of the other tone are tolerated: with 400 dark ones, fewer than 100 may be
    // light.
    EXPECT_LT(dark.light, dark.dark / 4);
    Application::shared().setStatusBarStyle(Application::StatusBarStyle::LightContent);
    const Ink light = inkOf(*bar);
    EXPECT_GT(light.light, 100);
    EXPECT_LT(light.dark, light.light / 4);
}

TEST(StatusBar, StaysBelowAlertWindows) {
    const StatusBarState state;
    Window normal;
    grayWindow(normal);
    Window alert;
    // With a normal and an alert window both showing, the bar's z value has to fall between
    // theirs.
    alert.setWindowLevel(Window::kLevelAlert);
    alert.makeKeyAndVisible();
    const StatusBar* bar = Screen::mainScreen().statusBar();
    EXPECT_GT(bar->QGraphicsItem::zValue(), normal.QGraphicsItem::zValue());
    EXPECT_LT(bar->QGraphicsItem::zValue(), alert.QGraphicsItem::zValue());
}

TEST(StatusBar, ShowsTheTimeOfThePlatformClock) {
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 41));
    EXPECT_EQ(StatusBar::timeText(local), QStringLiteral("9:41"));
    // 9:41 plus 3 hours and 19 minutes is 13:00, so the clock runs over 24 hours. The hour has no
    // leading zero.
    EXPECT_EQ(StatusBar::timeText(local.addSecs(3 * 3600 + 19 * 60)), QStringLiteral("13:00"));
}

TEST(StatusBar, HidesAndShowsBySlidingFadingOrAtOnce) {
    const StatusBarState state;
    Application::shared().setStatusBarHidden(false);
    Window window;
    grayWindow(window);
    StatusBar* bar = Screen::mainScreen().statusBar();
    const qreal height = platform::DeviceProfile::current().statusBarHeight();
    // The duration is in seconds and the clock in milliseconds, so times 500 gives half of it: 0.4
    // would become 200.
    const qint64 halfway = static_cast<qint64>(StatusBar::kAnimationDuration * 500);

    // Sliding: half way up at half time, hidden at the end, back down when shown again.
    Application::shared().setStatusBarHidden(true, Application::StatusBarAnimation::Slide);
    EXPECT_EQ(Application::shared().statusBarFrame(), QRectF()) << "the model changes at once";
    testsupport::testClock().advance(halfway);
    const qreal top = bar->presentationFrame().top();
    EXPECT_LT(top, -1);
    // For a bar 20 points high the top must lie between -19 and -1, clearly on its way and at
    // neither end.
    EXPECT_GT(top, -height + 1);
    EXPECT_FALSE(bar->isHidden());
    // The cast may drop a fraction of a millisecond in each half, so the extra 10 makes sure that
    // the end is passed.
    testsupport::testClock().advance(halfway + 10);
    EXPECT_TRUE(bar->isHidden());
    Application::shared().setStatusBarHidden(false, Application::StatusBarAnimation::Slide);
    // The bar has to be visible from the start of the slide, not from its end.
    EXPECT_FALSE(bar->isHidden());
    testsupport::testClock().advance(halfway * 2 + 10);
    EXPECT_EQ(bar->presentationFrame().top(), 0);

    // Fading keeps the place and takes the alpha down.
    Application::shared().setStatusBarHidden(true, Application::StatusBarAnimation::Fade);
    testsupport::testClock().advance(halfway);
    EXPECT_EQ(bar->presentationFrame().top(), 0);
    EXPECT_GT(bar->presentationAlpha(), 0.05);
    EXPECT_LT(bar->presentationAlpha(), 0.95);
    testsupport::testClock().advance(halfway + 10);
    EXPECT_TRUE(bar->isHidden());

    // Without animation it shows at once.
    Application::shared().setStatusBarHidden(false);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->presentationFrame().top(), 0);
    // The fade before this had taken the alpha down, so showing the bar must also bring it back to
    // 1.
    EXPECT_EQ(bar->presentationAlpha(), 1);
}

TEST(StatusBar, FollowsTheScreensWidth) {
    const StatusBarState state;
    Window window;
    grayWindow(window);
    Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeRight);
    StatusBar* bar = Screen::mainScreen().statusBar();
    EXPECT_EQ(bar->bounds().width(), Screen::mainScreen().bounds().width());
    // StatusBarState keeps just the visibility and the style, so the test turns the orientation
    // back itself.
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
    EXPECT_EQ(bar->bounds().width(), Screen::mainScreen().bounds().width());
}

} // namespace statusbartest
