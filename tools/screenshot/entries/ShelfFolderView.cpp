// Screenshot entries of an open shelf folder: the sample shelf's folder of seven opened over
// the grid with its name header, and the same in edit mode with two of its books selected.

#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"

#include "platform/views/View.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ShelfStage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <algorithm>
#include <vector>

namespace shelffolderviewentry {

namespace {

// The folder's header is built this long after opening began; a little more is waited.
constexpr int kHeaderWaitMs = int(ShelfDirectoryVC::kHeaderDelayMs) + 150;

// Opens the sample shelf's folder over the shelf tab, selecting the rows `selected` in edit
// mode.
void openFolder(LocalBooksVC& shelf, bool editing, const std::vector<int>& selected) {
    const auto& items = shelf.shelfItems();
    const auto folder = std::find_if(items.begin(), items.end(), [](const auto& item) {
        return item->itemType() == BookshelfItem::TypeDirectory && item->dirObj();
    });
    platform::View* window = shelf.view()->window();
    if (folder == items.end() || !window) {
        return;
    }
    const std::shared_ptr<BookshelfDirItem> dir = (*folder)->dirObj();
    dir->setBookItems(
        RXDBManager::sharedInstance().bookshelfItemsUnderDir(dir->dbID(), 0, shelf.userPin()));
    ShelfDirectoryVC::Items chosen;
    for (const int row : selected) {
        if (std::size_t(row) < dir->bookItems()->size()) {
            chosen.push_back(dir->bookItems()->at(std::size_t(row)));
        }
    }
    if (editing) {
        shelf.onEditPressed();
    }
    auto* screen = new ShelfDirectoryVC(dir, chosen, &shelf);
    screen->setDelegate(&shelf);
    screen->setIsEditing(editing);
    window->addSubview(screen->view());
    screen->showInView(window);
    QDeadlineTimer deadline(kHeaderWaitMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
    }
}

QImage open() {
    return shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode,
                                 [](LocalBooksVC& shelf) { openFolder(shelf, false, {}); });
}

QImage editing() {
    return shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode,
                                 [](LocalBooksVC& shelf) {
                                     openFolder(shelf, true, {0, 2});
                                 });
}

const bool kRegistered = screenshot::addInBothEditions({
    {"shelf-folder-open",
     "A folder of seven opened over the shelf grid: the split picture, the pane with its books "
     "and the folder's name above it",
     open},
    {"shelf-folder-edit",
     "An open folder in edit mode: the black name header with its clear button and two books "
     "selected",
     editing},
});

} // namespace

} // namespace shelffolderviewentry
