// Screenshot entries of the shelf's search page over the sample shelf: the books found inside
// the folder "散文" (the folder itself is not listed), and a search without matches with its
// offer to search the store. Pushed on a phone, a slide-in panel on a tablet.

#include "src/app/RightSlide_Property.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/LocalShelfSearchVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ShelfStage.h"

#include <QtCore/QCoreApplication>

namespace shelfsearchentry {

namespace {

// The search page opened from the shelf, after a search for `keyword`.
QImage searched(const char* keyword) {
    return shelfstage::shelfPage(
        shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode, [keyword](LocalBooksVC& shelf) {
            shelf.onSearchPressed();
            QCoreApplication::processEvents();
            platform::NavigationController* navigation = shelf.topTabBarNaviVC();
            if (!navigation) {
                return;
            }
            platform::NavigationController* panel = RightSlide_Property::slideNaviVC(*navigation);
            auto* page = qobject_cast<LocalShelfSearchVC*>(
                (panel ? panel : navigation)->topViewController());
            if (!page) {
                return;
            }
            page->searchBar()->setText(QString::fromUtf8(keyword));
            page->searchBarSearchButtonClicked(page->searchBar());
            QCoreApplication::processEvents();
        });
}

QImage results() {
    return searched("散文");
}
QImage noResults() {
    return searched("红楼梦");
}

const bool kRegistered = screenshot::addInBothEditions({
    {"shelf-search-results",
     "The shelf search for 散文: the seven books inside the folder, not the folder itself",
     results},
    {"shelf-search-no-results",
     "The shelf search without matches: 书架中暂无您搜索的书籍 and the 去书城搜索 button",
     noResults},
});

} // namespace

} // namespace shelfsearchentry
