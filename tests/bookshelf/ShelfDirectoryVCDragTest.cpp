// The folder screen's answers to the reorderable layout: a long press outside edit mode, the
// selection around a drag, reordering with new order keys, dragging an item out onto the
// shelf; and how the screen follows the shelf's batch changes and download events.

#include "tests/bookshelf/ShelfDirectoryVCTestSupport.h"

#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ShelfFileState.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewFlowLayout.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shelfdirectoryvcdragtest {

namespace {

using namespace dirtest;

using MaybeIndexPath = ShelfDirectoryVC::MaybeIndexPath;

// Pairs of book ID and order key. Higher keys come first, so the books show as 1, 2, 3, 4, and the
// key of a book is 50 - 10 * ID, which the reordering test relies on.
std::shared_ptr<BookshelfDirItem> fourBooks() {
    return storedFolder(7, QStringLiteral("散文"), {{1, 40}, {2, 30}, {3, 20}, {4, 10}});
}

// Translates selected rows into book IDs, in the order the grid reports them, so expectations with
// several IDs depend on that order.
std::vector<qint64> selectedIDs(const FolderStage& stage) {
    std::vector<qint64> ids;
    for (const auto& path : stage.grid()->indexPathsForSelectedItems()) {
        ids.push_back(stage.itemAt(path.row())->itemID());
    }
    return ids;
}

TEST(ShelfDirectoryVCDragTest, TheGridUsesTheReorderableLayoutAndAnswersLikeAFolder) {
    FolderStage stage(fourBooks());
    stage.open();
    platform::CollectionView* grid = stage.grid();
    ASSERT_NE(qobject_cast<WQReorderableCollectionViewFlowLayout*>(grid->collectionViewLayout()),
              nullptr);
    EXPECT_EQ(stage.screen->collectionViewFlowLayout(), grid->collectionViewLayout());
    // The questions are put through the interface the layout uses, found by casting the grid's
    // data source, and not to the screen directly.
    auto* source = dynamic_cast<WQReorderableCollectionViewDataSource*>(grid->dataSource());
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->canDeleteItemFromIndexPath(grid, stage.path(0)));
    EXPECT_TRUE(source->itemAtIndexPathCanMoveToIndexPath(grid, stage.path(0), stage.path(2)));
    EXPECT_TRUE(source->canMoveItemOutFromCollectionAtIndexPath(grid, stage.path(1)));
    EXPECT_FALSE(source->itemAtIndexPathCanFolderToIndexPath(grid, stage.path(0), stage.path(1)))
        << "no folders inside a folder";
    EXPECT_NE(dynamic_cast<WQReorderableCollectionViewDelegateFlowLayout*>(grid->delegate()),
              nullptr);
}

TEST(ShelfDirectoryVCDragTest, ALongPressOutsideEditModeStartsEditModeAndEndsOnThePressedItem) {
    FolderStage stage(fourBooks());
    stage.open();
    ShelfDirectoryVC* screen = stage.screen;
    platform::CollectionView* grid = stage.grid();
    // The name field gets the focus first, so the test can show that starting edit mode takes it
    // away.
    ASSERT_TRUE(screen->nameTextField()->becomeFirstResponder());
    stage.shelf.log.clear();

    // Asking whether the item may move has side effects here: the shelf is told first, then edit
    // mode starts and the pressed item is remembered.
    EXPECT_TRUE(screen->canMoveItemAtIndexPath(grid, stage.path(2)));
    EXPECT_EQ(stage.shelf.log.first(), QStringLiteral("onEditPressed"));
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->panSelectedItem(), stage.itemAt(2));
    EXPECT_FALSE(screen->nameTextField()->isFirstResponder());
    EXPECT_TRUE(grid->allowsMultipleSelection());

    stage.shelf.log.clear();
    // The end of the drag turns the remembered item into the selection, row 2 being book 3, and
    // forgets it so that a later drag does not select it again.
    screen->didEndDraggingItemAtIndexPath(grid, grid->collectionViewLayout(), stage.path(2));
    EXPECT_EQ(selectedIDs(stage), std::vector<qint64>{3});
    EXPECT_EQ(screen->panSelectedItem(), nullptr);
    EXPECT_EQ(stage.shelf.log, QStringList{QStringLiteral("didSelect")});
    EXPECT_EQ(idsOf(stage.shelf.lastSelection), std::vector<qint64>{3});

    // In edit mode a press lifts at once, without asking the shelf.
    stage.shelf.log.clear();
    EXPECT_TRUE(screen->canMoveItemAtIndexPath(grid, stage.path(0)));
    EXPECT_TRUE(stage.shelf.log.isEmpty());
    screen->didEndDraggingItemAtIndexPath(grid, grid->collectionViewLayout(), stage.path(0));
    // This lift began in edit mode, so no item was remembered and ending it leaves the earlier
    // selection of book 3 untouched.
    EXPECT_EQ(selectedIDs(stage), std::vector<qint64>{3}) << "no pressed item to select";
}

TEST(ShelfDirectoryVCDragTest, APressOverNoItemLeavesEditModeOff) {
    FolderStage stage(fourBooks());
    stage.open();
    // An empty index path stands for a press beside the items. It is refused before the shelf is
    // asked, so edit mode does not start.
    EXPECT_FALSE(stage.screen->canMoveItemAtIndexPath(stage.grid(), MaybeIndexPath()));
    EXPECT_FALSE(stage.screen->isEditing());
    EXPECT_FALSE(stage.shelf.log.contains(QStringLiteral("onEditPressed")));
}

TEST(ShelfDirectoryVCDragTest, DraggingASelectedItemDeselectsIt) {
    FolderStage stage(fourBooks(), {}, true);
    stage.open();
    platform::CollectionView* grid = stage.grid();
    grid->selectItem(stage.path(1), false, 0);
    grid->selectItem(stage.path(3), false, 0);
    // Rows 1 and 3 are books 2 and 4; lifting row 1 takes book 2 out of the selection, and the
    // shelf receives what remains.
    stage.screen->willBeginDraggingItemAtIndexPath(grid, grid->collectionViewLayout(),
                                                   stage.path(1));
    EXPECT_EQ(selectedIDs(stage), std::vector<qint64>{4});
    EXPECT_EQ(idsOf(stage.shelf.lastSelection), std::vector<qint64>{4});

    stage.shelf.log.clear();
    stage.screen->willBeginDraggingItemAtIndexPath(grid, grid->collectionViewLayout(),
                                                   stage.path(0));
    EXPECT_TRUE(stage.shelf.log.isEmpty()) << "an unselected item changes nothing";
}

TEST(ShelfDirectoryVCDragTest, TheItemsSelectedByTheShelfShowSelectedWhenTheFolderOpens) {
    auto dir = fourBooks();
    // The selection arrives as items and not as rows; positions 1 and 3 are books 2 and 4.
    const Items selected{dir->bookItems()->at(1), dir->bookItems()->at(3)};
    FolderStage stage(dir, selected, true);
    stage.open();
    EXPECT_EQ(selectedIDs(stage), (std::vector<qint64>{2, 4}));
    // The cell is checked as well as the grid, because a correct selection in the grid does not
    // prove that the cell draws it.
    const auto* cell = qobject_cast<BookAtShelfGridCell*>(stage.grid()->cellForItem(stage.path(1)));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(cell->isEditing());
}

// A move rewrites a single row: the moved item gets a key that fits its new place, and the other
// stored keys must stay as they were.
TEST(ShelfDirectoryVCDragTest, AReorderedItemTakesAKeyBetweenItsNewNeighboursAndOnlyItsRowChanges) {
    struct Case {
        const char* what;
        int from;
        int to;
        double key;
        std::vector<qint64> order;
    };
    // With keys 40, 30, 20, 10: the first place gives 40 + 1 = 41 and the last 10 - 1 = 9. Book 1
    // moved to row 1 lands between 30 and 20, so 25; book 4 moved to row 1 lands between 40 and
    // 30, so 35.
    const Case cases[] = {
        {"to the first row: the first key + 1", 2, 0, 41, {3, 1, 2, 4}},
        {"to the last row: the last key - 1", 0, 3, 9, {2, 3, 4, 1}},
        {"towards the end: the mean with the next", 0, 1, 25, {2, 1, 3, 4}},
        {"towards the start: the mean with the one before", 3, 1, 35, {1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderStage stage(fourBooks());
        stage.open();
        // Read before the move, because afterwards the row holds another book.
        const qint64 moved = stage.itemAt(c.from)->itemID();
        stage.screen->itemAtIndexPathWillMoveToIndexPath(stage.grid(), stage.path(c.from),
                                                         stage.path(c.to));
        EXPECT_EQ(idsOf(*stage.screen->dirItem()->bookItems()), c.order);
        EXPECT_EQ(stage.itemAt(c.to)->sequence(), c.key);
        for (qint64 id = 1; id <= 4; ++id) {
            // The untouched books must still have their starting keys, for example 50 - 10 * 2 =
            // 30 for book 2.
            EXPECT_EQ(storedKey(id), id == moved ? c.key : 50 - 10 * id) << "book " << id;
        }
        EXPECT_EQ(stage.shelf.log.count(QStringLiteral("didChangePosition")), 1);
        // The tables are emptied so that the next case can store the same folder and book IDs from
        // scratch.
        datatest::exec(QStringLiteral("DELETE FROM bookshelf"));
        datatest::exec(QStringLiteral("DELETE FROM shelfdir"));
        datatest::exec(QStringLiteral("DELETE FROM ebook"));
    }
}

TEST(ShelfDirectoryVCDragTest, AGapThatCanNoLongerBeSplitRenumbersTheFolderKeepingItsOrder) {
    const double a = 1e9;
    // The next smaller double after a: no value lies between the two, so a mean would equal one of
    // the neighbours and could not order the item.
    const double b = std::nextafter(a, 0.0);
    FolderStage stage(storedFolder(7, QStringLiteral("x"), {{1, a + 1}, {2, a}, {3, b}}));
    stage.open();
    // Puts book 1 between books 2 and 3, right into the gap that has no room.
    stage.screen->itemAtIndexPathWillMoveToIndexPath(stage.grid(), stage.path(0), stage.path(1));
    EXPECT_EQ(idsOf(*stage.screen->dirItem()->bookItems()), (std::vector<qint64>{2, 1, 3}));
    // The new keys are compared with each other and not with fixed numbers, since what matters is
    // that they are distinct and descending in the order 2, 1, 3.
    EXPECT_GT(storedKey(2), storedKey(1));
    EXPECT_GT(storedKey(1), storedKey(3));
    EXPECT_EQ(stage.shelf.log.count(QStringLiteral("didChangePosition")), 1);
}

TEST(ShelfDirectoryVCDragTest, AFolderOfOneItemIsNotReordered) {
    FolderStage stage(storedFolder(7, QStringLiteral("x"), {{1, 40}}));
    stage.open();
    // With a single item there is no neighbour to take a key from, so the stored key stays 40 and
    // the shelf hears nothing.
    stage.screen->itemAtIndexPathWillMoveToIndexPath(stage.grid(), stage.path(0), stage.path(0));
    EXPECT_EQ(storedKey(1), 40);
    EXPECT_FALSE(stage.shelf.log.contains(QStringLiteral("didChangePosition")));
}

TEST(ShelfDirectoryVCDragTest, AnItemDraggedOutFadesTheFolderHandsItOverAndClosesOneSecondLater) {
    FolderStage stage(fourBooks(), {}, true);
    stage.open();
    ShelfDirectoryVC* screen = stage.screen;
    // A copy of its own, because the handler below removes the entry from the folder's list.
    const Item dragged = stage.itemAt(1);
    // The shelf takes the item out of the folder, as it does with the database.
    stage.shelf.onWillMoveOut = [&](const Item& item) {
        auto& items = *screen->dirItem()->bookItems();
        items.erase(std::find(items.begin(), items.end(), item));
    };
    stage.shelf.log.clear();

    // The shelf's handler runs inside this call, so the grid already counts three items when it
    // returns, while the fade is still to come.
    screen->willMoveOutItemAtIndexPath(stage.grid(), stage.path(1));
    EXPECT_EQ(stage.shelf.log, QStringList{QStringLiteral("willMoveOut")});
    EXPECT_EQ(stage.shelf.movedOutItem, dragged);
    EXPECT_EQ(stage.grid()->numberOfItems(0), 3) << "the grid reloaded";
    // The first 450 ms must land in the middle of the fade and the second 450 ms at or past its
    // end.
    advance(450);
    EXPECT_GT(screen->view()->presentationAlpha(), 0);
    EXPECT_LT(screen->view()->presentationAlpha(), 1);
    advance(450);
    EXPECT_DOUBLE_EQ(screen->view()->presentationAlpha(), 0);

    platform::View snapshot;
    screen->didMoveOutItemAtCurrentView(stage.grid(), &snapshot);
    // The selection report comes between the two move-out calls, so the whole log is compared to
    // pin that order.
    EXPECT_EQ(stage.shelf.log,
              (QStringList{QStringLiteral("willMoveOut"), QStringLiteral("didSelect"),
                           QStringLiteral("didMoveOut")}));
    EXPECT_EQ(stage.shelf.movedOutView, &snapshot);
    // One millisecond short of the delay the folder is still open. The next one starts the
    // closing, and the 500 ms after it leave time for the animation.
    advance(ShelfDirectoryVC::kCloseAfterMoveOutMs - 1);
    EXPECT_TRUE(screen->folder()->isOpen());
    advance(1);
    advance(500);
    EXPECT_EQ(stage.shelf.log.last(), QStringLiteral("didDismiss"));
    EXPECT_FALSE(screen->isVisible());
}

TEST(ShelfDirectoryVCDragTest, TheShelfsBatchChangesReloadTheGridAndAnEmptiedFolderCloses) {
    FolderStage stage(fourBooks());
    stage.open();
    // A reference to the folder's own list: the shelf removes items there first and then calls the
    // refresh, which rereads the list.
    auto& items = *stage.screen->dirItem()->bookItems();
    items.erase(items.begin());
    stage.screen->shelfBatchDelRefreshInDir();
    EXPECT_EQ(stage.grid()->numberOfItems(0), 3);
    // The wait shows that a folder with items left does not close late either.
    advance(1000);
    EXPECT_TRUE(stage.screen->isVisible());

    stage.screen->dirItem()->bookItems()->clear();
    stage.screen->shelfBatchDelRefreshInDir();
    EXPECT_EQ(stage.grid()->numberOfItems(0), 0);
    // Closing starts within the refresh call, but the screen disappears only after the animation
    // has run.
    EXPECT_TRUE(ShelfDirectoryVC::isAnimating());
    advance(1000);
    EXPECT_FALSE(stage.screen->isVisible());
    EXPECT_EQ(stage.shelf.log.last(), QStringLiteral("didDismiss"));
}

TEST(ShelfDirectoryVCDragTest, ADownloadEventRefreshesOnlyTheBooksCell) {
    FolderStage stage(fourBooks());
    stage.open();
    platform::CollectionView* grid = stage.grid();
    auto* cell = qobject_cast<BookAtShelfGridCell*>(grid->cellForItem(stage.path(2)));
    ASSERT_NE(cell, nullptr);
    // Kept to show that the event causes no reload: the same cell objects must be visible
    // afterwards.
    const std::vector<platform::CollectionViewCell*> before = grid->visibleCells();
    const auto& book = stage.itemAt(2)->book();
    ASSERT_NE(book, nullptr);
    // State and progress are written to the book before the event is posted. The event itself
    // carries just the book's ID, so the cell has to read the rest from the book.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *book);
    DownloadAssistant::setDownloadProgress(0.5F, *book);
    // Taken after the book has changed but before the event, so the difference found below comes
    // from the event.
    const ShelfFileState shownBefore = cell->bookStateView()->fileState();

    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), qint64(3)}});
    testsupport::processEvents();
    EXPECT_NE(cell->bookStateView()->fileState(), shownBefore);
    EXPECT_EQ(grid->cellForItem(stage.path(2)), cell) << "the same cell, updated in place";
    EXPECT_EQ(grid->visibleCells(), before);

    // A book outside the folder changes nothing.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookPaused), {},
        {{QString::fromLatin1(DownloadEvents::kBookIDKey), qint64(99)}});
    testsupport::processEvents();
    EXPECT_EQ(grid->visibleCells(), before);
}

TEST(ShelfDirectoryVCDragTest, CellsAndTheirPlaceOnTheScreenAreFoundByTheirItem) {
    FolderStage stage(fourBooks());
    stage.open();
    const Item item = stage.itemAt(1);
    BookAtShelfGridCell* cell = stage.screen->cellWithItem(item);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, stage.grid()->cellForItem(stage.path(1)));
    // The offset is the cell's position on the screen and not in the grid's content, so scrolling
    // by 10 lowers it from 333.5 to 323.5.
    EXPECT_EQ(stage.screen->cellOffSet(item), QPointF(0, 333.5));
    stage.grid()->setContentOffset(QPointF(0, 10));
    EXPECT_EQ(stage.screen->cellOffSet(item), QPointF(0, 323.5));

    // A valid book item that the folder does not hold: no cell is found, and the offset falls back
    // to (0, 0).
    auto stranger = std::make_shared<BookshelfItem>();
    stranger->setItemType(BookshelfItem::TypeBook);
    stranger->setItemID(99);
    EXPECT_EQ(stage.screen->cellWithItem(stranger), nullptr);
    EXPECT_EQ(stage.screen->cellOffSet(stranger), QPointF());
}

} // namespace

} // namespace shelfdirectoryvcdragtest
