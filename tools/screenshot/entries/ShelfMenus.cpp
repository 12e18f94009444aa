// Screenshot entries of the shelf tab's two menus: the library menu and the shelf-tools menu
// with the check mark on the display mode (an overlay under the bar with the close item on a
// phone, a popover from the pressed button on a tablet), and the library menu of a company in
// the enterprise edition with its team reading row.

#include "src/app/AppManager.h"
#include "src/controller/bookshelf/BookShelfMenuVC.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/QVTeamInfoModel.h"

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ShelfStage.h"

#include <QtCore/QCoreApplication>

namespace shelfmenusentry {

namespace {

using screenshot::inEdition;
using shelfstage::kFullPin;
using shelfstage::shelfPage;

// The shelf tab with the menu of `type` open.
QImage withMenu(int type, const char* mode) {
    return shelfPage(kFullPin, mode, [type](LocalBooksVC& shelf) {
        if (auto* root = qobject_cast<BookShelfVC2*>(shelf.parentViewController())) {
            root->openMenu(type);
            QCoreApplication::processEvents();
        }
    });
}

QImage libraryMenu() {
    return withMenu(BookShelfMenuVC::LibraryMenu, BookShelfDisplayMode::kCoverMode);
}
QImage toolsMenu() {
    return withMenu(BookShelfMenuVC::ShelfToolsMenu, BookShelfDisplayMode::kTimeSortMode);
}
QImage teamLibraryMenu() {
    AppManager& app = AppManager::sharedManager();
    const auto previous = app.teamInfo();
    auto team = std::make_shared<QVTeamInfoModel>();
    team->setIsCompanyVersion(true);
    app.setTeamInfo(team);
    const QImage image = libraryMenu();
    app.setTeamInfo(previous);
    return image;
}

struct MenuEntry {
    const char* name;
    const char* description;
    bool enterprise;
    QImage (*draw)();
};

const MenuEntry kEntries[] = {
    {"shelf-menu-library",
     "The library menu: the close item on the left under a dimmed shelf (phone), or a popover "
     "from the add button (tablet)",
     false, libraryMenu},
    {"shelf-menu-tools",
     "The shelf-tools menu with the check mark on the list sorted by time (the close item on "
     "the right on a phone, a popover from the menu button on a tablet)",
     false, toolsMenu},
    {"shelf-menu-tools-enterprise", "The shelf-tools menu in the enterprise edition's colour", true,
     toolsMenu},
    {"shelf-menu-library-team",
     "The library menu of a company in the enterprise edition: the team reading row last", true,
     teamLibraryMenu},
};

const bool kRegistered = [] {
    for (const MenuEntry& entry : kEntries) {
        auto draw = entry.draw;
        const bool enterprise = entry.enterprise;
        screenshot::ScreenshotRegistry::shared().add(
            QString::fromUtf8(entry.name), QString::fromUtf8(entry.description),
            [draw, enterprise] { return inEdition(enterprise, draw); });
    }
    return true;
}();

} // namespace

} // namespace shelfmenusentry
