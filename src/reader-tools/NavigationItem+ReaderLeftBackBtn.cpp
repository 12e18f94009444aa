/*
 * Makes a bar item with the back arrow, takes its button out of the edition's recolouring, and
 * only then tints it with the reader's text colour of that moment and puts it at the left of the
 * bar.
 */
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "ui/NaviBarItem.h"
#include "ui/QEBThemeColor.h"

void ReaderLeftBackBtn::setupLeftBackBtnWithSel(platform::NavigationItem& item,
                                                platform::Control::Action action, QObject* target) {
    auto* back =
        new NaviBarItem(target, std::move(action), QString(), QString::fromLatin1(kBackImageName));
    platform::Button* button = back->customView();
    // The edition's colour would paint over the reader's on the next edition switch.
    QEBThemeColor::qeb_unregisterUpdateColorBlock(button);
    button->setTintColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyText));
    item.setLeftBarButtonItem(back);
}
