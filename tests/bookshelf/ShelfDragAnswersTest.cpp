// The shelf's answers to the reorderable layout: what may be lifted, moved and folded, the long
// press that starts edit mode, and the order keys a move stores.

#include "tests/bookshelf/ShelfDragSupport.h"

#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookshelfDirItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shelfdraganswerstest {

using namespace shelfedit;
using namespace shelfdrag;

namespace {

using Path = std::optional<platform::IndexPath>;

// Wraps the shelf row in an optional because most of the layout's questions accept a missing path;
// the tests pass std::nullopt for that case.
Path row(int index) {
    return shelfRow(index);
}

// Checks for descending keys, highest first. Equal neighbours also pass, because is_sorted objects
// only when a later key is greater than the one before it, so a test that needs distinct keys has
// to compare them itself.
bool isInKeyOrder(const LocalBooksVC::Items& items) {
    return std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a->sequence() > b->sequence();
    });
}

// Five books with keys 50, 40, 30, 20, 10 (book i at row i - 1).
void shelveFive() {
    for (int i = 1; i <= 5; ++i) {
        shelveBook(i, 60 - 10 * i);
    }
}

// Lifts and drops the row onto another as the layout reports a live move.
void liveMove(Shelf& shelf, int from, int to) {
    // The calls follow the layout's order: about to lift, lifted, then moved. No end of the drag
    // is reported, so the tests that use this see what the move alone has changed and stored.
    LocalBooksVC& screen = *shelf.screen;
    screen.willBeginDraggingItemAtIndexPath(shelf.collection(), nullptr, row(from));
    screen.didBeginDraggingItemAtIndexPath(shelf.collection(), nullptr, row(from));
    screen.itemAtIndexPathWillMoveToIndexPath(shelf.collection(), *row(from), *row(to));
}

} // namespace

TEST(ShelfDragAnswers, AMoveKeysTheItemBetweenItsNewNeighboursAndRewritesOnlyItsRow) {
    struct Case {
        const char* name;
        int from;
        int to;
        double key;
        std::vector<qint64> order;
    };
    // Keys start at 50, 40, 30, 20, 10. An end position takes the neighbour's key plus or minus
    // one: 50 + 1 = 51 and 10 - 1 = 9. Any other takes the middle of its new neighbours: book 1
    // lands between 30 and 20 and gets 25, book 5 between 50 and 40 and gets 45.
    const Case cases[] = {
        {"to the first row", 2, 0, 51, {3, 1, 2, 4, 5}},
        {"to the last row", 1, 4, 9, {1, 3, 4, 5, 2}},
        {"towards the end", 0, 2, 25, {2, 3, 1, 4, 5}},
        {"towards the start", 4, 1, 45, {1, 5, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the same five keys; the shelf of the previous case is
        // already destroyed at this point, so no screen is still using the emptied tables.
        clearShelf();
        shelveFive();
        Shelf shelf;
        startEditing(shelf);
        // Book i sits at row i - 1, so lifting row 2 moves book 3.
        const qint64 movedID = c.from + 1;

        liveMove(shelf, c.from, c.to);

        EXPECT_EQ(idsOf(shelf.screen->shelfItems()), c.order);
        EXPECT_EQ(shelf.book(movedID)->sequence(), c.key);
        EXPECT_TRUE(isInKeyOrder(shelf.screen->allItems()));
        for (qint64 id = 1; id <= 5; ++id) {
            // The other four rows must still hold their seeded keys, so a move costs one row and
            // not a renumbering. The keys are exactly representable as doubles, which allows a
            // plain equality check.
            EXPECT_EQ(storedKey(BookshelfItem::TypeBook, id), id == movedID ? c.key : 60 - 10 * id)
                << "book " << id;
        }
    }
}

TEST(ShelfDragAnswers, AGapTooNarrowToSplitRenumbersTheShelfKeepingItsOrder) {
    // The very next double above 2. No value lies between it and 2, so the middle of the two would
    // round to one of them and give two entries the same key.
    const double narrow = std::nextafter(2.0, 3.0);
    shelveBook(1, 3);
    shelveBook(2, narrow);
    shelveBook(3, 2);
    // A folder's entry sits in allItems among the top-level ones.
    shelveDirectory(7, 1.5);
    // Book 8 lies inside folder 7, so it takes no shelf row, yet in allItems its 2.5 falls between
    // the keys of books 1 and 2.
    shelveBook(8, 2.5, 7);
    Shelf shelf;
    startEditing(shelf);
    ASSERT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{1, 2, 3, 7}));

    // Moves book 1 to row 1, between book 2 and book 3, which is exactly the gap without room for
    // a key.
    liveMove(shelf, 0, 1);

    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{2, 1, 3, 7}));
    const auto& items = shelf.screen->shelfItems();
    for (std::size_t i = 1; i < items.size(); ++i) {
        // Strictly greater, since isInKeyOrder would let equal keys pass. The next check makes
        // sure that the new keys were also stored and are not only held in memory.
        EXPECT_GT(items[i - 1]->sequence(), items[i]->sequence());
        EXPECT_EQ(storedKey(items[i]->itemType(), items[i]->itemID()), items[i]->sequence());
    }
    // Book 8 keeps 2.5 while the keys around it change, so allItems must be in order for the new
    // keys too, not just the visible rows.
    EXPECT_TRUE(isInKeyOrder(shelf.screen->allItems()));
    EXPECT_EQ(storedKey(BookshelfItem::TypeBook, 8), 2.5) << "the folder's own entry keeps its key";
}

TEST(ShelfDragAnswers, OneItemAloneIsNeverReordered) {
    shelveBook(1, 10);
    Shelf shelf;
    startEditing(shelf);
    // A move onto its own row with no neighbours leaves nothing to derive a key from, so the
    // stored 10 must stay.
    liveMove(shelf, 0, 0);
    EXPECT_EQ(storedKey(BookshelfItem::TypeBook, 1), 10);
}

TEST(ShelfDragAnswers, OnlyShelfRowsMoveAndOnlyBooksFold) {
    shelveDirectory(7, 60);
    // Book 9 only fills the folder and takes no row. The rows are folder 7 at 0, book 1 at 1 and
    // book 2 at 2, so row 3 is the first one past the end.
    shelveBook(9, 1, 7);
    shelveBook(1, 50);
    shelveBook(2, 40);
    Shelf shelf;
    startEditing(shelf);
    LocalBooksVC& screen = *shelf.screen;
    platform::CollectionView* view = shelf.collection();

    EXPECT_TRUE(screen.canMoveItemAtIndexPath(view, row(1)));
    // The shelf's items are in section 1; a path in section 0 belongs to something else and is
    // refused, as is a missing path.
    EXPECT_FALSE(screen.canMoveItemAtIndexPath(view, platform::IndexPath::forItem(0, 0)));
    EXPECT_FALSE(screen.canMoveItemAtIndexPath(view, std::nullopt));

    EXPECT_TRUE(screen.itemAtIndexPathCanMoveToIndexPath(view, row(1), row(2)));
    EXPECT_FALSE(screen.itemAtIndexPathCanMoveToIndexPath(view, row(1), row(3)))
        << "past the shelf's items";
    EXPECT_FALSE(screen.itemAtIndexPathCanMoveToIndexPath(view, row(1), std::nullopt));
    EXPECT_FALSE(
        screen.itemAtIndexPathCanMoveToIndexPath(view, platform::IndexPath::forItem(0, 0), row(1)));

    // A book folds onto a book or a folder.
    screen.didBeginDraggingItemAtIndexPath(view, nullptr, row(1));
    // Lifting a book switches folding on and the end of the drag switches it off again, so the
    // folding questions are asked between the two calls.
    EXPECT_TRUE(screen.isPanToFolder());
    EXPECT_TRUE(screen.itemAtIndexPathCanFolderToIndexPath(view, row(1), row(0)));
    EXPECT_TRUE(screen.itemAtIndexPathCanFolderToIndexPath(view, row(1), row(2)));
    EXPECT_FALSE(screen.itemAtIndexPathCanFolderToIndexPath(view, row(1), row(3)));
    screen.didEndDraggingItemAtIndexPath(view, nullptr, row(1));
    EXPECT_FALSE(screen.isPanToFolder());

    // A folder is never dropped onto another item.
    screen.didBeginDraggingItemAtIndexPath(view, nullptr, row(0));
    // The targets include the folder's own row 0 as well as both books.
    for (int target = 0; target < 3; ++target) {
        EXPECT_FALSE(screen.itemAtIndexPathCanFolderToIndexPath(view, row(0), row(target)))
            << "onto row " << target;
    }
    EXPECT_TRUE(screen.itemAtIndexPathCanMoveToIndexPath(view, row(0), row(2))) << "but it moves";
    screen.didEndDraggingItemAtIndexPath(view, nullptr, row(0));
}

TEST(ShelfDragAnswers, LiftingASelectedItemDeselectsIt) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    Shelf shelf;
    startEditing(shelf);
    shelf.select({1});
    ASSERT_EQ(shelf.screen->getSelectedBookItemsInEditing().size(), 1u);

    // Only the first call of a drag is made: the deselection and the refresh of the delete button
    // must already happen before the item is lifted.
    shelf.screen->willBeginDraggingItemAtIndexPath(shelf.collection(), nullptr, row(1));

    EXPECT_TRUE(shelf.screen->getSelectedBookItemsInEditing().empty());
    EXPECT_FALSE(shelf.batchDeleteButton()->isEnabled());
}

TEST(ShelfDragAnswers, ALongPressOutsideEditModeInTheGridSelectsThePressedItem) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    Shelf shelf;
    LocalBooksVC& screen = *shelf.screen;
    ASSERT_FALSE(screen.isEditing());

    // The question has a side effect here: it answers no, but turns on edit mode and remembers the
    // pressed item in panSelectedItem. Asking it a second time is therefore not the same as asking
    // it once.
    EXPECT_FALSE(screen.canMoveItemAtIndexPath(shelf.collection(), row(1)))
        << "the press selects instead of dragging";
    EXPECT_TRUE(screen.isEditing());
    ASSERT_NE(screen.panSelectedItem(), nullptr);
    Shelf::settle();
    // The layout reports the end of the refused lift.
    screen.didEndDraggingItemAtIndexPath(shelf.collection(), nullptr, row(1));

    const auto selected = screen.getSelectedBookItemsInEditing();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->itemID(), 2);
    // The end of the drag must forget the pressed item, or the next drag would start with a stale
    // one.
    EXPECT_EQ(screen.panSelectedItem(), nullptr);
    EXPECT_TRUE(shelf.batchDeleteButton()->isEnabled());
}

TEST(ShelfDragAnswers, ALongPressOnAFolderSelectsEverythingInIt) {
    shelveDirectory(7, 30);
    shelveBook(8, 2, 7);
    shelveBook(9, 1, 7);
    shelveBook(1, 20);
    Shelf shelf;
    LocalBooksVC& screen = *shelf.screen;

    // Row 0 is the folder, as its key 30 is above book 1's 20.
    EXPECT_FALSE(screen.canMoveItemAtIndexPath(shelf.collection(), row(0)));
    Shelf::settle();
    screen.didEndDraggingItemAtIndexPath(shelf.collection(), nullptr, row(0));

    EXPECT_TRUE(screen.isEditing());
    // Books 8 and 9 come in the order of their keys inside the folder, 2 before 1; book 1 outside
    // it is not selected.
    EXPECT_EQ(idsOf(screen.getSelectedBookItemsInEditing()), (std::vector<qint64>{8, 9}));
    EXPECT_TRUE(shelf.collection()->indexPathsForSelectedItems().empty())
        << "the folder row itself stays unselected";
}

TEST(ShelfDragAnswers, ALongPressInTheListDoesNothing) {
    shelveBook(1, 20);
    // Set before the screen is created, so that it loads as a list. The same press in the grid
    // would start edit mode.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(
        QString::fromUtf8(BookShelfDisplayMode::kNameSortMode));
    Shelf shelf;
    ASSERT_FALSE(shelf.screen->gridModeSelected());

    EXPECT_FALSE(shelf.screen->canMoveItemAtIndexPath(shelf.collection(), row(0)));
    shelf.screen->didEndDraggingItemAtIndexPath(shelf.collection(), nullptr, row(0));

    EXPECT_FALSE(shelf.screen->isEditing());
    EXPECT_EQ(shelf.screen->panSelectedItem(), nullptr);
}

} // namespace shelfdraganswerstest
