// Screenshot entry of the store's home page from the seeded store: the top (carousel, tags,
// covers), scrolled to the book list, further to the counting special-price strip and the
// collections, and at the bottom the recommendations with the back-to-top button.

#include "store/BookStoreHomePageVC.h"
#include "store/GuessYouLikeDAO.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/Screen.h"

namespace storehomeentry {

namespace {

QImage storeHome() {
    std::vector<QImage> panels;
    screenshot::StoreStage stage;
    stage.showStore();
    auto* home = dynamic_cast<BookStoreHomePageVC*>(stage.showSegment(0));
    if (!home) {
        return stage.snapshot();
    }
    platform::CollectionView* collection = home->collectionView();
    panels.push_back(stage.snapshot());
    const double screen = platform::Screen::mainScreen().bounds().height();
    for (const double screens : {1.0, 2.0}) {
        collection->setContentOffset(QPointF(0, screens * screen * 0.8));
        screenshot::StoreStage::waitForPictures();
        panels.push_back(stage.snapshot());
    }
    screenshot::StoreStage::processEventsUntil([&] { return home->finishedLoadModulesData(); });
    home->loadMoreRecommendations();
    screenshot::StoreStage::processEventsUntil(
        [&] { return !home->guessYouLikeDAO()->dataArr().isEmpty(); });
    screenshot::StoreStage::processEventsFor(300);
    collection->layoutElements();
    collection->setContentOffset(QPointF(
        0, std::max(0.0, collection->contentSize().height() - collection->bounds().height())));
    screenshot::StoreStage::waitForPictures();
    panels.push_back(stage.snapshot());
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kStoreHomeRegistered = screenshot::addInBothEditions(
    {{"store-home",
      "The store's home page: top, list, special-price strip and collections, recommendations",
      storeHome}});

} // namespace

} // namespace storehomeentry
