/*
 * Keeps a menu column, a detail column and a divider in one view and swaps the navigation
 * controller that fills the detail column. The swap compares the new page's class name with the
 * stored one, removes the old page, then adds the new one. It relies on the order of child
 * controllers: the menu is added while the view loads, so the detail page comes after it. Layout
 * also sets the default HUD offset, which is reset when the container disappears.
 */
#include "src/app/QVSplitViewController.h"

#include "src/app/PortraitNavigationController.h"
#include "src/ui/QVCategory.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/views/Screen.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

using platform::View;
using platform::ViewController;

namespace {

QColor grey(qreal level) {
    return QColor::fromRgbF(level, level, level);
}

// Appearing counts as shown, so a page swapped in while the container is still coming on screen
// gets its appearance calls too.
bool isShown(const ViewController& controller) {
    return controller.appearanceState() == ViewController::AppearanceState::Appeared ||
           controller.appearanceState() == ViewController::AppearanceState::Appearing;
}

} // namespace

QVSplitViewController::QVSplitViewController(platform::NavigationController* menu, const QString&,
                                             QObject* parent)
    : ViewController(parent)
    , menuViewController_(menu)
    , menuWidthLandscape_((platform::Screen::mainScreen().bounds().width() -
                           platform::VerticalTabBarController::kDefaultTabBarWidth) *
                          kMenuShare) {
    // A menu without a parent is deleted with this container; one that has a parent keeps its
    // owner.
    if (menu && !menu->parent()) {
        menu->setParent(this);
    }
}

QVSplitViewController::~QVSplitViewController() = default;

QString QVSplitViewController::classNameOf(const ViewController& controller) {
    // typeid on a reference to a polymorphic object gives the object's real class, not
    // ViewController. The demangler allocates with malloc, hence the std::free deleter. If it
    // fails, the mangled name serves as well, since it is the same for each page of a class.
    const char* mangled = typeid(controller).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : mangled);
}

void QVSplitViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const unsigned fill = View::FlexibleWidth | View::FlexibleHeight;
    const QColor column = grey(kColumnGrey / 255.0);
    menuView_ = new View;
    menuView_->setBackgroundColor(column);
    menuView_->setAutoresizingMask(fill);
    detailView_ = new View;
    detailView_->setBackgroundColor(column);
    detailView_->setAutoresizingMask(fill);
    verticalLine_ = new View;
    verticalLine_->setBackgroundColor(grey(kDividerGrey));
    view()->addSubview(menuView_);
    view()->addSubview(detailView_);
    view()->addSubview(verticalLine_);
    if (menuViewController_) {
        addChildViewController(menuViewController_);
        menuView_->addSubview(menuViewController_->view());
        menuViewController_->didMoveToParentViewController(this);
    }
}

void QVSplitViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const QRectF bounds = view()->bounds();
    // The width comes from the stored value, so a change through setMenuWidthLandscape shows at
    // the next layout. In bounds 900 wide with a menu of 360, the detail column runs from 360 to
    // 900 and the divider covers its first point.
    menuView_->setFrame(QRectF(0, 0, menuWidthLandscape_, bounds.height()));
    const qreal menuWidth = menuView_->frame().width();
    detailView_->setFrame(QRectF(menuWidth, 0, bounds.width() - menuWidth, bounds.height()));
    verticalLine_->setFrame(QRectF(menuWidth, 0, kDividerWidth, bounds.height()));
    if (menuViewController_) {
        menuViewController_->view()->setFrame(QRectF(0, 0, menuWidth, menuView_->frame().height()));
    }
    // A detail column of 540 by 768 gives an offset of 221.4 to the right and 38.4 up.
    const QSizeF detail = detailView_->frame().size();
    platform::ProgressHud::setDefaultOffsetFromCenter(
        QPointF(kHudOffsetX * detail.width(), kHudOffsetY * detail.height()));
}

void QVSplitViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    platform::ProgressHud::resetDefaultOffsetFromCenter();
}

void QVSplitViewController::dropDetailController() {
    const std::vector<ViewController*> children = childViewControllers();
    // The menu is the first child, so the last of two or more is the detail page.
    if (children.size() < 2) {
        return;
    }
    ViewController* previous = children.back();
    const bool shown = isShown(*this) && previous->isViewLoaded();
    if (shown) {
        previous->beginAppearanceTransition(false, false);
        previous->endAppearanceTransition();
    }
    previous->willMoveToParentViewController(nullptr);
    previous->removeFromParentViewController();
}

void QVSplitViewController::changeDetailVCWithSubVC(std::unique_ptr<ViewController> controller,
                                                    const QString& mustChangeVC) {
    // The columns are created in viewDidLoad, and a page may be set before the container was ever
    // on screen.
    loadViewIfNeeded();
    if (!controller) {
        // With the name cleared, the next page is shown even if it is of the class just removed.
        detailVCClassString_.clear();
        QVCategory::removeAllSubviews(*detailView_);
        dropDetailController();
        return;
    }
    const QString kind = classNameOf(*controller);
    // On this return the unique_ptr deletes the new controller and the old page stays.
    if (detailVCClassString_ == kind && mustChangeVC != QLatin1String(kMustChange)) {
        return;
    }
    detailVCClassString_ = kind;
    QVCategory::removeAllSubviews(*detailView_);
    auto* navigation = new PortraitNavigationController(controller.release());
    View* page = navigation->view();
    page->setFrame(QRectF(0, 0, view()->bounds().width() - menuView_->frame().width(),
                          menuView_->frame().height()));
    page->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // The old page has to leave before the new one is added, because dropDetailController takes
    // the last child.
    dropDetailController();
    addChildViewController(navigation);
    const bool shown = isShown(*this);
    if (shown) {
        navigation->beginAppearanceTransition(true, false);
    }
    detailView_->addSubview(page);
    navigation->didMoveToParentViewController(this);
    if (shown) {
        navigation->endAppearanceTransition();
    }
}
