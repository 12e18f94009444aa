#pragma once
// Tabs for tablets: a column of tab items down the left edge (a VerticalTabBar, 64 points wide
// by default) and the selected child controller's view filling the rest. The delegate is asked
// before a tap selects a tab and told after any selection; subclasses may override the
// selection, the item reload and the tab list's table callbacks.
//
// Every controller that was ever selected stays a child; only the selected one's view is in the
// container's view. Main thread only.

#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <optional>
#include <vector>

namespace platform {

class VerticalTabBar;
class VerticalTabBarController;

class VerticalTabBarControllerDelegate {
public:
    virtual ~VerticalTabBarControllerDelegate() = default;
    // Asked before a tap selects `controller`; no answer (the default) lets it through.
    virtual std::optional<bool>
    tabBarControllerShouldSelectViewController(VerticalTabBarController* tabs,
                                               ViewController* controller);
    virtual void tabBarControllerDidSelectViewController(VerticalTabBarController* tabs,
                                                         ViewController* controller);
};

class VerticalTabBarController : public ViewController, public TableViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kDefaultTabBarWidth = 64;
    static constexpr int kNoSelection = -1;

    explicit VerticalTabBarController(QObject* parent = nullptr);
    ~VerticalTabBarController() override;

    // The tab list, made on first use (its delegate is this container); the container's own
    // view puts it down the left edge.
    VerticalTabBar* tabBar();
    std::vector<ViewController*> viewControllers() const;
    // Reloads the items and, with any controllers, selects the first through setSelectedIndex.
    virtual void setViewControllers(const std::vector<ViewController*>& controllers);
    virtual int selectedIndex() const { return selected_; }
    // Nothing for the selected index or one out of range. Does not ask the delegate.
    virtual void setSelectedIndex(int index);
    virtual ViewController* selectedViewController() const;
    virtual void setSelectedViewController(ViewController* controller);
    // The items of the tab list become the controllers' tab bar items.
    virtual void reloadTabbarItems();
    qreal tabBarWidth() const { return tabBarWidth_; }
    void setTabBarWidth(qreal width);

    VerticalTabBarControllerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(VerticalTabBarControllerDelegate* delegate) { delegate_ = delegate; }

    ViewController* childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }

    // ---- The tab list's table delegate ----
    IndexPath willSelectRow(TableView* tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView* tableView, const IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;
    // Where the selected controller's view goes, in the container's bounds; subclasses that
    // leave room for a status bar move it.
    virtual QRectF contentFrame();
    // Shows `controller`'s view as the content (the previous content view leaves); for
    // subclasses that keep their own selection.
    void showContent(ViewController* from, ViewController* to);

private:
    std::vector<QPointer<ViewController>> controllers_;
    int selected_ = kNoSelection;
    qreal tabBarWidth_ = kDefaultTabBarWidth;
    QPointer<VerticalTabBar> tabBar_;
    VerticalTabBarControllerDelegate* delegate_ = nullptr;
};

} // namespace platform
