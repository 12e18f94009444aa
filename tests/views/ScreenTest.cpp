/*
 * Checks the main screen's geometry, brightness, snapshots and desktop widget. The cases share the
 * one Screen and Application, and expect to start from full brightness, a showing status bar and a
 * portrait screen of 375 x 667 points. Brightness is followed along its whole path: the stored
 * value, the notification, the dimming opacity and finally the pixels of a snapshot.
 */
#include "platform/views/Screen.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

#include <QtWidgets/QGraphicsView>

#include <gtest/gtest.h>

namespace screentest {

namespace {

using platform::Application;
using platform::DeviceProfile;
using platform::Screen;

TEST(ScreenTest, BoundsScaleAndApplicationFrameFollowTheProfile) {
    const struct {
        const char* profile;
        QRectF bounds;
        qreal scale;
    } cases[] = {
        {"phone", QRectF(0, 0, 375, 667), 2},
        {"phone-large", QRectF(0, 0, 414, 736), 3},
        {"tablet", QRectF(0, 0, 768, 1024), 2},
    };
    for (const auto& c : cases) {
        // The override lives for one pass of the loop, so it is destroyed before the next
        // profile's is made.
        const DeviceProfile::Override profile(QString::fromLatin1(c.profile));
        EXPECT_EQ(Screen::mainScreen().bounds(), c.bounds) << c.profile;
        EXPECT_EQ(Screen::mainScreen().scale(), c.scale) << c.profile;
        // The top edge moves down by 20 and the bottom stays: the phone's frame becomes (0, 20)
        // with a size of 375 x 647.
        EXPECT_EQ(Screen::mainScreen().applicationFrame(), c.bounds.adjusted(0, 20, 0, 0));
    }
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), Screen::mainScreen().bounds());
    EXPECT_EQ(Application::shared().statusBarFrame(), QRectF());
}

TEST(ScreenTest, BrightnessAnswersWhatWasStoredClampedAndAnnounced) {
    Screen& screen = Screen::mainScreen();
    int posts = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(Screen::kBrightnessDidChangeNotification), &screen,
        [&posts](const platform::Notification&) { ++posts; }, &owner);
    EXPECT_EQ(screen.brightness(), 1.0);
    EXPECT_EQ(screen.dimmingOpacity(), 0.0);
    const struct {
        qreal set;
        qreal stored;
    } cases[] = {{0.4, 0.4}, {0.4, 0.4}, {-1, 0}, {3, 1}, {0.25, 0.25}};
    for (const auto& c : cases) {
        screen.setBrightness(c.set);
        EXPECT_EQ(screen.brightness(), c.stored) << c.set;
    }
    // Five calls make four posts: the second 0.4 changes nothing. -1 is stored as 0, and 3 as 1.
    EXPECT_EQ(posts, 4);
    // The opacity grows linearly as the brightness falls, so at 0.25 it has gone three quarters of
    // the way to its largest value.
    EXPECT_NEAR(screen.dimmingOpacity(), 0.75 * (1 - Screen::kDarkestVisible), 1e-12);
}

TEST(ScreenTest, SnapshotShowsTheWindowsDimmedByTheBrightness) {
    platform::Window window;
    auto* white = new platform::View(window.bounds());
    white->setBackgroundColor(Qt::white);
    window.addSubview(white);
    window.makeKeyAndVisible();
    Screen& screen = Screen::mainScreen();
    QImage bright = screen.snapshot();
    // The default snapshot has two pixels to a point, so the pixel (10, 100) read below is the
    // point (5, 50).
    EXPECT_EQ(bright.size(), QSize(750, 1334));
    // Below the status bar, which draws over the window's top strip.
    EXPECT_EQ(QColor(bright.pixel(10, 100)), QColor(Qt::white));
    screen.setBrightness(0);
    const QImage dark = screen.snapshot(1);
    EXPECT_EQ(dark.size(), QSize(375, 667));
    // White keeps what the dimming lets through, which at brightness 0 is kDarkestVisible. The
    // tolerance covers rounding to 8-bit colour.
    EXPECT_NEAR(QColor(dark.pixel(10, 50)).redF(), Screen::kDarkestVisible, 0.01);
}

TEST(ScreenTest, DesktopWidgetShowsTheSceneAtPointSize) {
    QGraphicsView* view = Screen::mainScreen().view();
    EXPECT_EQ(view->scene(), Screen::mainScreen().scene());
    EXPECT_EQ(view->size(), QSize(375, 667));
    Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeRight);
    EXPECT_EQ(view->size(), QSize(667, 375));
}

} // namespace

} // namespace screentest
