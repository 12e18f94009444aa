#pragma once
// What the team-card tests share: the device of one case, the test clock, and a stage with the
// phone's root tab controller handed out by the application's delegate, so that the pages a
// card opens land on the first tab's navigation controller.

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <memory>

namespace teamcardssupport {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

inline QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// The device for one case, with the app's cached device type forgotten around it.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

class PhoneRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* window() const override { return window_; }
    MainTabBarVCForiPhone* tabBarVC() const override { return root_; }
    platform::ViewController* leftSideTabBarVC() const override { return nullptr; }
    platform::ViewController* rootTabBarController() override { return root_; }

    QPointer<platform::Window> window_;
    QPointer<MainTabBarVCForiPhone> root_;
};

// The phone's root in a shown window, installed as the app's roots for the case.
struct PhoneStage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    std::shared_ptr<PhoneRoots> roots = std::make_shared<PhoneRoots>();

    PhoneStage() {
        auto* root = new MainTabBarVCForiPhone(window.get());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        roots->window_ = window.get();
        roots->root_ = root;
        platform::Application::shared().setDelegate(roots);
        settle(600);
    }
    ~PhoneStage() {
        platform::ProgressHud::dismiss();
        platform::Application::shared().setDelegate(nullptr);
        window.reset();
        settle(1000);
    }
    PhoneStage(const PhoneStage&) = delete;
    PhoneStage& operator=(const PhoneStage&) = delete;

    // The first tab's navigation controller.
    platform::NavigationController* firstTab() const {
        const auto tabs = roots->root_->viewControllers();
        return tabs.empty() ? nullptr : qobject_cast<platform::NavigationController*>(tabs.front());
    }
    // The screen on top of the first tab.
    platform::ViewController* top() const {
        platform::NavigationController* navigation = firstTab();
        return navigation ? navigation->topViewController() : nullptr;
    }
};

class TabletRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    platform::Window* window() const override { return window_; }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return root_; }
    platform::ViewController* rootTabBarController() override { return root_; }

    QPointer<platform::Window> window_;
    QPointer<platform::VerticalTabBarController> root_;
};

// A tablet's vertical tabs (two of them, the second selected) in a shown window, installed
// as the app's roots for the case.
struct TabletStage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    std::shared_ptr<TabletRoots> roots = std::make_shared<TabletRoots>();
    QPointer<platform::ViewController> first = new platform::ViewController();
    QPointer<platform::ViewController> second = new platform::ViewController();

    TabletStage() {
        auto* root = new platform::VerticalTabBarController(window.get());
        root->setViewControllers(
            {new NKNavigationController(first), new NKNavigationController(second)});
        root->setSelectedIndex(1);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        roots->window_ = window.get();
        roots->root_ = root;
        platform::Application::shared().setDelegate(roots);
        settle(600);
    }
    ~TabletStage() {
        platform::Application::shared().setDelegate(nullptr);
        window.reset();
        settle(1000);
    }
    TabletStage(const TabletStage&) = delete;
    TabletStage& operator=(const TabletStage&) = delete;

    // The page last revealed from the first tab's first screen.
    platform::ViewController* revealed() const {
        return first ? RXRightSlide::currentRevealVC(*first) : nullptr;
    }
};

} // namespace teamcardssupport
