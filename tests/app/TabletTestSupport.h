#pragma once
// What the tablet shell's tests share: the tablet profile for a case, an application delegate
// that hands out the window and the tablet root, a settable account pin, and plain pages.

#include "src/app/MainTabBarController.h"
#include "src/data/UserPinProvider.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

#include "tests/app/RootTestSupport.h"

namespace tablettest {

using roottest::settle;

// The account's pin as the test sets it.
class PinProvider : public UserPinProvider {
public:
    QString pin;
    QString currentUserPin() const override { return pin; }
};

// An application delegate offering the window and the tablet root, as the app's does on a
// tablet.
class TabletRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    std::unique_ptr<platform::Window> ownedWindow = std::make_unique<platform::Window>();
    QPointer<MainTabBarController> root;

    platform::Window* window() const override { return ownedWindow.get(); }
    MainTabBarVCForiPhone* tabBarVC() const override { return nullptr; }
    platform::ViewController* leftSideTabBarVC() const override { return root; }
    platform::ViewController* rootTabBarController() override {
        if (!root) {
            root = new MainTabBarController(ownedWindow.get());
        }
        return root;
    }
};

// The tablet profile, recording managers, the pin and the delegate for one case; all put back
// afterwards. The window is made under the tablet profile, so it has the tablet's size.
class TabletFixture {
public:
    TabletFixture()
        : device_(QStringLiteral("tablet"))
        , managers(std::make_shared<roottest::RecordingManagers>())
        , pins(std::make_shared<PinProvider>()) {
        QEBConstants::forgetDeviceType();
        ShellManagers::install(managers);
        UserPinProvider::install(pins);
        roots = std::make_shared<TabletRoots>();
        platform::Application::shared().setDelegate(roots);
    }
    ~TabletFixture() {
        platform::Application::shared().setDelegate(nullptr);
        roots.reset();
        UserPinProvider::install(nullptr);
        QEBConstants::forgetDeviceType();
    }
    TabletFixture(const TabletFixture&) = delete;
    TabletFixture& operator=(const TabletFixture&) = delete;

    // The tablet root as the window's root, shown.
    MainTabBarController* showRoot() {
        auto* root = static_cast<MainTabBarController*>(roots->rootTabBarController());
        roots->ownedWindow->setRootViewController(root);
        roots->ownedWindow->makeKeyAndVisible();
        settle();
        return root;
    }

private:
    platform::DeviceProfile::Override device_;

public:
    std::shared_ptr<roottest::RecordingManagers> managers;
    std::shared_ptr<PinProvider> pins;
    std::shared_ptr<TabletRoots> roots;
};

// A page with a title, nothing else.
inline platform::ViewController* page(const char* title) {
    auto* controller = new platform::ViewController;
    controller->setTitle(QString::fromUtf8(title));
    return controller;
}

} // namespace tablettest
