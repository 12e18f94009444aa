/*
 * Stateless helpers that build bar items and hand them to the caller's navigation item. The left
 * helpers set the single left item, while the right ones add to what is already there. The text
 * overload wraps its title in a new item and passes it to the overload that does the adding.
 */
#include "src/ui/ModalPopup.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationItem.h"
#include "src/ui/NaviBarItem.h"

void ModalPopup::setupLeftBackItem(platform::NavigationItem& navigationItem, QObject* target,
                                   platform::Control::Action action) {
    navigationItem.setLeftBarButtonItem(NaviBarItem::backItemWithTarget(target, std::move(action)));
}

void ModalPopup::setupLeftCloseItem(platform::NavigationItem& navigationItem, QObject* target,
                                    platform::Control::Action action) {
    navigationItem.setLeftBarButtonItem(
        NaviBarItem::closeItemWithTarget(target, std::move(action)));
}

void ModalPopup::addRightItem(platform::NavigationItem& navigationItem, const QString& title,
                              QObject* target, platform::Control::Action action) {
    addRightItem(navigationItem, new NaviBarItem(target, std::move(action), title, QString()));
}

void ModalPopup::addRightItem(platform::NavigationItem& navigationItem,
                              platform::BarButtonItem* item) {
    std::vector<platform::BarButtonItem*> items = navigationItem.rightBarButtonItems();
    // The first item goes in alone, since a space is needed only between two items.
    if (items.empty()) {
        navigationItem.setRightBarButtonItem(item);
        return;
    }
    const bool pad = platform::DeviceProfile::current().isPad();
    // The list grows from [A] to [A, space, B] and has to be set again as a whole for the bar to
    // change.
    items.push_back(platform::BarButtonItem::fixedSpace(pad ? kPadItemSpace : kPhoneItemSpace));
    items.push_back(item);
    navigationItem.setRightBarButtonItems(items);
}
