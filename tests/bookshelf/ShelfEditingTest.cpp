// Edit mode, the batch bar, deleting shelf items and the recently-read list of the shelf.

#include "tests/bookshelf/ShelfEditSupport.h"

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/RXDBManager.h"

#include "platform/components/ImageCache.h"
#include "platform/components/ProgressHud.h"

#include <gtest/gtest.h>

namespace shelfeditingtest {

using namespace shelfedit;
using datatest::exec;
using datatest::number;

namespace {

// Has to match the posted name to the letter, odd wording included: a recorder listening for any
// other text would just count 0.
constexpr char kDeleted[] = "REVevav has delete from book shelf notification";

// Keeps the order of the ids given. An id that is not on the shelf puts a null in the list,
// because Shelf::book returns null for it.
LocalBooksVC::Items itemsOf(const Shelf& shelf, std::initializer_list<qint64> bookIDs) {
    LocalBooksVC::Items items;
    for (const qint64 id : bookIDs) {
        items.push_back(shelf.book(id));
    }
    return items;
}

// Reads through every item, so the list must not contain a null.
std::vector<qint64> idsOf(const LocalBooksVC::Items& items) {
    std::vector<qint64> ids;
    for (const auto& item : items) {
        ids.push_back(item->itemID());
    }
    return ids;
}

// Confirms a delete and lets the deferred part run.
void deleteNow(Shelf& shelf, const LocalBooksVC::Items& items) {
    // Enters after the confirmation dialog, so tests of the deletion itself need neither edit mode
    // nor a selection.
    shelf.screen->confirmedToDeleteBookItems(items);
    Shelf::settle(300);
}

} // namespace

TEST(ShelfEditing, NothingSelectedDisablesDeleteAndAsksNothing) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    Shelf shelf;
    shelf.screen->setIsEditing(true);
    Shelf::settle();

    platform::Button* del = shelf.batchDeleteButton();
    ASSERT_NE(del, nullptr) << "a phone shows the batch bar";
    EXPECT_FALSE(del->isHidden());
    EXPECT_FALSE(del->isEnabled());
    // Calls the handler directly rather than through the disabled button, so that the handler's
    // own check for an empty selection is what keeps the dialog away.
    shelf.screen->onTapDeleteBooksInEdit();
    Shelf::settle();
    EXPECT_EQ(shelf.shownDialog(), nullptr);

    // One of two books is enough to enable the button but does not count as all selected.
    shelf.select({0});
    EXPECT_TRUE(del->isEnabled());
    EXPECT_FALSE(shelf.screen->isAllSelected());

    shelf.screen->setIsEditing(false);
    Shelf::settle();
    // Looks the button up again instead of asking the old pointer, which may no longer be valid
    // once the bar is gone.
    EXPECT_EQ(shelf.batchDeleteButton(), nullptr) << "the bar goes with edit mode";
}

TEST(ShelfEditing, AnEmptyShelfCountsAsAllSelected) {
    Shelf shelf;
    shelf.screen->setIsEditing(true);
    Shelf::settle();
    // The test for all selected compares two counts, and 0 equals 0. The select-all button
    // therefore offers to deselect, even though nothing is there.
    EXPECT_TRUE(shelf.screen->isAllSelected()) << "0 selected of 0";
    EXPECT_EQ(shelf.selectAllTitle(), QStringLiteral("全不选"));
}

TEST(ShelfEditing, SelectingEveryBookReadsAllSelected) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    Shelf shelf;
    shelf.screen->setIsEditing(true);
    Shelf::settle();
    // The title ends in a full-width space, which is part of the text compared.
    EXPECT_EQ(shelf.selectAllTitle(), QStringLiteral("全选　"));
    shelf.select({0, 1});
    EXPECT_TRUE(shelf.screen->isAllSelected());
    EXPECT_EQ(shelf.selectAllTitle(), QStringLiteral("全不选"));
    // The rows were selected as 0 and 1, which hold books 1 and 2.
    EXPECT_EQ(idsOf(shelf.screen->getSelectedBookItemsInEditing()), (std::vector<qint64>{1, 2}));
}

TEST(ShelfEditing, TheDeletePromptCarriesTheCountAndCancelKeepsEverything) {
    shelveBook(1, 30);
    shelveBook(2, 20);
    shelveBook(3, 10);
    Shelf shelf;
    shelf.screen->setIsEditing(true);
    Shelf::settle();
    // Two rows are selected, so the prompt below must name 2 books out of the 3 on the shelf.
    shelf.select({2, 0});
    shelf.screen->onTapDeleteBooksInEdit();
    Shelf::settle();

    QVOptionalToastView* dialog = shelf.shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("确认删除？"));
    EXPECT_EQ(dialog->subTitle(),
              QStringLiteral("从书架上删除这2本书吗？外部导入的书和试读本删除后不可恢复。"));
    EXPECT_EQ(dialog->cancelButton()->currentTitle(), QStringLiteral("取消"));
    EXPECT_EQ(dialog->doneButton()->currentTitle(), QStringLiteral("删除"));
    dialog->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    Shelf::settle();
    EXPECT_EQ(shelf.screen->allItems().size(), 3u);
}

TEST(ShelfEditing, ConfirmingDeletesTheSelectedBooksInSelectionOrder) {
    shelveBook(1, 30);
    shelveBook(2, 20);
    shelveBook(3, 10);
    Shelf shelf;
    PostRecorder deleted(kDeleted);
    shelf.screen->setIsEditing(true);
    Shelf::settle();
    // Row 2 is book 3 and row 0 is book 1. Selecting them against the shelf order is what makes
    // the {3, 1} in the notification show selection order rather than shelf order.
    shelf.select({2, 0});
    shelf.screen->onTapDeleteBooksInEdit();
    Shelf::settle();
    ASSERT_NE(shelf.shownDialog(), nullptr);
    shelf.shownDialog()->doneButton()->sendActionsForControlEvents(
        platform::Control::TouchUpInside);
    Shelf::settle(300);

    EXPECT_EQ(idsOf(shelf.screen->allItems()), (std::vector<qint64>{2}));
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{2}));
    EXPECT_EQ(shelf.collection()->numberOfItems(1), 1) << "book 2 in edit mode, no tile";
    ASSERT_EQ(deleted.count, 1);
    // The notification carries the deleted items themselves. The recorder keeps its last
    // notification, so they can still be read after they have left the shelf.
    const auto items = deleted.last.object.shared<LocalBooksVC::Items>();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(idsOf(*items), (std::vector<qint64>{3, 1}));
    // Book 2 now sits in row 0, which was selected before. A selection left over from the old rows
    // would mark a book the user never chose.
    EXPECT_TRUE(shelf.collection()->indexPathsForSelectedItems().empty());
}

TEST(ShelfEditing, DeletingAStoreBookRemovesItsRowsOfEveryAccountButTheUsersNotes) {
    const QString cover = QStringLiteral("http://covers.test/7.jpg");
    addBook(7, kPin, BookModel::FormatEPUB, cover);
    addEntry(BookshelfItem::TypeBook, 7, 20);
    shelveBook(8, 10);
    // The same book belongs to a second account with its own ebook row and shelf entry. The screen
    // shows the shelf of pin "" only, but the delete has to reach these rows as well.
    addBook(7, kOtherPin);
    addEntry(BookshelfItem::TypeBook, 7, 5, 0, QVariant(), kOtherPin);
    // Each account gets one progress row and one note for book 7, so the counts below show
    // separately whose rows went.
    for (const QString& pin : {kPin, kOtherPin}) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, "
                                        "total_percent) VALUES (7, ?, 0.5)"),
                         {pin}));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebooknote (book_id, author_pin, content) "
                                        "VALUES (7, ?, 'n')"),
                         {pin}));
    }
    // Stands for the downloaded book on disk. The folder holds a file, so removing it has to work
    // for a folder that is not empty.
    const QString folder = platform::Paths::applicationSupportRoot() + QStringLiteral("/Books/7");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/7.QEB"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("book");
    file.close();

    Shelf shelf;
    platform::ImageCache& covers = BookShelfCoverImgView::bookcoverCache();
    covers.storeImage(platform::Image(QImage(4, 4, QImage::Format_RGB32)), cover);
    // Confirms that the cover really reached the disk cache; without this, its absence after the
    // delete would prove nothing.
    ASSERT_TRUE(covers.diskImageExists(cover));
    PostRecorder deleted(kDeleted);
    deleteNow(shelf, itemsOf(shelf, {7}));

    EXPECT_EQ(idsOf(shelf.screen->allItems()), (std::vector<qint64>{8}));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebook WHERE book_id=7")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE book_id=7")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=0 AND "
                                    "item_id=7")),
              0);
    // The one exception: the current user's note survives the delete, while the other account's
    // note for the same book goes with the rest.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE book_id=7 AND "
                                    "author_pin=''")),
              1)
        << "the user's own notes stay";
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE book_id=7 AND "
                                    "author_pin='bob'")),
              0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(covers.diskImageExists(cover));
    // Memory and disk are checked separately, since a cover dropped from one could still be served
    // from the other.
    EXPECT_TRUE(covers.imageFromMemoryCache(cover).isNull());
    // Book 8 was not in the list and must be untouched. Outside edit mode the add-book tile also
    // counts as an item, which gives 2 below.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebook WHERE book_id=8")), 1);
    EXPECT_EQ(shelf.collection()->numberOfItems(1), 2) << "book 8 and the add-book tile";
    ASSERT_EQ(deleted.count, 1);
    // No progress indicator may be left on the screen once the deferred part has run.
    EXPECT_FALSE(platform::ProgressHud::isVisible());
}

TEST(ShelfEditing, TheLastItemOfAFolderTakesTheFolderWithIt) {
    shelveDirectory(1, 30);
    shelveBook(11, 20, 1);
    shelveBook(12, 10, 1);
    shelveBook(13, 5);
    Shelf shelf;
    ASSERT_EQ(shelf.collection()->numberOfItems(1), 3) << "the folder, book 13 and the tile";

    deleteNow(shelf, itemsOf(shelf, {11}));
    // The folder is looked up again after the delete, since its index may have changed, and its
    // item count must already have dropped from 2 to 1.
    const qint64 dirIndex = LocalBooksVC::idxOfDirectoryWithID(1, shelf.screen->shelfItems());
    ASSERT_NE(dirIndex, LocalBooksVC::kNotFound) << "one book is left in it";
    EXPECT_EQ(shelf.screen->shelfItems()[size_t(dirIndex)]->dirObj()->bookItemsCount(), 1u);

    deleteNow(shelf, itemsOf(shelf, {12}));
    // The folder must leave both lists on the screen and both tables, its shelfdir row as well as
    // its shelf entry; one left behind could bring it back at the next load.
    EXPECT_EQ(LocalBooksVC::idxOfDirectoryWithID(1, shelf.screen->shelfItems()),
              LocalBooksVC::kNotFound);
    EXPECT_EQ(LocalBooksVC::idxOfDirectoryWithID(1, shelf.screen->allItems()),
              LocalBooksVC::kNotFound);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM shelfdir WHERE id=1")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=3")), 0);
    EXPECT_EQ(idsOf(shelf.screen->shelfItems()), (std::vector<qint64>{13}));
    EXPECT_EQ(shelf.collection()->numberOfItems(1), 2) << "book 13 and the tile";
}

TEST(ShelfEditing, AFolderEmptiedOfEntriesItsCoverDidNotListGoesToo) {
    shelveDirectory(1, 100);
    // Seven books with keys from 90 - 21 = 69 down to 63, all inside folder 1 and none on the top
    // level.
    for (qint64 id = 21; id <= 27; ++id) {
        shelveBook(id, double(90 - id), 1);
    }
    Shelf shelf;
    // Everything in the folder, as the database lists it (books not loaded).
    const LocalBooksVC::Items inside =
        RXDBManager::sharedInstance().bookshelfItemsUnderDir(1, -1, kPin);
    ASSERT_EQ(inside.size(), 7u);
    // These items come from the database manager and not from allItems, and their books are not
    // loaded, so the delete has to work from what the entries alone hold.
    deleteNow(shelf, inside);

    EXPECT_TRUE(shelf.screen->allItems().empty());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM shelfdir")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebook")), 0);
}

TEST(ShelfEditing, TheRecentListHoldsFiveAndAReopenedEntrySwapsWithTheFirst) {
    for (qint64 id = 1; id <= 6; ++id) {
        shelveBook(id, double(10 - id));
    }
    Shelf shelf;
    ASSERT_TRUE(shelf.screen->recentBooks().empty());
    // After five additions the list reads 5, 4, 3, 2, 1. The sixth goes to the front and pushes
    // book 1 off the end.
    for (qint64 id = 1; id <= 6; ++id) {
        shelf.screen->addRecentItem(shelf.book(id));
    }
    EXPECT_EQ(idsOf(shelf.screen->recentBooks()), (std::vector<qint64>{6, 5, 4, 3, 2}))
        << "the sixth drops the oldest";

    // Book 3 is at index 3 of 6, 5, 4, 3, 2 and changes places with book 6 at the front. Moving it
    // to the front instead would give 3, 6, 5, 4, 2.
    shelf.screen->addRecentItem(shelf.book(3));
    EXPECT_EQ(idsOf(shelf.screen->recentBooks()), (std::vector<qint64>{3, 5, 4, 6, 2}))
        << "a swap with the first, not a move";

    // Deleting from the shelf must also take the book out of the recent list, and the others close
    // up in their order.
    deleteNow(shelf, itemsOf(shelf, {4}));
    EXPECT_EQ(idsOf(shelf.screen->recentBooks()), (std::vector<qint64>{3, 5, 6, 2}));
}

TEST(ShelfEditing, AddingARecentEntryKeepsItsNoteCountWhenAnotherBookIsOpen) {
    shelveBook(1, 10);
    Shelf shelf;
    const LocalBooksVC::Item item = shelf.book(1);
    ASSERT_NE(item, nullptr);
    // The test stores no notes for this book, so a fresh count would turn the 3 into 0. No book is
    // open for reading, so the entry's count must be left alone.
    item->book()->setNoteCount(3);
    ASSERT_EQ(shelf.screen->currentReadingEbook(), nullptr);
    shelf.screen->addRecentItem(item);
    EXPECT_EQ(item->book()->noteCount(), 3);
}

TEST(ShelfEditing, ASwipeDeleteAsksForTheOneRowAndARowGoneReloads) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    Shelf shelf;
    // Storing the mode does not change a screen that is already loaded, so the handler of the mode
    // button is called as well.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(
        QString::fromUtf8(BookShelfDisplayMode::kNameSortMode));
    shelf.screen->onNameSortModePressed();
    Shelf::settle();
    // The cast gives null for a missing cell as well as for one of another type, such as a grid
    // cell, so the check after it also confirms the list layout.
    auto* cell = dynamic_cast<QPZSwipableCollectionViewCell*>(
        shelf.collection()->cellForItem(platform::IndexPath::forItem(1, 1)));
    ASSERT_NE(cell, nullptr);
    // Reports the tap on the view behind the swiped row directly, without playing the gesture.
    shelf.screen->qpzSwipableCollectionViewCell(cell, cell->qpz_basementView());
    Shelf::settle();
    QVOptionalToastView* dialog = shelf.shownDialog();
    ASSERT_NE(dialog, nullptr);
    // A single row has its own text, without the count and the warning about imported books that
    // the batch prompt carries.
    EXPECT_EQ(dialog->subTitle(), QStringLiteral("从书架上删除这本书吗？"));
    dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    Shelf::settle(300);
    EXPECT_EQ(shelf.screen->allItems().size(), 1u);
    // The list has no add-book tile, so the remaining book is the only item.
    EXPECT_EQ(shelf.collection()->numberOfItems(1), 1);
    EXPECT_FALSE(shelf.collection()->allowsMultipleSelection());
}

TEST(ShelfEditing, AReopenedBookTakesItsStoredAccessTimeIntoTheTimeSortedList) {
    shelveBook(1, 20);
    shelveBook(2, 10);
    // Both times are stored before the shelf loads; 100 is later than 50, so book 1 comes first.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE bookshelf SET access_time=100 WHERE item_id=1")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE bookshelf SET access_time=50 WHERE item_id=2")));
    Shelf shelf;
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(
        QString::fromUtf8(BookShelfDisplayMode::kTimeSortMode));
    shelf.screen->onTimeSortModePressed();
    Shelf::settle();
    ASSERT_EQ(idsOf(shelf.screen->allItemsInList()), (std::vector<qint64>{1, 2}));

    // The reading screen stamped book 2 when it closed.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE bookshelf SET access_time=200 WHERE item_id=2")));
    // The loaded item still has 50 from when the shelf was set up. Book 2 can only pass book 1's
    // 100 if adding it to the recent list reads the stored 200 and sorts the list again.
    shelf.screen->addRecentItem(shelf.book(2));
    EXPECT_EQ(idsOf(shelf.screen->allItemsInList()), (std::vector<qint64>{2, 1}));
}

} // namespace shelfeditingtest
