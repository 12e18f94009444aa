// Screenshot entry of the phone's root: the four tabs with the shelf selected and the unread
// dots on the community and "me" tabs, in the personal and the enterprise edition.

#include "src/app/MainTabBarVCForiPhone.h"

#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

namespace shellphonerootentry {

namespace {

QImage phoneRoot() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* root = new MainTabBarVCForiPhone();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    root->showIndicatorAtTabBar(MainTabBarVCForiPhone::CommunityTab, 1);
    root->showIndicatorAtTabBar(MainTabBarVCForiPhone::MeTab, 1);
    return screenshot::snapshot(window);
}

const screenshot::Entry kPhoneRoot(
    "shell-phone-root",
    "The phone's root tab bar, shelf selected, unread dots on the community and \"me\" tabs: "
    "personal edition (left) and enterprise edition (right)",
    [] {
        return screenshot::sideBySide(
            {screenshot::inEdition(false, phoneRoot), screenshot::inEdition(true, phoneRoot)},
            QColor(200, 200, 200));
    });

} // namespace

} // namespace shellphonerootentry
