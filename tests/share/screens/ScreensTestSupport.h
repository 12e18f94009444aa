#pragma once
// What the tests of the sharing screens share: the user-list tests' device of a case, clock
// turning and HUD text, the messaging platform's stand-in, the share tests' posts made by hand, and
// a screen at the root of a navigation controller in a window, which on a tablet is also the app's
// root, so that screens presented over the top of the app land on it.

#include "tests/community/hub/HandMadePosts.h"
#include "tests/community/lists/ListsTestSupport.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/NKNavigationController.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace screenstest {

using liststest::Device;
using liststest::hudText;
using liststest::settle;
using liststest::utf8;

// The messaging platform's app stood in for (or not).
inline void setMessagingInstalled(bool installed) {
    platform::MessagingPlatformClient& client = platform::MessagingPlatformClient::shared();
    client.registerApp(QStringLiteral("wxzozuruscreens"));
    client.setAppPresence(installed, installed);
}

inline const std::vector<platform::MessagingPlatformClient::SendMessageRequest>& sentMessages() {
    return platform::MessagingPlatformClient::shared().sentRequests();
}

// ---- Posts made by hand ----

using handmadeposts::comment;
using handmadeposts::note;
using handmadeposts::post;
using handmadeposts::review;
using handmadeposts::say;

// ---- A screen in the app's window ----

// The application's delegate handing out the window and the stage's root as the root of the
// device's idiom.
class StageRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* window() const override { return window_; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return root_; }
    platform::ViewController* rootTabBarController() override { return root_; }

    QPointer<platform::Window> window_;
    QPointer<platform::ViewController> root_;
};

// `screen` at the root of a navigation controller in a window; on a tablet that navigation
// controller is also the app's root, so the app's top presents over it.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> screen;
    QPointer<NKNavigationController> navigation;
    std::shared_ptr<StageRoots> roots = std::make_shared<StageRoots>();

    explicit Stage(platform::ViewController* shown = new platform::ViewController())
        : screen(shown) {
        platform::Screen::mainScreen().show();
        navigation = new NKNavigationController(shown, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        roots->window_ = window.get();
        roots->root_ = navigation;
        platform::Application::shared().setDelegate(roots);
        settle();
    }
    ~Stage() {
        platform::ProgressHud::dismiss();
        if (navigation && navigation->presentedViewController()) {
            navigation->dismissViewControllerAnimated(false);
        }
        settle(1000);
        platform::Application::shared().setDelegate(nullptr);
        window.reset();
        testsupport::processEvents();
    }

    // The screen presented over the stage, if any.
    platform::ViewController* presented() const {
        return navigation ? navigation->presentedViewController() : nullptr;
    }
    // The root of what is presented, when it is a navigation controller.
    template <class T>
    T* presentedRoot() const {
        auto* presentedNavigation = qobject_cast<platform::NavigationController*>(presented());
        if (!presentedNavigation || presentedNavigation->viewControllers().empty()) {
            return nullptr;
        }
        return qobject_cast<T*>(presentedNavigation->viewControllers().front());
    }
};

} // namespace screenstest
