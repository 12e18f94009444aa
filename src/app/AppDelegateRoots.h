#pragma once
// What screens reach through the application's delegate: the window, the root tab controller
// of each idiom and the hand-over of the first screen. The app delegate implements it; current()
// finds it on the application object, so no screen holds a root of its own.

namespace platform {
class ViewController;
class Window;
} // namespace platform

class MainTabBarVCForiPhone;

class AppDelegateRoots {
public:
    virtual ~AppDelegateRoots() = default;

    // The delegate of the application object when it offers the roots; null otherwise.
    static AppDelegateRoots* current();

    // The app's only window; null before launch made it.
    virtual platform::Window* window() const = 0;
    // The phone root; null on a tablet (and before launch made it).
    virtual MainTabBarVCForiPhone* tabBarVC() const = 0;
    // The tablet root; null on a phone (and before launch made it).
    virtual platform::ViewController* leftSideTabBarVC() const = 0;
    // The root of the idiom, made on first call and kept; never installed as the window's root.
    virtual platform::ViewController* rootTabBarController() = 0;

    // The end steps of the launch hand-over: the splash (null when none) has appeared, and
    // the root has faded in.
    virtual void splashScreenVC(platform::ViewController* splash, bool viewDidAppear) {}
    virtual void onDidSplashViewFadeOut() {}
};
