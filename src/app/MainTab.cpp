#include "src/app/MainTab.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/ui/DeviceFix.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/SemiModalPresenter.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/TabBarItem.h"

platform::TabBarItem* MainTab::tabBarItemWithTitle(const QString& title, const QString& imageName) {
    const QString selectedName = PrintfFormat::format(kSelectedImageFormat, {imageName});
    return new platform::TabBarItem(title, DeviceFix::deviceImageNamed(imageName),
                                    DeviceFix::deviceImageNamed(selectedName));
}

platform::ViewController* MainTab::mainTabBarController() {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    return roots ? roots->leftSideTabBarVC() : nullptr;
}

MainTabBarVCForiPhone* MainTab::tabBarController() {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    return roots ? roots->tabBarVC() : nullptr;
}

platform::ViewController* MainTab::mainTabBar() {
    if (platform::DeviceProfile::current().isPad()) {
        return mainTabBarController();
    }
    return tabBarController();
}

bool MainTab::isMainTabSelectedTab(const platform::ViewController* controller) {
    if (!controller) {
        return false;
    }
    platform::ViewController* root = mainTabBar();
    const platform::ViewController* selected = nullptr;
    if (const auto* tabs = qobject_cast<const platform::TabBarController*>(root)) {
        selected = tabs->selectedViewController();
    } else if (const auto* column = qobject_cast<const platform::VerticalTabBarController*>(root)) {
        selected = column->selectedViewController();
    } else {
        return false;
    }
    const platform::ViewController* tab = controller->navigationController();
    if (!tab) {
        tab = controller;
    }
    return selected == tab;
}

platform::ViewController* MainTab::topPresentedFrom(platform::ViewController* root) {
    platform::ViewController* top = root;
    while (top) {
        platform::ViewController* presented = top->presentedViewController();
        if (!presented || presented->isBeingDismissed()) {
            break;
        }
        top = presented;
    }
    return top;
}

void MainTab::presentViewController(platform::ViewController* controller, bool semi,
                                    Completion completionForNotSemi) {
    platform::ViewController* host = topPresentedFrom(mainTabBar());
    if (!host || !controller) {
        return;
    }
    if (semi) {
        platform::SemiModalPresenter::presentModalControllerInFlipStyle(host, controller);
        return;
    }
    if (controller->presentingViewController() == host) {
        return;
    }
    controller->setModalPresentationStyle(
        platform::DeviceProfile::current().isPad()
            ? platform::ViewController::ModalPresentationStyle::FormSheet
            : platform::ViewController::ModalPresentationStyle::Custom);
    if (!controller->isBeingPresented()) {
        host->presentViewController(controller, true, std::move(completionForNotSemi));
    }
}

void MainTab::dismissViewController(Completion completion) {
    platform::ViewController* root = mainTabBar();
    if (!root) {
        if (completion) {
            completion();
        }
        return;
    }
    if (platform::SemiModalPresenter::isPresentingSemiModal(root)) {
        platform::SemiModalPresenter::dismissSemiModalView(root, std::move(completion));
        return;
    }
    root->dismissViewControllerAnimated(false, std::move(completion));
}

platform::ViewController* MainTab::semiPresentingViewController() {
    platform::ViewController* root = mainTabBar();
    return root ? platform::SemiModalPresenter::semiModalViewController(root) : nullptr;
}
