/*
 * Keeps a list of child controllers with an index into it, and shows one child's view above a bar
 * that loadView() builds. Taps and the two selection setters meet in select(), which swaps the
 * views and drives the children's appearance calls; the delegate is consulted in tapped().
 * layoutContent() decides where bar and content go, and is run again after changes that may hide
 * the bar. Until the view is loaded the methods just record state, which loadView() then applies.
 */
#include "platform/views/TabBarController.h"

#include "platform/views/NavigationController.h"
#include "platform/views/TabBar.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"

#include <algorithm>

namespace platform {

// Without an override a tap is accepted, so a delegate may implement just the did-select call.
bool TabBarControllerDelegate::tabBarControllerShouldSelectViewController(TabBarController*,
                                                                          ViewController*) {
    return true;
}

void TabBarControllerDelegate::tabBarControllerDidSelectViewController(TabBarController*,
                                                                       ViewController*) {}

TabBarController::TabBarController(QObject* parent)
    : ViewController(parent) {}

TabBarController::~TabBarController() = default;

// Controllers that were destroyed leave null QPointers in controllers_, which are skipped here.
// Indexes elsewhere, selected_ included, are positions in this filtered list.
std::vector<ViewController*> TabBarController::viewControllers() const {
    std::vector<ViewController*> list;
    for (const auto& controller : controllers_) {
        if (controller) {
            list.push_back(controller);
        }
    }
    return list;
}

ViewController* TabBarController::selectedViewController() const {
    const auto list = viewControllers();
    return selected_ >= 0 && selected_ < static_cast<int>(list.size()) ? list[selected_] : nullptr;
}

TabBar* TabBarController::tabBar() {
    loadViewIfNeeded();
    return bar_;
}

// Nulls and repeats are dropped and the first occurrence keeps its place, so {A, null, B, A}
// becomes {A, B}. A selected controller that stays keeps its view on screen and just gets a new
// index: with B selected in {A, B, C}, the list {B, D} moves selected_ from 1 to 0.
void TabBarController::setViewControllers(const std::vector<ViewController*>& controllers) {
    std::vector<ViewController*> next;
    for (ViewController* controller : controllers) {
        if (controller && std::find(next.begin(), next.end(), controller) == next.end()) {
            next.push_back(controller);
        }
    }
    ViewController* const kept = selectedViewController();
    const bool keepSelection = kept && std::find(next.begin(), next.end(), kept) != next.end();
    if (!keepSelection) {
        // Has to run while controllers_ still holds the old list, because select() looks up there
        // the controller whose view must go and whose disappearance must be reported.
        select(-1);
    }
    for (ViewController* old : viewControllers()) {
        if (std::find(next.begin(), next.end(), old) == next.end()) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    for (ViewController* controller : next) {
        if (controller->parentViewController() != this) {
            addChildViewController(controller);
            controller->didMoveToParentViewController(this);
        }
    }
    controllers_.assign(next.begin(), next.end());
    if (keepSelection) {
        selected_ = static_cast<int>(std::find(next.begin(), next.end(), kept) - next.begin());
    }
    if (bar_) {
        std::vector<TabBarItem*> items;
        for (ViewController* controller : next) {
            items.push_back(controller->tabBarItem());
        }
        bar_->setItems(items);
    }
    // Comes after the bar has its new items, so the item that select() marks is one of them.
    if (!keepSelection && !next.empty()) {
        select(0);
    }
    updateTabBarHidden();
}

void TabBarController::setSelectedIndex(int index) {
    if (index >= 0 && index < static_cast<int>(viewControllers().size())) {
        select(index);
    }
}

// The list holds no nulls, so nullptr is ignored like an unknown controller.
void TabBarController::setSelectedViewController(ViewController* controller) {
    const auto list = viewControllers();
    const auto it = std::find(list.begin(), list.end(), controller);
    if (it != list.end()) {
        select(static_cast<int>(it - list.begin()));
    }
}

void TabBarController::select(int index) {
    if (index == selected_) {
        return;
    }
    ViewController* const from = selectedViewController();
    const auto list = viewControllers();
    ViewController* const to =
        index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
    // While this controller is off screen the children get no appearance calls from a switch;
    // childrenForAppearance() names the child that appears along with it.
    const bool shown = isViewLoaded() && (appearanceState() == AppearanceState::Appeared ||
                                          appearanceState() == AppearanceState::Appearing);
    if (shown) {
        if (from) {
            from->beginAppearanceTransition(false, false);
        }
        if (to) {
            to->beginAppearanceTransition(true, false);
        }
    }
    selected_ = to ? index : -1;
    if (isViewLoaded()) {
        // Tested first because view() on a controller that was not shown yet could load its view
        // just to remove it.
        if (from && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
        }
        if (to) {
            View* content = to->view();
            content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
            view_->insertSubviewBelow(content, bar_);
        }
    }
    if (bar_) {
        bar_->setSelectedItem(to ? to->tabBarItem() : nullptr);
    }
    updateTabBarHidden();
    if (shown) {
        if (from) {
            from->endAppearanceTransition();
        }
        if (to) {
            to->endAppearanceTransition();
        }
        setNeedsStatusBarAppearanceUpdate();
    }
}

// The delegate is asked, and told afterwards, for a tap on the tab already shown too, not just for
// a switch.
void TabBarController::tapped(int index) {
    const auto list = viewControllers();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return;
    }
    ViewController* controller = list[index];
    if (delegate_ && !delegate_->tabBarControllerShouldSelectViewController(this, controller)) {
        return;
    }
    if (index == selected_) {
        // Tapping the shown tab again goes back to the start of its stack.
        if (auto* navigation = qobject_cast<NavigationController*>(controller)) {
            navigation->popToRootViewControllerAnimated(true);
        }
    } else {
        select(index);
    }
    if (delegate_) {
        delegate_->tabBarControllerDidSelectViewController(this, controller);
    }
}

void TabBarController::setTabBarHidden(bool hidden, bool animated) {
    hiddenOnRequest_ = hidden;
    if (!isViewLoaded()) {
        return;
    }
    if (animated) {
        View::animate(kPresentDuration, [this] { layoutContent(); });
    } else {
        layoutContent();
    }
}

bool TabBarController::stackHidesBar() const {
    auto* navigation = qobject_cast<NavigationController*>(selectedViewController());
    if (!navigation) {
        return false;
    }
    const auto stack = navigation->viewControllers();
    // The root was not pushed, so the search starts at the second controller; min() keeps an empty
    // stack from stepping past its end. One such controller anywhere above the root is enough: the
    // bar stays hidden when another is pushed on top of it.
    return std::any_of(stack.begin() + std::min<std::size_t>(1, stack.size()), stack.end(),
                       [](ViewController* c) { return c->hidesBottomBarWhenPushed(); });
}

bool TabBarController::isTabBarShown() const {
    return !hiddenOnRequest_ && !stackHidesBar();
}

void TabBarController::updateTabBarHidden() {
    if (isViewLoaded()) {
        layoutContent();
    }
}

void TabBarController::loadView() {
    ViewController::loadView();
    const QRectF b = view()->bounds();
    auto* bar =
        new TabBar(QRectF(b.left(), b.bottom() - TabBar::kHeight, b.width(), TabBar::kHeight));
    bar->setSelectionHandler([this](int index) { tapped(index); });
    view()->addSubview(bar);
    bar_ = bar;
    std::vector<TabBarItem*> items;
    for (ViewController* controller : viewControllers()) {
        items.push_back(controller->tabBarItem());
    }
    bar->setItems(items);
    // A selection made before the view existed had no place to put its content, so that is done
    // here.
    if (ViewController* selected = selectedViewController()) {
        bar->setSelectedItem(selected->tabBarItem());
        View* content = selected->view();
        content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view()->insertSubviewBelow(content, bar);
    }
    layoutContent();
}

void TabBarController::viewDidLayoutSubviews() {
    layoutContent();
}

void TabBarController::layoutContent() {
    if (!bar_) {
        return;
    }
    const QRectF b = view_->bounds();
    const bool shown = isTabBarShown();
    // With bounds 480 high from 0 and a kHeight of, say, 50, a shown bar sits at 430 and the
    // content is 430 high. Hidden, the bar lies just below the edge at 480 and the content gets
    // all 480.
    bar_->setFrame(QRectF(b.left(), shown ? b.bottom() - TabBar::kHeight : b.bottom(), b.width(),
                          TabBar::kHeight));
    bar_->setHidden(!shown);
    if (ViewController* selected = selectedViewController(); selected && selected->isViewLoaded()) {
        selected->view()->setFrame(
            QRectF(b.left(), b.top(), b.width(), b.height() - (shown ? TabBar::kHeight : 0)));
    }
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const {
    ViewController* selected = selectedViewController();
    return selected ? std::vector<ViewController*>{selected} : std::vector<ViewController*>{};
}

} // namespace platform
