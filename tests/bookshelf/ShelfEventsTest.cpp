// How the shelf takes events from elsewhere: a book deleted by another screen, a changed book
// source, newer book files, documents added and deleted on the Wi-Fi upload page, and its own
// add-book tile and empty-shelf store button.

#include "tests/bookshelf/ShelfEditSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/BookShelfEmptyStateSectionView.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/FlowLayout.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace shelfeventstest {

using namespace shelfedit;
using datatest::number;

namespace {

// The book is a new object with just its id set, so the shelf has to find its own item by id and
// not by comparing objects.
platform::Notification deleteRequest(qint64 bookID) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    return {QString::fromUtf8(LocalBooksVC::kDeleteWithBookModelNotification), book, {}};
}

// The ids travel in the user info as one comma-separated string, such as "1,3,77". The
// notification's object stays empty.
platform::Notification filesUpdated(const QString& ids) {
    return {QString::fromUtf8(BookshelfSyncManager::kBookFilesHasUpdatesNotification),
            {},
            {{QString::fromUtf8(BookshelfSyncManager::kBookIDsKey), ids}}};
}

void post(const platform::Notification& notification) {
    platform::NotificationCenter::defaultCenter().post(notification);
}

// Reads the table directly, so a test can tell a deletion that reached the database from one that
// merely changed the lists on screen.
qint64 shelfRows(qint64 type, qint64 id) {
    return number(
        QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=? AND item_id=? AND "
                       "user_pin=''"),
        {type, id});
}

// A book's index in shelfItems() is also its item number in section 1. Returns null when the shelf
// does not hold the book or no cell is on screen for it. Redrawing may replace cells, so fetch the
// cell again after a change.
BookAtShelfGridCell* gridCell(const Shelf& shelf, qint64 bookID) {
    const qint64 row = LocalBooksVC::idxOfEbookWithID(bookID, shelf.screen->shelfItems());
    if (row == LocalBooksVC::kNotFound) {
        return nullptr;
    }
    return qobject_cast<BookAtShelfGridCell*>(
        shelf.collection()->cellForItem(platform::IndexPath::forItem(int(row), 1)));
}

// The shelf tab's first screen: it opens the library menu when asked.
class LibraryMenuRoot : public platform::ViewController {
    Q_OBJECT

public:
    int menuOpenings = 0;
    // Q_INVOKABLE enters the method in the meta-object, so the shelf can call it by name without
    // knowing this class. That needs Q_OBJECT above and the moc include at the end of the file.
    Q_INVOKABLE void OnTabLeftBar(QObject* sender = nullptr) {
        Q_UNUSED(sender);
        ++menuOpenings;
    }
};

} // namespace

TEST(ShelfEvents, TheDeleteRequestDeletesAHeldBookWithoutAPrompt) {
    shelveBook(1, 30);
    shelveBook(2, 20);
    Shelf shelf;
    PostRecorder deleted(LocalBooksVC::kDidDeleteFromBookShelfNotification);

    // Nothing on the shelf has id 77, so neither the list nor the count of deletion messages may
    // move.
    post(deleteRequest(77));
    Shelf::settle();
    EXPECT_EQ(shelf.screen->allItems().size(), 2u) << "a book the shelf does not hold";
    EXPECT_EQ(deleted.count, 0);

    post(deleteRequest(1));
    // Looked for right after the post and again after settling, as a prompt could appear at either
    // moment.
    EXPECT_EQ(shelf.shownDialog(), nullptr);
    Shelf::settle();
    EXPECT_EQ(shelf.shownDialog(), nullptr);
    EXPECT_EQ(shelf.book(1), nullptr);
    ASSERT_NE(shelf.book(2), nullptr);
    EXPECT_EQ(shelfRows(BookshelfItem::TypeBook, 1), 0);
    EXPECT_EQ(shelfRows(BookshelfItem::TypeBook, 2), 1);
    EXPECT_EQ(deleted.count, 1);
}

TEST(ShelfEvents, ASourceUpdateReachesTheShelfAndTheStripOnTheNextTurn) {
    addBook(1, kPin, BookModel::FormatEPUB, QString(), BookModel::SourceTrial);
    // The last argument gives the book a reading time, which puts it in the recent strip. Book 2
    // has none, so the strip holds one entry.
    addEntry(BookshelfItem::TypeBook, 1, 30, 0, QDateTime::currentDateTime());
    shelveBook(2, 20);
    Shelf shelf;
    // Holding the item lets the test see its book change in place, before and after the turn of
    // the event loop.
    const LocalBooksVC::Item trial = shelf.book(1);
    ASSERT_NE(trial, nullptr);
    ASSERT_EQ(shelf.screen->recentBooks().size(), 1u);
    BookAtShelfGridCell* cell = gridCell(shelf, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->coverRibbonImgView()->isHidden()) << "a trial shows its ribbon";

    RXDBManager::sharedInstance().updateBookSource(BookModel::SourceBought, 1, kPin);
    EXPECT_EQ(trial->book()->bookSource(), BookModel::SourceTrial) << "not before the next turn";
    Shelf::settle(0);
    EXPECT_EQ(trial->book()->bookSource(), BookModel::SourceBought);
    ASSERT_NE(shelf.screen->recentBooks().front()->book(), nullptr);
    EXPECT_EQ(shelf.screen->recentBooks().front()->book()->bookSource(), BookModel::SourceBought);
    // Fetched again, since drawing the shelf anew may hand the book a different cell.
    cell = gridCell(shelf, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->coverRibbonImgView()->isHidden()) << "the cell was drawn again";

    // Events without a book id, or about books the shelf does not hold, change nothing.
    post({QString::fromLatin1(RXDBManager::kUpdateBookSourceSuccessNotification),
          platform::NotificationObject::fromValue(
              QVariantMap{{QStringLiteral("bookSource"), BookModel::SourceTrial}}),
          {}});
    RXDBManager::sharedInstance().updateBookSource(BookModel::SourceTrial, 99, kPin);
    Shelf::settle(0);
    EXPECT_EQ(trial->book()->bookSource(), BookModel::SourceBought);
    EXPECT_EQ(shelf.book(2)->book()->bookSource(), BookModel::SourceBought);
}

TEST(ShelfEvents, NewerFilesAreReadAgainAndMarkedOnTheirCells) {
    shelveBook(1, 30);
    shelveBook(2, 20);
    shelveBook(3, 10);
    Shelf shelf;
    // A book read again becomes a new object, so comparing this pointer shows whether a read took
    // place.
    const LocalBooksVC::Book before = shelf.book(1)->book();
    // Marks the rows in the database only. The shelf's own book objects stay as they were until a
    // message names their ids.
    RXDBManager::sharedInstance().setBookFilesNeedUpdate({1, 3});

    post(filesUpdated(QStringLiteral("")));
    Shelf::settle();
    EXPECT_EQ(shelf.book(1)->book(), before) << "no ids: nothing is read";

    post(filesUpdated(QStringLiteral("1,3,77")));
    // The books are read in the background, so the test waits for both flags. Id 77 is not on the
    // shelf and must not hold up the others.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return shelf.book(1)->book()->needUpdate() && shelf.book(3)->book()->needUpdate();
    }));
    EXPECT_NE(shelf.book(1)->book(), before);
    EXPECT_FALSE(shelf.book(2)->book()->needUpdate());
    for (const qint64 id : {1, 3}) {
        BookAtShelfGridCell* cell = gridCell(shelf, id);
        ASSERT_NE(cell, nullptr);
        // fileState() is a set of flags, so the one bit is tested and others may be set beside it.
        EXPECT_TRUE(cell->bookStateView()->fileState() & ShelfFileStateUpdateAvailable) << id;
    }
    EXPECT_FALSE(gridCell(shelf, 2)->bookStateView()->fileState() & ShelfFileStateUpdateAvailable);

    // Ids of books elsewhere only draw the shelf again.
    const LocalBooksVC::Book second = shelf.book(2)->book();
    post(filesUpdated(QStringLiteral("77,78")));
    Shelf::settle();
    EXPECT_EQ(shelf.book(2)->book(), second);
    EXPECT_EQ(shelf.screen->allItems().size(), 3u);
}

TEST(ShelfEvents, WifiDocumentsAreBoundAndShelvedAndLeaveWhenDeleted) {
    shelveBook(1, 30);
    Shelf shelf;
    // The upload page stores the file and its row, then tells the shelf.
    QDir().mkpath(platform::Paths::documents());
    const QString path = platform::Paths::documents() + QStringLiteral("/uploaded.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text sent over Wi-Fi");
    file.close();
    // Stores the document without binding it to the user, which is why the lookup by pin below
    // still finds nothing.
    const qint64 documentID =
        RXDBManager::sharedInstance().addDocumentToShelf(QUrl::fromLocalFile(path));
    ASSERT_GT(documentID, 0);
    ASSERT_EQ(RXDBManager::sharedInstance().docEbookAtShelfWithDocID(documentID, kPin), nullptr)
        << "not bound to the user yet";

    // Binds the document to the user and shelves it before returning: the checks follow without
    // any settling.
    shelf.screen->didAddDocument(documentID);
    const LocalBooksVC::Item added = shelf.document(documentID);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->book(), nullptr);
    ASSERT_NE(added->book()->doc(), nullptr);
    EXPECT_NE(RXDBManager::sharedInstance().docEbookAtShelfWithDocID(documentID, kPin), nullptr);
    EXPECT_EQ(shelfRows(BookshelfItem::TypeDocument, documentID), 1);
    EXPECT_EQ(shelf.screen->allItems().size(), 2u);

    // A document that was never stored is not shelved.
    shelf.screen->didAddDocument(documentID + 100);
    EXPECT_EQ(shelf.screen->allItems().size(), 2u);

    // Deleting on the upload page: an unknown document changes nothing, the shelved one goes.
    shelf.screen->willDeleteDocument(Document(documentID + 100));
    // The test's own hold on the item keeps this document alive while the shelf drops its entry
    // during the call.
    shelf.screen->willDeleteDocument(*added->book()->doc());
    // Deleting from the upload page happens out of the reader's sight, so no progress message may
    // cover the shelf.
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    Shelf::settle();
    EXPECT_EQ(shelf.document(documentID), nullptr);
    EXPECT_NE(shelf.book(1), nullptr);
    EXPECT_EQ(shelfRows(BookshelfItem::TypeDocument, documentID), 0);
}

TEST(ShelfEvents, TheAddBookTileOpensTheTabRootsLibraryMenu) {
    shelveBook(1, 30);
    Shelf shelf;
    auto* root = new LibraryMenuRoot();
    platform::NavigationController tab(root);
    ASSERT_TRUE(shelf.screen->gridModeSelected());

    // Without the tab's navigation the tile does nothing.
    const auto tile = platform::IndexPath::forItem(1, 1);
    shelf.screen->didSelectItem(shelf.collection(), tile);
    Shelf::settle();
    EXPECT_EQ(root->menuOpenings, 0);

    // The same selection now has a navigation controller to go through, and its first screen
    // receives the call.
    shelf.screen->setTopTabBarNaviVC(&tab);
    shelf.screen->didSelectItem(shelf.collection(), tile);
    Shelf::settle();
    EXPECT_EQ(root->menuOpenings, 1);
    // Locals are destroyed in reverse order, so the tab goes before the shelf. Clearing the
    // pointer keeps the shelf from holding a controller that no longer exists.
    shelf.screen->setTopTabBarNaviVC(nullptr);
}

TEST(ShelfEvents, TheEmptyListsStoreButtonOpensTheStore) {
    // Saved before the shelf is made, so it starts out in the time-sorted list and not in the
    // grid.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(
        QString::fromUtf8(BookShelfDisplayMode::kTimeSortMode));
    Shelf shelf;
    shelf.screen->onTimeSortModePressed();
    Shelf::settle();
    ASSERT_FALSE(shelf.screen->usingGridStyle());
    // The button sits in the footer of section 0, which the list shows when there are no books.
    auto* footer =
        qobject_cast<BookShelfEmptyStateSectionView*>(shelf.collection()->supplementaryView(
            QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
            platform::IndexPath::forItem(0, 1)));
    ASSERT_NE(footer, nullptr);
    PostRecorder store(RXWillOpenBookStoreNotification);
    footer->actionBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(store.count, 1);
    EXPECT_TRUE(store.last.object.isEmpty());

    // The footer shown again keeps one action.
    shelf.collection()->reloadData();
    Shelf::settle();
    footer = qobject_cast<BookShelfEmptyStateSectionView*>(shelf.collection()->supplementaryView(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
        platform::IndexPath::forItem(0, 1)));
    ASSERT_NE(footer, nullptr);
    footer->actionBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(store.count, 2);
}

} // namespace shelfeventstest

#include "ShelfEventsTest.moc"
