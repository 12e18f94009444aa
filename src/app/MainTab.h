#pragma once
// The way every screen reaches the root tab controller of either idiom, and the common way to
// present and dismiss modal screens from the top of it. The roots come from the application's
// delegate (AppDelegateRoots); on a phone tabBarController() is the phone root for every
// screen, wherever it is shown, and mainTabBarController() is null; on a tablet the reverse.

#include <QtCore/QString>

#include <functional>

namespace platform {
class TabBarItem;
class ViewController;
} // namespace platform

class MainTabBarVCForiPhone;

class MainTab {
public:
    using Completion = std::function<void()>;

    // "<name>_HL": the selected picture of a tab.
    static constexpr char kSelectedImageFormat[] = "%@_HL";

    // A tab bar item with the title, the device's picture of that name and, as the selected
    // picture, the device's picture "<name>_HL". The item has no QObject parent (the controller
    // given it with setTabBarItem takes it).
    static platform::TabBarItem* tabBarItemWithTitle(const QString& title,
                                                     const QString& imageName);

    // The tablet root; null on a phone.
    static platform::ViewController* mainTabBarController();
    // The phone root; null on a tablet.
    static MainTabBarVCForiPhone* tabBarController();
    // The root of the current idiom.
    static platform::ViewController* mainTabBar();
    // Whether the root's selected tab is `controller`'s navigation controller (or `controller`
    // itself when it has none).
    static bool isMainTabSelectedTab(const platform::ViewController* controller);

    // Presents `controller` from the highest presented controller of mainTabBar() that is not
    // being dismissed: as a semi-modal sheet in the flip style with `semi` (the completion is not
    // used), else as a form sheet on a tablet and custom on a phone, animated, unless it is
    // already presented by that host or being presented.
    static void presentViewController(platform::ViewController* controller, bool semi,
                                      Completion completionForNotSemi = {});
    // Dismisses mainTabBar()'s semi-modal sheet, or else what it presents without animation.
    static void dismissViewController(Completion completion = {});
    // The controller mainTabBar() shows as a semi-modal sheet, if any.
    static platform::ViewController* semiPresentingViewController();

    // The highest controller presented over `root` that is not being dismissed (`root` when
    // none).
    static platform::ViewController* topPresentedFrom(platform::ViewController* root);
};
