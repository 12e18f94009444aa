// Placeholder covers drawn ahead: each title gets its own cover, the same pixels the cell would
// draw itself; titles or sizes never queued, and forgotten batches, give none; and a freshly
// loaded grid shows on every cell the cover of that cell's own title.

#include "src/controller/bookshelf/GeneratedCoversAhead.h"

#include "tests/bookshelf/ShelfTestSupport.h"

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"

#include <gtest/gtest.h>

namespace generatedcoversaheadtest {

namespace {

using namespace shelftest;

QImage drawnHere(const QString& title, const QSizeF& size) {
    return BookShelfCellLook::generatedCover(title, size).qimage();
}

TEST(GeneratedCoversAheadTest, EachQueuedTitleGetsItsOwnCoverAndNothingElseDoes) {
    const QSizeF size = BookAtShelfGridCell::coverSize();
    const QStringList titles{QStringLiteral("abc"), QStringLiteral("书架上的第一本书"),
                             QStringLiteral("Another title, long enough to wrap twice or more"),
                             QStringLiteral("abd")};
    // The cover thread readied first, as the shelf does while its load waits.
    GeneratedCoversAhead::prepare(size);
    GeneratedCoversAhead ahead;
    for (const QString& title : titles) {
        ahead.add(title, size);
    }
    // Taken out of order: each waits for its own.
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        const platform::Image cover = ahead.take(*it, size);
        ASSERT_FALSE(cover.isNull()) << it->toStdString();
        EXPECT_EQ(cover.qimage(), drawnHere(*it, size)) << it->toStdString();
    }
    EXPECT_FALSE(ahead.take(titles.front(), size).isNull()) << "a cover may be taken again";
    EXPECT_TRUE(ahead.take(QStringLiteral("never queued"), size).isNull());
    EXPECT_TRUE(ahead.take(titles.front(), size / 2).isNull()) << "another size";
    ahead.clear();
    EXPECT_TRUE(ahead.isEmpty());
    EXPECT_TRUE(ahead.take(titles.front(), size).isNull()) << "forgotten";
}

TEST(GeneratedCoversAheadTest, AForgottenBatchLeavesTheNextOneItsCovers) {
    const QSizeF size = BookAtShelfGridCell::coverSize();
    GeneratedCoversAhead ahead;
    for (int i = 0; i < 20; ++i) {
        ahead.add(QStringLiteral("dropped %1").arg(i), size);
    }
    ahead.clear();
    ahead.add(QStringLiteral("kept"), size);
    EXPECT_EQ(ahead.take(QStringLiteral("kept"), size).qimage(),
              drawnHere(QStringLiteral("kept"), size));
}

TEST(GeneratedCoversAheadTest, TheLoadedGridShowsEachCellTheCoverOfItsOwnTitle) {
    logIn();
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kCoverMode));
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    {
        ShownShelf first;
        first.load();
        for (qint64 id = 1; id <= 30; ++id) {
            testsupport::testClock().advance(1000);
            // Titles that end alike get one colour; these spread over all of them.
            first.shelf->addBooksToShelf({storeBook(id, QStringLiteral("Shelf book %1").arg(id))});
        }
    }
    ShownShelf shown;
    ASSERT_TRUE(shown.shelf->gridModeSelected());
    shown.load();
    platform::CollectionView* grid = shown.shelf->collectionView();
    int checked = 0;
    for (platform::CollectionViewCell* cell : grid->visibleCells()) {
        auto* gridCell = qobject_cast<BookAtShelfGridCell*>(cell);
        const platform::IndexPath path = grid->indexPathForCell(cell);
        if (!gridCell || path.row() >= int(shown.shelf->shelfItems().size())) {
            continue;
        }
        const auto& item = shown.shelf->shelfItems()[std::size_t(path.row())];
        EXPECT_EQ(gridCell->coverView()->image().qimage(),
                  drawnHere(item->displayName(), BookAtShelfGridCell::coverSize()))
            << item->displayName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 12) << "a tablet's first screen shows some rows of books";
}

} // namespace

} // namespace generatedcoversaheadtest
