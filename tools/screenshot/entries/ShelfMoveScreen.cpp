// Screenshot entries of the move screen over the shelf in edit mode: two books chosen, the
// shelf row, the folders of the sample account and the new-folder field (a form sheet on a
// tablet), empty and with a name typed.

#include "src/app/PortraitNavigationController.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/MoveItemsToDirVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"

#include "platform/views/TextField.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ShelfStage.h"

#include <QtCore/QCoreApplication>

namespace shelfmovescreenentry {

namespace {

using screenshot::inEdition;
using shelfstage::kFullPin;
using shelfstage::shelfPage;

// The sample shelf has one folder; a second shows how the list grows.
constexpr char kSecondFolder[] = "小说";

QImage moveScreen(const QString& typedName) {
    return shelfPage(kFullPin, BookShelfDisplayMode::kCoverMode, [typedName](LocalBooksVC& shelf) {
        shelf.onEditPressed();
        LocalBooksVC::Items chosen;
        for (const auto& item : shelf.shelfItems()) {
            if (item->itemType() != BookshelfItem::TypeDirectory && chosen.size() < 2) {
                chosen.push_back(item);
            }
        }
        RXDBManager& database = RXDBManager::sharedInstance();
        auto folders = database.allDirectorysWithUserPin(shelf.userPin());
        auto second = std::make_shared<BookshelfDirItem>();
        second->setDirName(QString::fromUtf8(kSecondFolder));
        folders.push_back(second);
        auto* screen = new MoveItemsToDirVC(folders, chosen);
        auto* navigation = new PortraitNavigationController(screen);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        shelf.presentViewController(navigation, false);
        QCoreApplication::processEvents();
        screen->tableView()->layoutIfNeeded();
        if (!typedName.isEmpty() && screen->nameField()) {
            screen->nameField()->setText(typedName);
        }
    });
}

QImage emptyField() {
    return moveScreen(QString());
}
QImage typedField() {
    return moveScreen(QStringLiteral("游记"));
}

const bool kRegistered = [] {
    screenshot::ScreenshotRegistry::shared().add(
        QStringLiteral("shelf-move-screen"),
        QStringLiteral("The move screen for two books: the shelf row, the folders and the "
                       "new-folder field"),
        [] { return inEdition(false, emptyField); });
    screenshot::ScreenshotRegistry::shared().add(
        QStringLiteral("shelf-move-screen-named"),
        QStringLiteral("The move screen with a new folder's name typed (enterprise colours)"),
        [] { return inEdition(true, typedField); });
    return true;
}();

} // namespace

} // namespace shelfmovescreenentry
