/*
 * Extends a column of vertical tabs with a second list at its foot, both choosing the content
 * shown beside the column. One index runs over both: totalViewControllers_ holds the upper
 * controllers first, then the foot's. A tap passes willSelectRow, where the delegate may refuse
 * it, then didSelectRow, which turns the row into that index, and setSelectedIndex, which swaps
 * the content and moves the highlight. Set the upper controllers before the foot's, because
 * setViewControllers resets the shared list to the upper ones alone.
 */
#include "src/app/FSVBottomTabBarViewController.h"

#include "platform/components/VerticalTabBar.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarItem.h"

#include <algorithm>

using platform::VerticalTabBar;
using platform::View;
using platform::ViewController;

namespace {

// Skips controllers that have been deleted, so positions in the result match the stored list only
// while all of them are alive.
std::vector<ViewController*> live(const std::vector<QPointer<ViewController>>& controllers) {
    std::vector<ViewController*> out;
    for (const auto& controller : controllers) {
        if (controller) {
            out.push_back(controller);
        }
    }
    return out;
}

qreal rowHeight() {
    return VerticalTabBar::kDefaultRowHeight;
}

// Deselects the list's selected row, if any, with animation.
void deselectSelectedRow(VerticalTabBar* list) {
    const platform::IndexPath selected = list->indexPathForSelectedRow();
    if (selected.isValid()) {
        list->deselectRow(selected, true);
    }
}

} // namespace

FSVBottomTabBarViewController::FSVBottomTabBarViewController(QObject* parent)
    : VerticalTabBarController(parent) {}

FSVBottomTabBarViewController::~FSVBottomTabBarViewController() {
    // The bar can outlive this destructor's body, so it must not keep a delegate that is being
    // destroyed.
    if (bottomTabBar_) {
        bottomTabBar_->setDelegate(nullptr);
    }
}

bool FSVBottomTabBarViewController::leavesStatusBarRoom() {
    // Compares the major version as a number, since as text "10" would sort before "7". "10.3"
    // gives 10, and text that is no number gives 0.
    return platform::DeviceProfile::current()
               .systemVersion()
               .section(QLatin1Char('.'), 0, 0)
               .toInt() >= kStatusBarInsetFromSystemVersion;
}

// ---- Tabs ----

void FSVBottomTabBarViewController::setViewControllers(
    const std::vector<ViewController*>& controllers) {
    totalViewControllers_.assign(controllers.begin(), controllers.end());
    // Without the reset, setSelectedIndex would take the same index in the new list for no change
    // and leave the old content up.
    selectedIndex_ = kNoSelection;
    VerticalTabBarController::setViewControllers(controllers);
}

void FSVBottomTabBarViewController::setBottomViewControllers(
    const std::vector<ViewController*>& controllers) {
    bottomViewControllers_.assign(controllers.begin(), controllers.end());
    // With three upper and two foot controllers, indexes 0 to 2 mean the upper ones and 3 to 4 the
    // foot's.
    std::vector<ViewController*> total = viewControllers();
    total.insert(total.end(), controllers.begin(), controllers.end());
    totalViewControllers_.assign(total.begin(), total.end());
    // Has to follow the two assignments above, because it reads both the foot's controllers and
    // the shared list.
    reloadTabbarItems();

    const qreal footHeight = rowHeight() * static_cast<qreal>(controllers.size());
    VerticalTabBar* foot = bottomTabBar();
    // Before loadView the foot has no superview and the height counts as 0; viewDidLayoutSubviews
    // later places it by the real column.
    const qreal columnHeight = foot->superview() ? foot->superview()->bounds().height() : 0;
    foot->setFrame(
        QRectF(0, columnHeight - footHeight - kFootGap, kDefaultTabBarWidth, footHeight));
    VerticalTabBar* column = tabBar();
    const QRectF current = column->frame();
    column->setFrame(
        QRectF(0, kFootGap, current.width(), std::max<qreal>(0, current.height() - footHeight)));
}

std::vector<ViewController*> FSVBottomTabBarViewController::bottomViewControllers() const {
    return live(bottomViewControllers_);
}

std::vector<ViewController*> FSVBottomTabBarViewController::totalViewControllers() const {
    return live(totalViewControllers_);
}

void FSVBottomTabBarViewController::setTotalViewControllers(
    const std::vector<ViewController*>& controllers) {
    // Changes only what the indexes refer to; the two lists and the selected index stay as they
    // are.
    totalViewControllers_.assign(controllers.begin(), controllers.end());
}

VerticalTabBar* FSVBottomTabBarViewController::bottomTabBar() {
    // Made on first use, so the foot can be filled before the view is loaded. The frame is
    // provisional, and the parent frees the bar if it never enters a view.
    if (!bottomTabBar_) {
        auto* bar = new VerticalTabBar(QRectF(0, 0, kDefaultTabBarWidth, kDefaultTabBarWidth));
        bar->setAutoresizingMask(View::FlexibleRightMargin | View::FlexibleBottomMargin);
        bar->setBackgroundColor(QColor(0, 0, 0, 0));
        bar->setClipsToBounds(false);
        bar->setParent(this);
        setBottomTabBar(bar);
    }
    return bottomTabBar_;
}

void FSVBottomTabBarViewController::setBottomTabBar(VerticalTabBar* bar) {
    // A replaced bar must stop reporting its taps here, as didSelectRow would no longer recognise
    // it.
    if (bottomTabBar_ && bottomTabBar_ != bar) {
        bottomTabBar_->setDelegate(nullptr);
    }
    bottomTabBar_ = bar;
    if (bar) {
        bar->setDelegate(this);
    }
}

// ---- Selection ----

ViewController* FSVBottomTabBarViewController::selectedViewController() const {
    // Covers having no selection as well as an index past the end of a shortened list. The result
    // is also null when the selected controller has been deleted.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(totalViewControllers_.size())) {
        return nullptr;
    }
    return totalViewControllers_[static_cast<size_t>(selectedIndex_)];
}

void FSVBottomTabBarViewController::setSelectedViewController(ViewController* controller) {
    const auto found =
        std::find(totalViewControllers_.begin(), totalViewControllers_.end(), controller);
    // The null check matters: a search for null could match the slot of a deleted controller.
    if (controller && found != totalViewControllers_.end()) {
        setSelectedIndex(static_cast<int>(found - totalViewControllers_.begin()));
    }
}

void FSVBottomTabBarViewController::setSelectedIndex(int index) {
    // Choosing the current index again does nothing, and the delegate is not told.
    if (index == selectedIndex_ || index < 0 ||
        index >= static_cast<int>(totalViewControllers_.size())) {
        return;
    }
    ViewController* const to = totalViewControllers_[static_cast<size_t>(index)];
    if (!to) {
        return;
    }
    // The content's frame is taken from the container's size.
    loadViewIfNeeded();
    // Must come before the index changes, because selectedViewController() still has to name the
    // outgoing controller.
    showContent(selectedViewController(), to);
    selectedIndex_ = index;

    const int verticalCount = static_cast<int>(viewControllers().size());
    VerticalTabBar* foot = bottomTabBar();
    // One list gets the highlight and the other loses it. With three upper controllers, index 4
    // selects the foot's item 1.
    if (index < verticalCount) {
        tabBar()->setSelectedItem(to->tabBarItem());
        foot->setSelectedItem(nullptr);
    } else if (index - verticalCount < static_cast<int>(foot->items().size())) {
        foot->setSelectedItem(foot->items()[static_cast<size_t>(index - verticalCount)]);
        tabBar()->setSelectedItem(nullptr);
    }
    // Told last, so the delegate finds the new index and highlight in place.
    if (platform::VerticalTabBarControllerDelegate* listener = delegate()) {
        listener->tabBarControllerDidSelectViewController(this, to);
    }
}

void FSVBottomTabBarViewController::reloadTabbarItems() {
    VerticalTabBarController::reloadTabbarItems();
    std::vector<platform::TabBarItem*> items;
    // Items follow the order of the foot's controllers, which is what lets a row number stand for
    // a controller.
    for (ViewController* controller : bottomViewControllers()) {
        items.push_back(controller->tabBarItem());
    }
    VerticalTabBar* foot = bottomTabBar();
    foot->setItems(items);
    ViewController* selected = selectedViewController();
    foot->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

platform::IndexPath
FSVBottomTabBarViewController::willSelectRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath) {
    // An invalid path refuses the row. Tables other than the two lists are let through unchanged.
    const bool vertical = tableView == tabBar();
    if (!vertical && tableView != bottomTabBar_) {
        return indexPath;
    }
    const std::vector<ViewController*> list =
        vertical ? viewControllers() : bottomViewControllers();
    if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(list.size())) {
        return {};
    }
    platform::VerticalTabBarControllerDelegate* asked = delegate();
    // Taps need a delegate's explicit yes: with no delegate, or one that gives no answer, the row
    // is refused. Calls to setSelectedIndex skip this question.
    if (!asked) {
        return {};
    }
    const std::optional<bool> allowed =
        asked->tabBarControllerShouldSelectViewController(this, list[size_t(indexPath.row())]);
    return allowed.value_or(false) ? indexPath : platform::IndexPath();
}

void FSVBottomTabBarViewController::didSelectRow(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) {
    if (tableView == tabBar()) {
        setSelectedIndex(indexPath.row());
        deselectSelectedRow(bottomTabBar());
    } else if (tableView == bottomTabBar_) {
        // Foot rows come after the upper ones: with three upper controllers, foot row 1 is index
        // 4.
        setSelectedIndex(indexPath.row() + static_cast<int>(viewControllers().size()));
        // Clears the other list even if setSelectedIndex returned early, so two rows do not stay
        // selected.
        deselectSelectedRow(tabBar());
    }
}

// ---- View ----

void FSVBottomTabBarViewController::loadView() {
    auto* root = new View(platform::Screen::mainScreen().applicationFrame());
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(QColor(0, 0, 0));
    const qreal rootHeight = root->bounds().height();
    // The column starts below the status bar where room is left for it. If the root were 620 high
    // and the inset 20, the column would be 600 and a foot of 100 would start at 500.
    const qreal top = leavesStatusBarRoom() ? kStatusBarInset : 0;
    const qreal columnHeight = rootHeight - top;
    auto* column = new View(QRectF(0, top, tabBarWidth(), columnHeight));
    column->setAutoresizingMask(View::FlexibleTopMargin | View::FlexibleHeight |
                                View::FlexibleBottomMargin);

    VerticalTabBar* list = tabBar();
    VerticalTabBar* foot = bottomTabBar();
    const size_t footCount = bottomViewControllers().size();
    if (footCount > 0) {
        const qreal footHeight = rowHeight() * static_cast<qreal>(footCount);
        list->setFrame(QRectF(0, 0, tabBarWidth(), rootHeight - footHeight));
        foot->setFrame(QRectF(0, columnHeight - footHeight, tabBarWidth(), footHeight));
    } else {
        list->setFrame(QRectF(0, 0, tabBarWidth(), rootHeight));
        // An empty foot still joins the column, so setBottomViewControllers can later find its
        // superview and measure it.
        foot->setFrame(QRectF(0, columnHeight, tabBarWidth(), 0));
    }
    column->addSubview(list);
    column->addSubview(foot);
    root->addSubview(column);
    setView(root);
}

void FSVBottomTabBarViewController::viewDidLoad() {
    VerticalTabBarController::viewDidLoad();
    if (ViewController* selected = selectedViewController()) {
        // Position 0 puts the content beneath the column that loadView added.
        view()->insertSubview(selected->view(), 0);
    }
}

void FSVBottomTabBarViewController::viewDidLayoutSubviews() {
    VerticalTabBarController::viewDidLayoutSubviews();
    VerticalTabBar* foot = bottomTabBar();
    // The foot's resizing mask pins its top edge, so a taller column would leave it floating. Its
    // height is kept and its top recomputed: a foot of 100 in a column of 700 goes to 600 less the
    // gap.
    const qreal height = foot->frame().height();
    const qreal columnHeight = foot->superview() ? foot->superview()->bounds().height() : 0;
    foot->setFrame(QRectF(0, columnHeight - height - kFootGap, kDefaultTabBarWidth, height));
}

// The area right of the column, starting at the same top as the column does in loadView.
QRectF FSVBottomTabBarViewController::contentFrame() {
    const QRectF bounds = view()->bounds();
    const qreal width = bounds.width() - tabBarWidth();
    if (leavesStatusBarRoom()) {
        return QRectF(tabBarWidth(), kStatusBarInset, width, bounds.height() - kStatusBarInset);
    }
    return QRectF(tabBarWidth(), 0, width, bounds.height());
}

void FSVBottomTabBarViewController::setBackGroundImage(const platform::Image& image) {
    View* column = tabBar()->superview();
    // The lists have no superview until loadView has run, and an image set before then is dropped.
    if (!column) {
        return;
    }
    auto* background = dynamic_cast<platform::ImageView*>(column->viewWithTag(kBackgroundImageTag));
    // The tag finds the view of an earlier call, so a new image replaces the old one instead of
    // stacking on it. Position 0 keeps it behind both lists.
    if (!background) {
        background = new platform::ImageView(column->bounds());
        background->setAutoresizingMask(View::FlexibleHeight);
        background->setTag(kBackgroundImageTag);
        column->insertSubview(background, 0);
    }
    background->setImage(image);
}
