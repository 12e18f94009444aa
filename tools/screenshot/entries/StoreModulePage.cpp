// Screenshot entry of a store module page: the seeded "出版" segment (carousel, banners, a
// cover grid, a discount book list and a collection), its top and scrolled down.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/Screen.h"

namespace storemodulepageentry {

namespace {

QImage storeModulePage() {
    std::vector<QImage> panels;
    screenshot::StoreStage stage;
    stage.showStore();
    BookStoreBaseVC* page = stage.showSegment(1);
    if (!page) {
        return stage.snapshot();
    }
    panels.push_back(stage.snapshot());
    page->collectionView()->setContentOffset(
        QPointF(0, platform::Screen::mainScreen().bounds().height() * 0.8));
    screenshot::StoreStage::waitForPictures();
    panels.push_back(stage.snapshot());
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kStoreModulePageRegistered = screenshot::addInBothEditions(
    {{"store-module-page", "A store module page: the seeded second segment, top and scrolled",
      storeModulePage}});

} // namespace

} // namespace storemodulepageentry
