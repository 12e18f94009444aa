// Folders on the shelf: made by dropping a book on a book, filled, emptied and deleted, items
// sent back with the move screen or dragged out of the open folder view.

#include "tests/bookshelf/ShelfDragSupport.h"

#include "src/controller/bookshelf/MoveItemsToDirVC.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/data/BookshelfDirItem.h"

#include "platform/core/Clock.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace shelffolderstest {

using namespace shelfedit;
using namespace shelfdrag;
using datatest::number;
using datatest::text;

namespace {

// The cases store books and folders as database rows, open a Shelf screen over them, call the
// screen's own handlers and then compare three places: the shelfdir and bookshelf tables, the
// screen's lists and the cells of the collection view. shelfItems holds the top-level rows, while
// allItems also keeps the books inside folders, so a change of folder has to show in both. Rows
// are ordered by descending key. The shelving must come before the Shelf is built, and results are
// read after Shelf::settle() where a handler leaves work pending.
qint64 folderCount() {
    return number(QStringLiteral("SELECT COUNT(*) FROM shelfdir"));
}

// The shown cells of the shelf section.
int shelfCells(const Shelf& shelf) {
    // Section 0 belongs to the strip of recent books, so its items don't enter this count.
    return shelf.collection()->numberOfItems(1);
}

// Drags the row onto another and holds it there, as the layout reports a fold.
void dropOnto(Shelf& shelf, int from, int to) {
    LocalBooksVC& screen = *shelf.screen;
    platform::CollectionView* view = shelf.collection();
    // The calls follow the order of a real drag, from the announcement and the start to the fold
    // question, the fold and the end, so the screen goes through the same states as under a
    // finger.
    screen.willBeginDraggingItemAtIndexPath(view, nullptr, shelfRow(from));
    screen.didBeginDraggingItemAtIndexPath(view, nullptr, shelfRow(from));
    // A failed ASSERT leaves this helper but not the test that called it: the remaining drag calls
    // are skipped and the caller's own checks then fail as well.
    ASSERT_TRUE(screen.itemAtIndexPathCanFolderToIndexPath(view, shelfRow(from), shelfRow(to)));
    screen.itemAtIndexPathWillFolderToIndexPath(view, shelfRow(from), shelfRow(to));
    // The drag ends between the two fold callbacks. The screen must therefore not treat this end
    // as a plain reordering, because the fold is completed by the call after it.
    screen.didEndDraggingItemAtIndexPath(view, nullptr, shelfRow(from));
    screen.itemAtIndexPathDidFolderToIndexPath(view, shelfRow(from), shelfRow(to));
    Shelf::settle();
}

} // namespace

// Expects the folder to take the key that the dragged book would get by moving to the target's
// row. With keys 50, 40, 30: row 0 onto the last row gives 30 - 1 = 29, row 2 onto the first gives
// 50 + 1 = 51, and row 0 onto row 1 gives the mean of 40 and 30, which is 35.
TEST(ShelfFolders, ABookDroppedOnABookMakesAnUnnamedFolderInTheTargetsPlace) {
    struct Case {
        const char* name;
        int from;
        int to;
        double folderKey;
        // The books left outside the folder; with three books and two folded, one remains.
        std::vector<qint64> booksAround;
        // The folder's row after the dragged book has left its own. Dropping row 0 on row 2 puts
        // the folder at row 1, because just book 2 stays above it.
        std::size_t folderRow;
    };
    // Books 1, 2, 3 with keys 50, 40, 30.
    const Case cases[] = {
        {"onto a later book", 0, 2, 29, {2}, 1},
        {"onto an earlier book", 2, 0, 51, {2}, 0},
        {"onto the middle book", 0, 1, 35, {3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases of the loop share one database, so without this the folder and books of the
        // previous round would still be on the shelf and the folder count would be wrong.
        clearShelf();
        shelveBook(1, 50);
        shelveBook(2, 40);
        shelveBook(3, 30);
        Shelf shelf;
        startEditing(shelf);
        // Books 1, 2, 3 have falling keys and so lie in rows 0, 1, 2, which makes the id the row
        // plus one.
        const qint64 draggedID = c.from + 1;
        const qint64 targetID = c.to + 1;

        dropOnto(shelf, c.from, c.to);

        // Stops here unless there is exactly one folder, since the queries below read the id and
        // name without a WHERE clause.
        ASSERT_EQ(folderCount(), 1);
        const qint64 dirID = number(QStringLiteral("SELECT id FROM shelfdir"));
        EXPECT_EQ(text(QStringLiteral("SELECT dirname FROM shelfdir")), QStringLiteral("未命名"));
        EXPECT_EQ(storedFolderOf(draggedID), dirID);
        EXPECT_EQ(storedFolderOf(targetID), dirID);
        EXPECT_EQ(storedKey(BookshelfItem::TypeDirectory, dirID), c.folderKey);

        const auto& items = shelf.screen->shelfItems();
        ASSERT_EQ(items.size(), 2u);
        const auto& folder = items[c.folderRow];
        EXPECT_EQ(folder->itemType(), BookshelfItem::TypeDirectory);
        EXPECT_EQ(folder->sequence(), c.folderKey);
        ASSERT_NE(folder->dirObj(), nullptr);
        EXPECT_EQ(folder->dirObj()->bookItemsCount(), 2u);
        // Two rows remain, so 1 - folderRow is the other one: a folder in row 1 leaves the book in
        // row 0.
        EXPECT_EQ(items[1 - c.folderRow]->itemID(), c.booksAround.front());
        EXPECT_EQ(shelfCells(shelf), 2);
        EXPECT_EQ(shelf.book(draggedID)->dirID(), quint64(dirID));
        EXPECT_EQ(shelf.book(targetID)->dirID(), quint64(dirID));
        // Three books and the new folder make four entries, although the shelf shows two rows.
        EXPECT_EQ(shelf.screen->allItems().size(), 4u) << "allItems keeps the folder's books";
        EXPECT_FALSE(shelf.screen->isPanToFolder());
    }
}

TEST(ShelfFolders, ABookDroppedOnAFolderJoinsIt) {
    shelveDirectory(7, 60);
    // The third argument is the folder. Key 1 places book 9 among the folder's items, and the book
    // takes no row of its own on the shelf.
    shelveBook(9, 1, 7);
    shelveBook(1, 50);
    shelveBook(2, 40);
    Shelf shelf;
    startEditing(shelf);

    // The top-level rows are folder 7 (60), book 1 (50) and book 2 (40), so this drops book 2 on
    // the folder.
    dropOnto(shelf, 2, 0);

    EXPECT_EQ(folderCount(), 1);
    EXPECT_EQ(storedFolderOf(2), 7);
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{7, 1}));
    EXPECT_EQ(shelfCells(shelf), 2);
    const auto& folder = shelf.screen->shelfItems().front()->dirObj();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->bookItemsCount(), 2u);
    ASSERT_TRUE(folder->bookItems().has_value());
    // The list inside the folder must be refreshed too, with the joining book 2 ahead of book 9,
    // whose key is 1.
    EXPECT_EQ(idsOf(*folder->bookItems()), (std::vector<qint64>{2, 9}));
}

TEST(ShelfFolders, MovingTheLastItemOutDeletesTheFolderAndItsCell) {
    shelveBook(1, 50);
    shelveDirectory(7, 45);
    shelveBook(9, 42, 7);
    shelveBook(2, 40);
    Shelf shelf;
    startEditing(shelf);
    // Book 9 is inside the folder, so the three cells are book 1, folder 7 and book 2.
    ASSERT_EQ(shelfCells(shelf), 3);

    // Sent back with the move screen: the item returns where its key puts it.
    shelf.screen->moveItemsToShelf({shelf.book(9)});
    Shelf::settle();

    EXPECT_EQ(folderCount(), 0);
    // The shelf's rows are stored apart from shelfdir, so an empty shelfdir alone would not prove
    // that the bookshelf table was cleaned up too.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type = 3")), 0);
    EXPECT_EQ(storedFolderOf(9), 0);
    EXPECT_EQ(storedKey(BookshelfItem::TypeBook, 9), 42);
    // Book 9 keeps its key 42, which lies between 50 and 40, so it comes back between books 1 and
    // 2 and not at the front.
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{1, 9, 2}));
    EXPECT_EQ(LocalBooksVC::idxOfDirectoryWithID(7, shelf.screen->allItems()),
              LocalBooksVC::kNotFound);
    // One cell went and one came, so the count is three as before the move; the id list above is
    // what tells the two states apart.
    EXPECT_EQ(shelfCells(shelf), 3);
}

TEST(ShelfFolders, AnItemDraggedOutOfTheOpenFolderLandsAtTheFirstRow) {
    shelveBook(1, 50);
    shelveDirectory(7, 45);
    shelveBook(8, 43, 7);
    shelveBook(9, 42, 7);
    Shelf shelf;
    startEditing(shelf);
    // Read before the move so that it is a lower bound. The dragged item's new key is expected to
    // be at least the current time, which the keys 50 and 45 of the other rows are far below.
    const double now = platform::Clock::current().timeIntervalSince1970();

    // Dragging out takes two calls: this one names the item and opens the move, and
    // didMoveOutDirDetailView lands it. isMoveFromDirOpen() is true between the two.
    shelf.screen->willMoveOutDirDetailView(nullptr, shelf.book(9));
    EXPECT_TRUE(shelf.screen->isMoveFromDirOpen());
    Shelf::settle();
    // Stands for the picture of the item that follows the finger. It has to be in the window, from
    // where the screen brings it to the first cell.
    auto* picture = new platform::View(QRectF(10, 10, 60, 80));
    shelf.window->addSubview(picture);
    shelf.screen->didMoveOutDirDetailView(nullptr, picture);
    Shelf::settle();

    EXPECT_FALSE(shelf.screen->isMoveFromDirOpen());
    // Book 9 is now a top-level row ahead of book 1 (50) and folder 7 (45). Book 8 is still in the
    // folder, so it is missing here.
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{9, 1, 7}));
    EXPECT_GE(storedKey(BookshelfItem::TypeBook, 9), now);
    EXPECT_EQ(storedFolderOf(9), 0);
    EXPECT_EQ(shelf.screen->allItems().front()->itemID(), 9) << "allItems stays in key order";
    const auto& folder = shelf.screen->shelfItems()[2]->dirObj();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->bookItemsCount(), 1u) << "the folder keeps its other book";
    EXPECT_EQ(folderCount(), 1);
    platform::CollectionViewCell* first = shelf.collection()->cellForItem(shelfRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isHidden()) << "the landed picture hands over to the cell";
}

TEST(ShelfFolders, TheMoveScreensNewFolderTakesThePlaceOfTheFirstItem) {
    shelveBook(1, 50);
    shelveBook(2, 40);
    shelveBook(3, 30);
    Shelf shelf;
    startEditing(shelf);
    // This folder exists in memory and has no database row yet. Storing it is part of the move,
    // and the id it gets is written back into this same object.
    auto folder = std::make_shared<BookshelfDirItem>();
    folder->setDirName(QStringLiteral("ab"));

    shelf.screen->moveItemsToDirectory(folder, {shelf.book(2), shelf.book(3)});
    Shelf::settle();

    // A zero id means the folder was not stored, and every check below looks rows up by this id.
    ASSERT_NE(folder->dbID(), 0u);
    EXPECT_EQ(text(QStringLiteral("SELECT dirname FROM shelfdir")), QStringLiteral("ab"));
    // Book 2 (40) is the first moved item and book 1 (50) the row before it, so the folder's key
    // is (50 + 40) / 2 = 45.
    EXPECT_EQ(storedKey(BookshelfItem::TypeDirectory, qint64(folder->dbID())), 45)
        << "between the first item and the one before it";
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{1, qint64(folder->dbID())}));
    EXPECT_EQ(storedFolderOf(2), qint64(folder->dbID()));
    EXPECT_EQ(storedFolderOf(3), qint64(folder->dbID()));
    EXPECT_EQ(shelfCells(shelf), 2);
}

TEST(ShelfFolders, ItemsFromAnotherFolderEmptyItAndChoosingTheSameFolderChangesNothing) {
    shelveDirectory(7, 60);
    shelveBook(8, 2, 7);
    shelveDirectory(6, 55);
    shelveBook(5, 3, 6);
    shelveBook(1, 50);
    Shelf shelf;
    startEditing(shelf);
    // Row 1 is folder 6, as its key 55 lies below folder 7's 60. The variable shares the shelf's
    // own folder object, so the counts read from it later show whether the screen updated that
    // object.
    const auto into = shelf.screen->shelfItems()[1]->dirObj();
    ASSERT_NE(into, nullptr);
    ASSERT_EQ(into->dbID(), 6u);
    // These entries come from a fresh database query and are not the objects in the shelf's lists.
    // The screen must find its own entry for book 8 by id and update that one.
    const auto inFolder7 = datatest::manager().bookshelfItemsUnderDir(7, -1, kPin);

    shelf.screen->moveItemsToDirectory(into, inFolder7);
    Shelf::settle();

    EXPECT_EQ(storedFolderOf(8), 6);
    EXPECT_EQ(folderCount(), 1) << "folder 7 was left empty";
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{6, 1}));
    // Book 5 was there already and book 8 has joined it.
    EXPECT_EQ(into->bookItemsCount(), 2u);
    EXPECT_EQ(shelf.book(8)->dirID(), 6u) << "allItems' own entry follows";
    EXPECT_EQ(shelfCells(shelf), 2);

    const auto again = datatest::manager().bookshelfItemsUnderDir(6, -1, kPin);
    // The items are in this folder already. Treating them as new arrivals would count them twice,
    // and treating them as leaving would empty the folder and delete it, so the lists and the
    // count of two must stay as they are.
    shelf.screen->moveItemsToDirectory(into, again);
    Shelf::settle();
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{6, 1}));
    EXPECT_EQ(storedFolderOf(8), 6);
    EXPECT_EQ(storedFolderOf(5), 6);
    EXPECT_EQ(into->bookItemsCount(), 2u);
}

TEST(ShelfFolders, SelectionsInsideAFolderCountOnlyInEditMode) {
    shelveDirectory(7, 60);
    shelveBook(8, 2, 7);
    shelveBook(9, 1, 7);
    Shelf shelf;
    const auto folderItem = shelf.screen->shelfItems().front();
    shelf.screen->didSelectDirItem(folderItem, shelfRow(0));
    Shelf::settle();
    ShelfDirectoryVC* folder = shelf.screen->currentDirVC();
    ASSERT_NE(folder, nullptr);
    const auto inside = *folder->dirItem()->bookItems();

    // The same call is made again below in edit mode. Here the choice must be dropped, or it would
    // turn up as selected once editing starts.
    shelf.screen->didSelectItemsInDir(folder, {inside.front()});
    EXPECT_TRUE(shelf.screen->dirSelectedItems().empty()) << "not editing";

    shelf.screen->setIsEditing(true);
    Shelf::settle();
    EXPECT_TRUE(folder->isEditing()) << "the open folder follows edit mode";
    shelf.screen->didSelectItemsInDir(folder, {inside.front()});
    // Selections inside folders are kept by folder id, apart from those on the shelf itself.
    ASSERT_EQ(shelf.screen->dirSelectedItems().count(7), 1u);
    // Book 8 is the first inside, as its key 2 is higher than book 9's 1. The combined selection
    // must include it although no shelf cell is selected.
    EXPECT_EQ(idsOf(shelf.screen->getSelectedBookItemsInEditing()), (std::vector<qint64>{8}));
    // A selection made inside a folder is enough to enable the batch buttons.
    EXPECT_TRUE(shelf.batchDeleteButton()->isEnabled());

    shelf.screen->setIsEditing(false);
    EXPECT_FALSE(folder->isEditing());
}

TEST(ShelfFolders, ATapOnAFolderOpensItsViewWithAllItsItemsAndTheShelfMakesRoom) {
    shelveDirectory(7, 60);
    for (int i = 0; i < 6; ++i) {
        // Ids rise while keys fall, from book 10 with key 10 to book 15 with key 5, so the
        // descending key order reads 10 to 15.
        shelveBook(10 + i, 10 - i, 7);
    }
    shelveBook(1, 50);
    Shelf shelf;

    // Selecting the cell and telling the screen are separate calls here, so the handler runs with
    // the cell already selected, as after a tap.
    shelf.collection()->selectItem(shelfRow(0), false, 0);
    shelf.screen->didSelectItem(shelf.collection(), shelfRow(0));
    Shelf::settle(200);

    ShelfDirectoryVC* folder = shelf.screen->currentDirVC();
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->dirItem()->bookItems().has_value());
    EXPECT_EQ(idsOf(*folder->dirItem()->bookItems()),
              (std::vector<qint64>{10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(folder->isEditing());
    EXPECT_EQ(folder->delegate(), shelf.screen.data());
    EXPECT_EQ(folder->view()->superview(), shelf.tabs->view()) << "over the whole tab screen";

    shelf.screen->willShowDirDetailView(folder);
    Shelf::settle();
    // The shelf moves up by 56 while the folder view is shown; the identity check further down
    // makes sure the shift is undone.
    EXPECT_EQ(shelf.collection()->transform().dy(), -56);

    // Leaving the shelf closes the folder view.
    const QPointer<ShelfDirectoryVC> closed = folder;
    shelf.screen->navigationController()->pushViewController(new platform::ViewController(), false);
    Shelf::settle();
    // Qt doesn't run deleteLater() deletions in an ordinary processEvents() at this level, so they
    // are delivered by hand. Without this the QPointer could still be set although the view was
    // let go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shelf.screen->currentDirVC(), nullptr);
    EXPECT_TRUE(shelf.collection()->transform().isIdentity());
    EXPECT_TRUE(closed.isNull()) << "the shelf lets the closed folder view go";
}

TEST(ShelfFolders, InEditModeAFolderOpensWithItsSelectionsAndStaysUnselected) {
    shelveDirectory(7, 60);
    shelveBook(8, 2, 7);
    shelveBook(9, 1, 7);
    Shelf shelf;
    startEditing(shelf);
    // Selecting everything covers the books inside folder 7 as well, which is why the folder view
    // opens with 8 and 9 chosen.
    shelf.screen->onSelectAllPressed();

    shelf.collection()->selectItem(shelfRow(0), false, 0);
    shelf.screen->didSelectItem(shelf.collection(), shelfRow(0));
    Shelf::settle(200);

    ShelfDirectoryVC* folder = shelf.screen->currentDirVC();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isEditing());
    EXPECT_EQ(idsOf(folder->selectedItems()), (std::vector<qint64>{8, 9}));
    // The tap selected the folder's cell at first. The screen has to clear that again, since a
    // folder is opened by a tap and is not itself a selected item.
    EXPECT_TRUE(shelf.collection()->indexPathsForSelectedItems().empty());

    // Opening another folder view first closes this one.
    const QPointer<ShelfDirectoryVC> first = folder;
    shelf.screen->didSelectDirItem(shelf.screen->shelfItems().front(), shelfRow(0));
    Shelf::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The new view is compared with null and not with the old pointer, because a new object may be
    // given the address of the deleted one.
    EXPECT_NE(shelf.screen->currentDirVC(), nullptr);
}

TEST(ShelfFolders, TheMoveButtonPresentsTheMoveScreenWithTheSelectionAndTheFolders) {
    shelveDirectory(7, 60);
    shelveBook(8, 2, 7);
    shelveBook(1, 50);
    shelveBook(2, 40);
    Shelf shelf;
    startEditing(shelf);
    platform::Button* move = shelf.batchMoveButton();
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->isEnabled());
    shelf.select({2});
    EXPECT_TRUE(move->isEnabled());

    move->sendActionsForControlEvents(platform::Control::TouchUpInside);
    Shelf::settle();

    // The tab controller presents the move screen inside a navigation controller, so it takes two
    // casts to reach it. Each yields null when the type differs, and the ASSERT after it catches
    // that.
    auto* navigation =
        qobject_cast<platform::NavigationController*>(shelf.tabs->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* screen = qobject_cast<MoveItemsToDirVC*>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(idsOf(screen->toMoveBooks()), (std::vector<qint64>{2}));
    // Only the folder is offered as a target, not the books beside it on the shelf.
    ASSERT_EQ(screen->dirItems().size(), 1u);
    EXPECT_EQ(screen->dirItems().front()->dbID(), 7u);
    // The shelf must be the delegate, as it is the one that carries out the move chosen on that
    // screen.
    EXPECT_EQ(screen->actionDelegate(), shelf.screen.data());
}

} // namespace shelffolderstest
