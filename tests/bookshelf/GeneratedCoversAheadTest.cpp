// Placeholder covers drawn ahead: each title gets its own cover, the same pixels the cell would
// draw itself; titles or sizes never queued, and forgotten batches, give none; a wanted list
// keeps only its own; and a freshly loaded grid shows on every cell the cover of that cell's own
// title, also when the shelf changed after the covers were guessed.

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

TEST(GeneratedCoversAheadTest, AWantedListKeepsTheCoversItNamesAndForgetsTheRest) {
    const QSizeF size = BookAtShelfGridCell::coverSize();
    GeneratedCoversAhead ahead;
    // A guess, then the titles as they turned out.
    ahead.add(QStringLiteral("guessed wrong"), size);
    ahead.add(QStringLiteral("guessed right"), size);
    ahead.add(QStringLiteral("guessed right"), size / 2);
    ahead.want({QStringLiteral("guessed right"), QStringLiteral("not guessed")}, size);
    EXPECT_TRUE(ahead.take(QStringLiteral("guessed wrong"), size).isNull());
    EXPECT_TRUE(ahead.take(QStringLiteral("guessed right"), size / 2).isNull()) << "another size";
    for (const QString& title : {QStringLiteral("guessed right"), QStringLiteral("not guessed")}) {
        EXPECT_EQ(ahead.take(title, size).qimage(), drawnHere(title, size)) << title.toStdString();
    }
    ahead.want({}, size);
    EXPECT_TRUE(ahead.isEmpty());
}

// `count` store books titled "<prefix> 1" and up, put on the shelf a second apart by a screen
// of their own. Titles that end alike get one colour; these spread over all of them.
void addBooks(qint64 firstID, qint64 count, const QString& prefix) {
    ShownShelf adding;
    adding.load();
    for (qint64 n = 1; n <= count; ++n) {
        testsupport::testClock().advance(1000);
        adding.shelf->addBooksToShelf(
            {storeBook(firstID + n, prefix + QStringLiteral(" %1").arg(n))});
    }
}

// Every visible grid cell shows the placeholder cover of its own item's title.
int expectOwnCovers(LocalBooksVC& shelf) {
    platform::CollectionView* grid = shelf.collectionView();
    int checked = 0;
    for (platform::CollectionViewCell* cell : grid->visibleCells()) {
        auto* gridCell = qobject_cast<BookAtShelfGridCell*>(cell);
        const platform::IndexPath path = grid->indexPathForCell(cell);
        if (!gridCell || path.row() >= int(shelf.shelfItems().size())) {
            continue;
        }
        const auto& item = shelf.shelfItems()[std::size_t(path.row())];
        EXPECT_EQ(gridCell->coverView()->image().qimage(),
                  drawnHere(item->displayName(), BookAtShelfGridCell::coverSize()))
            << item->displayName().toStdString();
        ++checked;
    }
    return checked;
}

TEST(GeneratedCoversAheadTest, CoversGuessedWhileTheLoadWaitsGiveWayToTheShelfItLoads) {
    logIn();
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kCoverMode));
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    addBooks(100, 10, QStringLiteral("Guessed book"));
    ShownShelf shown;
    // Appearing, the screen guesses its first screen from the database while its load waits.
    shown.shelf->beginAppearanceTransition(true, false);
    shown.shelf->endAppearanceTransition();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return shown.shelf->hasCoversAhead();
    }));
    // Its load runs once the shelf has changed, not on its own delay.
    shown.shelf->cancelCurrentRequest();
    // Meanwhile newer books come to the top of the shelf.
    addBooks(200, 10, QStringLiteral("Newer book"));
    shown.load();
    EXPECT_FALSE(shown.shelf->hasCoversAhead()) << "the load's cells took what they needed";
    ASSERT_EQ(shown.shelf->shelfItems().front()->displayName(), QStringLiteral("Newer book 10"));
    EXPECT_GE(expectOwnCovers(*shown.shelf), 12) << "a tablet's first screen shows rows of books";
}

TEST(GeneratedCoversAheadTest, TheLoadedGridShowsEachCellTheCoverOfItsOwnTitle) {
    logIn();
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kCoverMode));
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    addBooks(0, 30, QStringLiteral("Shelf book"));
    ShownShelf shown;
    ASSERT_TRUE(shown.shelf->gridModeSelected());
    shown.load();
    EXPECT_GE(expectOwnCovers(*shown.shelf), 12)
        << "a tablet's first screen shows some rows of books";
}

} // namespace

} // namespace generatedcoversaheadtest
