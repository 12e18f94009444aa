#pragma once
// The tablet's tab column with a second, smaller list of tabs at its foot: the vertical tabs
// (viewControllers) and the foot tabs (bottomViewControllers) form one set of tabs,
// totalViewControllers, with one selected index across both lists. Index i below the number of
// vertical tabs is vertical tab i; the vertical count plus j is foot tab j.
//
// setViewControllers (which selects tab 0) comes first, setBottomViewControllers appends the
// foot tabs. Every controller that was ever selected stays a child; only the selected one's
// view is in the container's view. Main thread only.

#include "platform/components/VerticalTabBarController.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform {
class Image;
} // namespace platform

class FSVBottomTabBarViewController : public platform::VerticalTabBarController {
    Q_OBJECT

public:
    // Room left for the status bar from system version 7 on.
    static constexpr qreal kStatusBarInset = 20;
    static constexpr int kStatusBarInsetFromSystemVersion = 7;
    // The gap between the foot list and the column's lower edge, and above the vertical list.
    static constexpr qreal kFootGap = 12;
    // The tag of the picture behind both lists: the four characters 'tabg'.
    static constexpr int kBackgroundImageTag = 1952539239;

    explicit FSVBottomTabBarViewController(QObject* parent = nullptr);
    ~FSVBottomTabBarViewController() override;

    // The total list becomes a copy of `controllers` with nothing selected, then the container
    // reloads the vertical items and selects tab 0.
    void setViewControllers(const std::vector<platform::ViewController*>& controllers) override;
    // Appends the foot tabs to the total list, reloads the items and makes room for the foot
    // list at the column's foot.
    void setBottomViewControllers(const std::vector<platform::ViewController*>& controllers);
    std::vector<platform::ViewController*> bottomViewControllers() const;
    std::vector<platform::ViewController*> totalViewControllers() const;
    void setTotalViewControllers(const std::vector<platform::ViewController*>& controllers);
    // The foot list, made on first use (its delegate is this container).
    platform::VerticalTabBar* bottomTabBar();
    void setBottomTabBar(platform::VerticalTabBar* bar);

    // The index in totalViewControllers; kNoSelection before the first selection.
    int selectedIndex() const override { return selectedIndex_; }
    // Nothing for the selected index or one out of range; otherwise shows that tab (loading the
    // container's view), highlights it in its list, clears the other list and tells the
    // delegate.
    void setSelectedIndex(int index) override;
    platform::ViewController* selectedViewController() const override;
    // Nothing changes for a controller that is not among the tabs.
    void setSelectedViewController(platform::ViewController* controller) override;
    // The vertical items, then the foot list's items from the foot tabs.
    void reloadTabbarItems() override;
    // Shows `image` behind both lists.
    void setBackGroundImage(const platform::Image& image);

    // ---- Both lists' table delegate ----
    // A tap selects only when the delegate answers yes.
    platform::IndexPath willSelectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    QRectF contentFrame() override;

private:
    static bool leavesStatusBarRoom();

    std::vector<QPointer<platform::ViewController>> bottomViewControllers_;
    std::vector<QPointer<platform::ViewController>> totalViewControllers_;
    int selectedIndex_ = kNoSelection;
    QPointer<platform::VerticalTabBar> bottomTabBar_;
};
