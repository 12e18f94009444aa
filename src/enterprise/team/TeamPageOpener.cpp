/*
 * Resolves where a page can appear each time it is asked and keeps no state between calls. The
 * tablet branch looks up the first screen of the side tab bar's first tab and slides the page in
 * from it; the phone branch looks up that tab's navigation controller and pushes. Ownership passes
 * on only once such a place is found.
 */
#include "src/enterprise/team/TeamPageOpener.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

namespace {

// The first screen of the first tab, and the navigation controller that holds it.
platform::NavigationController*
openerFirstTabNavigation(const std::vector<platform::ViewController*>& tabs) {
    if (tabs.empty() || !tabs.front()) {
        return nullptr;
    }
    // The tab may itself be a navigation controller or a screen held by one; the result is null
    // when it is neither.
    auto* navigation = qobject_cast<platform::NavigationController*>(tabs.front());
    return navigation ? navigation : tabs.front()->navigationController();
}

platform::ViewController* openerFirstScreen(const std::vector<platform::ViewController*>& tabs) {
    if (platform::NavigationController* navigation = openerFirstTabNavigation(tabs)) {
        const std::vector<platform::ViewController*> stack = navigation->viewControllers();
        // The front of the stack is its root, so screens pushed above it don't change where the
        // panel starts.
        return stack.empty() ? nullptr : stack.front();
    }
    return tabs.empty() ? nullptr : tabs.front();
}

} // namespace

bool TeamPageOpener::showFromFirstTab(std::unique_ptr<platform::ViewController> page) {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    if (!page || !roots) {
        return false;
    }
    if (ListCellStyle::isPad()) {
        const auto* tabs =
            qobject_cast<const platform::VerticalTabBarController*>(roots->leftSideTabBarVC());
        platform::ViewController* first =
            tabs ? openerFirstScreen(tabs->viewControllers()) : nullptr;
        if (!first) {
            return false;
        }
        // Released only after the checks above: on an earlier return the unique_ptr still owns the
        // page and destroys it.
        RXRightSlide::revealSlideVC(*first, page.release());
        return true;
    }
    const MainTabBarVCForiPhone* tabs = roots->tabBarVC();
    platform::NavigationController* navigation =
        tabs ? openerFirstTabNavigation(tabs->viewControllers()) : nullptr;
    if (!navigation) {
        return false;
    }
    navigation->pushViewController(page.release(), true);
    return true;
}

bool TeamPageOpener::showBookDetail(qint64 bookId) {
    if (bookId == 0) {
        return false;
    }
    return showFromFirstTab(ScreenFactory::shared().makeBookSlideVC2FromSpecialPrice(bookId));
}
