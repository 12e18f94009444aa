/*
 * Checks windows against the state they share through the application, the main screen and its
 * scene: stacking order, key status, root controller and frame. Windows enter the application's
 * list on construction and leave it on destruction, so expectations on the whole list hold only if
 * no earlier test leaves a window alive. Tests that change the orientation or the controller
 * handler put them back before they end, because both outlive a single test.
 */
#include "platform/views/Window.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"

#include <QtWidgets/QGraphicsScene>

#include <gtest/gtest.h>

namespace windowtest {

namespace {

using platform::Application;
using platform::NotificationCenter;
using platform::Screen;
using platform::Window;

// Lists windows from bottom to top. The call's parentheses also shield the commas of the braced
// list, which the preprocessor would otherwise split into extra macro arguments.
std::vector<Window*> expectedOrder(std::initializer_list<Window*> windows) {
    return windows;
}

TEST(WindowTest, StartsHiddenAtTheScreensSizeInTheScreensScene) {
    // Must come before the window, whose initial frame of 768 by 1024 depends on it. Locals are
    // destroyed in reverse order, so the override also outlasts the window.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    Window window;
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.window(), &window);
    EXPECT_EQ(window.frame(), QRectF(0, 0, 768, 1024));
    EXPECT_EQ(window.scene(), Screen::mainScreen().scene());
    window.makeKeyAndVisible();
    EXPECT_FALSE(window.isHidden());
    EXPECT_TRUE(window.isKeyWindow());
}

TEST(WindowTest, WindowsStackByLevelThenByLastShown) {
    Window normal;
    Window alert;
    alert.setWindowLevel(Window::kLevelAlert);
    Window statusBar;
    statusBar.setWindowLevel(Window::kLevelStatusBar);
    Window secondNormal;
    // Hidden windows are listed too. Level decides first and creation order breaks the tie, so
    // secondNormal, created last, still sits below statusBar and alert.
    EXPECT_EQ(Application::shared().windows(),
              expectedOrder({&normal, &secondNormal, &statusBar, &alert}));
    // Showing a window moves it to the top of its own level only: normal passes secondNormal but
    // stays under statusBar.
    normal.makeKeyAndVisible();
    EXPECT_EQ(Application::shared().windows(),
              expectedOrder({&secondNormal, &normal, &statusBar, &alert}));
    // A raised level moves a window above the others (a toast above the keyboard).
    normal.setWindowLevel(20000000);
    EXPECT_EQ(Application::shared().windows().back(), &normal);
    const auto windows = Application::shared().windows();
    for (size_t i = 1; i < windows.size(); ++i) {
        // The values must rise strictly, since the scene would stack items of equal z by insertion
        // order instead.
        EXPECT_LT(windows[i - 1]->zValue(), windows[i]->zValue());
    }
}

TEST(WindowTest, KeyWindowChangesAreAnnouncedAndDestroyedWindowsLeave) {
    QStringList events;
    // Declared after events, which the observers write to by reference, so the list outlives the
    // owner.
    QObject owner;
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name :
         {Window::kDidBecomeKeyNotification, Window::kDidResignKeyNotification}) {
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [&events](const platform::Notification& n) {
                events << n.name + QLatin1Char('/') + n.object.qobject()->objectName();
            },
            &owner);
    }
    auto first = std::make_unique<Window>();
    first->setObjectName(QStringLiteral("first"));
    Window second;
    second.setObjectName(QStringLiteral("second"));
    // The three calls give five events, 1 + 2 + 2: the first finds no key window to resign, and
    // each later one announces the resignation before the new key window.
    first->makeKeyAndVisible();
    second.makeKeyWindow();
    first->makeKeyWindow();
    EXPECT_EQ(events, (QStringList{"UIWindowDidBecomeKeyNotification/first",
                                   "UIWindowDidResignKeyNotification/first",
                                   "UIWindowDidBecomeKeyNotification/second",
                                   "UIWindowDidResignKeyNotification/second",
                                   "UIWindowDidBecomeKeyNotification/first"}));
    // Destroying the key window leaves none in its place; second is not promoted, though it is
    // still listed.
    first.reset();
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    EXPECT_EQ(Application::shared().windows(), expectedOrder({&second}));
}

TEST(WindowTest, RootViewControllerGoesThroughTheInstalledHandler) {
    // The controller layer is not built yet: pointers the handler only compares.
    auto* first = reinterpret_cast<platform::ViewController*>(0x10);
    auto* second = reinterpret_cast<platform::ViewController*>(0x20);
    QObject guard;
    std::vector<std::pair<platform::ViewController*, platform::ViewController*>> calls;
    // The setter returns the handler it replaces, which is kept so that it can be reinstalled at
    // the end.
    const auto installed = Window::setRootViewControllerHandler(
        [&](Window&, platform::ViewController* previous, platform::ViewController* controller) {
            calls.emplace_back(previous, controller);
            // The returned QObject stands for the controller's lifetime; null means there is
            // nothing to watch.
            return controller == second ? &guard : nullptr;
        });
    Window window;
    window.setRootViewController(first);
    // Setting the same controller again does not reach the handler, so the calls are (null, first)
    // and (first, second).
    window.setRootViewController(first);
    window.setRootViewController(second);
    EXPECT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[1].first, first);
    EXPECT_EQ(window.rootViewController(), second);
    // The handler captures locals by reference, so it has to be replaced before they go out of
    // scope.
    Window::setRootViewControllerHandler(installed);
}

TEST(WindowTest, RootViewControllerIsForgottenWithItsObject) {
    auto guard = std::make_unique<QObject>();
    // A raw copy for the handler to return, leaving the unique_ptr free to destroy the object
    // later.
    QObject* tracked = guard.get();
    auto* controller = reinterpret_cast<platform::ViewController*>(0x30);
    const auto installed = Window::setRootViewControllerHandler(
        [tracked](Window&, platform::ViewController*, platform::ViewController*) {
            return tracked;
        });
    Window window;
    window.setRootViewController(controller);
    EXPECT_EQ(window.rootViewController(), controller);
    // Nothing sets the controller to null; the window drops it because the object returned by the
    // handler is gone.
    guard.reset();
    EXPECT_EQ(window.rootViewController(), nullptr);
    Window::setRootViewControllerHandler(installed);
}

TEST(WindowTest, OrientationChangeResizesFullScreenWindowsOnly) {
    Window full;
    Window small(QRectF(10, 10, 100, 100));
    // The screen turns from 375 by 667 to 667 by 375. The window built without a frame follows it,
    // while the one given its own rectangle keeps it.
    Application::shared().setStatusBarOrientation(Application::Orientation::LandscapeLeft);
    EXPECT_EQ(full.frame(), QRectF(0, 0, 667, 375));
    EXPECT_EQ(small.frame(), QRectF(10, 10, 100, 100));
    EXPECT_EQ(Screen::mainScreen().scene()->sceneRect(), QRectF(0, 0, 667, 375));
    // Checks the way back and also restores the shared orientation for later tests.
    Application::shared().setStatusBarOrientation(Application::Orientation::Portrait);
    EXPECT_EQ(full.frame(), QRectF(0, 0, 375, 667));
}

} // namespace

} // namespace windowtest
