/*
 * Holds a list of view controllers with one selected, and shows that one's view to the right of a
 * vertical tab bar. A tap runs through willSelectRow(), where the delegate may refuse, then
 * didSelectRow() and setSelectedIndex(); selection by code enters at setSelectedIndex() and is not
 * put to the delegate first. That method swaps the content, marks the row and then tells the
 * delegate. The bar is made on the first tabBar() call, so controllers can be set and selected
 * before it or the view exists.
 */
#include "platform/components/VerticalTabBarController.h"

#include "platform/components/VerticalTabBar.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"

namespace platform {

// No value counts as consent: willSelectRow() stops a tap only on an explicit false.
std::optional<bool> VerticalTabBarControllerDelegate::tabBarControllerShouldSelectViewController(
    VerticalTabBarController*, ViewController*) {
    return std::nullopt;
}

void VerticalTabBarControllerDelegate::tabBarControllerDidSelectViewController(
    VerticalTabBarController*, ViewController*) {}

VerticalTabBarController::VerticalTabBarController(QObject* parent)
    : ViewController(parent) {}

// The bar may be destroyed after this body has run, so its pointer to the controller is cleared
// while the controller is still whole.
VerticalTabBarController::~VerticalTabBarController() {
    if (tabBar_) {
        tabBar_->setDelegate(nullptr);
    }
}

VerticalTabBar* VerticalTabBarController::tabBar() {
    if (!tabBar_) {
        // Made apart from the view, so subclasses that build their own view can place it.
        auto* bar = new VerticalTabBar(QRectF(0, 0, tabBarWidth_, 0));
        bar->setAutoresizingMask(View::FlexibleHeight);
        bar->setDelegate(this);
        bar->setParent(this);
        tabBar_ = bar;
        // tabBar_ has to be set by now, because reloadTabbarItems() returns at once without a bar.
        reloadTabbarItems();
    }
    return tabBar_;
}

std::vector<ViewController*> VerticalTabBarController::viewControllers() const {
    std::vector<ViewController*> out;
    for (const auto& controller : controllers_) {
        if (controller) {
            out.push_back(controller);
        }
    }
    return out;
}

void VerticalTabBarController::setViewControllers(const std::vector<ViewController*>& controllers) {
    ViewController* previous = selectedViewController();
    controllers_.assign(controllers.begin(), controllers.end());
    // With the selection reset, setSelectedIndex(0) below is not taken for a repeat of index 0,
    // and showContent() gets no controller to leave, which is why the old view is removed here. An
    // empty list ends with nothing selected.
    selected_ = kNoSelection;
    if (previous && previous->isViewLoaded()) {
        previous->view()->removeFromSuperview();
    }
    reloadTabbarItems();
    if (!controllers_.empty()) {
        setSelectedIndex(0);
    }
}

ViewController* VerticalTabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(controllers_.size())) {
        return nullptr;
    }
    return controllers_[static_cast<size_t>(selected_)];
}

void VerticalTabBarController::setSelectedViewController(ViewController* controller) {
    for (size_t i = 0; i < controllers_.size(); ++i) {
        if (controllers_[i] == controller) {
            setSelectedIndex(static_cast<int>(i));
            return;
        }
    }
}

void VerticalTabBarController::setSelectedIndex(int index) {
    if (index == selected_ || index < 0 || index >= static_cast<int>(controllers_.size())) {
        return;
    }
    ViewController* from = selectedViewController();
    ViewController* to = controllers_[static_cast<size_t>(index)];
    // Set before showContent(), so that childrenForAppearance() already answers with the new
    // controller while the views change.
    selected_ = index;
    showContent(from, to);
    if (tabBar_) {
        tabBar_->setSelectedItem(to->tabBarItem());
    }
    if (delegate_) {
        delegate_->tabBarControllerDidSelectViewController(this, to);
    }
}

// Appearance calls are paired by hand around the view swap, and only while this controller is on
// screen or appearing; otherwise just the parent link and the views change. Begin calls come
// before the views move and end calls after, so the swap falls inside both transitions. The
// controller being left stays a child; only its view is taken out.
void VerticalTabBarController::showContent(ViewController* from, ViewController* to) {
    const bool shown = isViewLoaded() && (appearanceState() == AppearanceState::Appeared ||
                                          appearanceState() == AppearanceState::Appearing);
    if (shown && from) {
        from->beginAppearanceTransition(false, false);
    }
    if (to && to->parentViewController() != this) {
        addChildViewController(to);
        to->didMoveToParentViewController(this);
    }
    if (shown && to) {
        to->beginAppearanceTransition(true, false);
    }
    if (from && from != to && from->isViewLoaded()) {
        from->view()->removeFromSuperview();
    }
    // Until the view is loaded nothing is placed; loadView() puts the selected content in later.
    // Index 0 keeps the content beneath the bar.
    if (to && isViewLoaded()) {
        View* content = to->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view()->insertSubview(content, 0);
    }
    if (shown && from) {
        from->endAppearanceTransition();
    }
    if (shown && to) {
        to->endAppearanceTransition();
        setNeedsStatusBarAppearanceUpdate();
    }
}

void VerticalTabBarController::reloadTabbarItems() {
    if (!tabBar_) {
        return;
    }
    std::vector<TabBarItem*> items;
    for (ViewController* controller : viewControllers()) {
        items.push_back(controller->tabBarItem());
    }
    tabBar_->setItems(items);
    // setItems() has replaced the rows, so the selected one is marked again.
    if (ViewController* selected = selectedViewController()) {
        tabBar_->setSelectedItem(selected->tabBarItem());
    }
}

void VerticalTabBarController::setTabBarWidth(qreal width) {
    tabBarWidth_ = width;
    if (isViewLoaded()) {
        view()->setNeedsLayout();
    }
}

// Bounds of 1024 x 768 with a bar 90 wide give a frame of 934 x 768 starting at x = 90.
QRectF VerticalTabBarController::contentFrame() {
    const QRectF bounds = view()->bounds();
    return QRectF(bounds.left() + tabBarWidth_, bounds.top(), bounds.width() - tabBarWidth_,
                  bounds.height());
}

void VerticalTabBarController::loadView() {
    auto* root = new View(Screen::mainScreen().bounds());
    root->setBackgroundColor(QColor(0, 0, 0));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Comes before contentFrame() is used below, as that reads view().
    setView(root);
    VerticalTabBar* bar = tabBar();
    bar->setFrame(QRectF(0, 0, tabBarWidth_, root->bounds().height()));
    root->addSubview(bar);
    if (ViewController* selected = selectedViewController()) {
        View* content = selected->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        root->insertSubview(content, 0);
    }
}

void VerticalTabBarController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    if (tabBar_) {
        QRectF frame = tabBar_->frame();
        frame.setWidth(tabBarWidth_);
        tabBar_->setFrame(frame);
    }
}

// Names only the selected child, as showContent() takes the view of the one being left out of the
// tree.
std::vector<ViewController*> VerticalTabBarController::childrenForAppearance() const {
    ViewController* selected = selectedViewController();
    return selected ? std::vector<ViewController*>{selected} : std::vector<ViewController*>{};
}

IndexPath VerticalTabBarController::willSelectRow(TableView* tableView,
                                                  const IndexPath& indexPath) {
    if (tableView != tabBar_ || indexPath.row() >= static_cast<int>(controllers_.size())) {
        return indexPath;
    }
    ViewController* controller = controllers_[static_cast<size_t>(indexPath.row())];
    if (delegate_) {
        const std::optional<bool> allowed =
            delegate_->tabBarControllerShouldSelectViewController(this, controller);
        if (allowed.has_value() && !*allowed) {
            // The invalid path stands for a refusal; in the other cases the row is returned
            // unchanged.
            return IndexPath();
        }
    }
    return indexPath;
}

void VerticalTabBarController::didSelectRow(TableView* tableView, const IndexPath& indexPath) {
    if (tableView == tabBar_) {
        setSelectedIndex(indexPath.row());
    }
}

} // namespace platform
