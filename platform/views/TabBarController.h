#pragma once
// Tabs of controllers: shows the selected one's view above a tab bar of their tab bar items;
// the delegate may refuse a selection. The bar hides while the selected navigation controller
// shows a controller that hides the bottom bar when pushed, or when hidden on request.
//
// Switching tabs: old viewWillDisappear, new viewWillAppear, old viewDidDisappear, new
// viewDidAppear, then the delegate's did-select. The controllers are children of this one.

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a tap selects `controller`; false keeps the selection.
    virtual bool tabBarControllerShouldSelectViewController(TabBarController* tabs,
                                                            ViewController* controller);
    virtual void tabBarControllerDidSelectViewController(TabBarController* tabs,
                                                         ViewController* controller);
};

class TabBarController : public ViewController {
    Q_OBJECT

public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;

    std::vector<ViewController*> viewControllers() const;
    // Selects the first (or keeps the selected one when it stays).
    void setViewControllers(const std::vector<ViewController*>& controllers);
    // -1 with no controllers.
    int selectedIndex() const { return selected_; }
    // Out of range is ignored. Does not ask the delegate (only taps do).
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(ViewController* controller);

    TabBar* tabBar();
    // Hidden on request (for example while a screen covers the whole window).
    bool isTabBarHidden() const { return hiddenOnRequest_; }
    void setTabBarHidden(bool hidden, bool animated = false);
    // Whether the bar shows now (not hidden on request nor by hides-bottom-bar-when-pushed).
    bool isTabBarShown() const;
    // Re-reads whether the selected stack hides the bar (navigation controllers call it).
    void updateTabBarHidden();

    TabBarControllerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(TabBarControllerDelegate* delegate) { delegate_ = delegate; }

    ViewController* childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    void select(int index);
    void tapped(int index);
    bool stackHidesBar() const;
    void layoutContent();

    std::vector<QPointer<ViewController>> controllers_;
    int selected_ = -1;
    QPointer<TabBar> bar_;
    bool hiddenOnRequest_ = false;
    TabBarControllerDelegate* delegate_ = nullptr;
};

} // namespace platform
