// Screenshot entries of the store's categories: the category browser of the seeded tree with
// its third row chosen, and the book list of the seeded "古典小说" sub-category.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "app/NKNavigationController.h"
#include "store/BookClassificationDAO.h"
#include "store/BookStoreCategoryListVC.h"
#include "store/BookStoreClassificationVC.h"
#include "store/CategoryInfo.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/TableView.h"

namespace store2categoryentriesentry {

namespace {

// Counted from zero, so 2 is the third row, and a table needs at least three rows to have it.
constexpr int kChosenRow = 2;

// The browser at the root of a navigation controller, its tree and pictures shown.
BookStoreClassificationVC* showBrowser(screenshot::StoreStage& stage) {
    stage.window = std::make_unique<platform::Window>();
    auto* browser = new BookStoreClassificationVC();
    stage.window->setRootViewController(new NKNavigationController(browser));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    // An idle DAO alone could also mean that loading has not begun, so the row to be chosen must
    // exist as well.
    screenshot::StoreStage::processEventsUntil([browser] {
        return !browser->bookClassificationDAO().loadingData() &&
               browser->menuTableView()->numberOfRows(0) > kChosenRow;
    });
    return browser;
}

QImage storeCategories() {
    screenshot::StoreStage stage;
    BookStoreClassificationVC* browser = showBrowser(stage);
    // Asked again because the wait may have ended without the rows; the browser is then drawn with
    // no row chosen.
    if (browser->menuTableView()->numberOfRows(0) > kChosenRow) {
        browser->didSelectRow(browser->menuTableView(), platform::IndexPath::forRow(kChosenRow, 0));
    }
    // Gives the choice time to take effect, so that the pictures it brings in are already asked
    // for when the next call waits for them.
    screenshot::StoreStage::processEventsFor(300);
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

QImage storeCategoryList() {
    screenshot::StoreStage stage;
    BookStoreClassificationVC* browser = showBrowser(stage);
    const auto& cates = browser->bookClassificationDAO().cates();
    // Checked from left to right, so front() is not called on an empty list nor a null `tags`
    // followed. With no sub-category to open, the browser itself is drawn.
    if (cates.isEmpty() || !cates.front()->tags() || cates.front()->tags()->isEmpty()) {
        return stage.snapshot();
    }
    // Refers into the browser's own data, which stays valid because the browser remains on the
    // stack beneath the list.
    const auto& first = cates.front()->tags()->front();
    auto* list = new BookStoreCategoryListVC(first->catId());
    list->setTitle(first->name());
    browser->navigationController()->pushViewController(list, false);
    // The table is tested for null first, as the list may not have built it yet when the wait
    // begins.
    screenshot::StoreStage::processEventsUntil([list] {
        return list->tableView() && list->tableView()->numberOfRows(0) > 0 &&
               !list->bookClassificationDAO().loadingData();
    });
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

const bool kStoreCategoriesRegistered = screenshot::addInBothEditions(
    {{"store-categories", "The category browser: the seeded tree, its third row chosen",
      storeCategories},
     {"store-category-list", "A category's book list: the seeded 古典小说 books",
      storeCategoryList}});

} // namespace

} // namespace store2categoryentriesentry
