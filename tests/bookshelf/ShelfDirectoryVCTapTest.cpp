// Taps on a folder's items: outside edit mode a book opens through the shelf, or its download
// pauses or starts, by its download state; in edit mode taps select and the shelf hears of
// every change.

#include "tests/bookshelf/ShelfDirectoryVCTestSupport.h"
#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/download/DownloadTestSupport.h"

#include "src/download/DownloadAssistant.h"

#include <gtest/gtest.h>

namespace shelfdirectoryvctaptest {

namespace {

using namespace dirtest;

// Each test opens a folder on a FolderStage, sets a book's state by hand, taps through tapRow and
// then reads the book's state and the RecordingShelf log. Opening records a message of its own, so
// a test that compares the whole log clears it after open().
class ShelfDirectoryVCTapTest : public downloadtest::DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        datatest::setCurrentUserPin(QString::fromLatin1(shelftest::kReader));
    }

    // A folder of three bought books (ids from `firstID`) whose files the store server has.
    std::shared_ptr<BookshelfDirItem> folderOfBooks(qint64 firstID = 41) {
        // Only the books are saved here; the folder and its items are built in memory, unlike
        // those of storedFolder.
        auto dir = std::make_shared<BookshelfDirItem>();
        dir->setDbID(7);
        dir->setDirName(QStringLiteral("散文"));
        BookshelfDirItem::Items items;
        // Ids follow the rows: from 41, rows 0, 1 and 2 hold books 41, 42 and 43.
        for (qint64 id = firstID; id < firstID + 3; ++id) {
            setBookFile(id, 4000);
            auto book = shelftest::storeBook(id);
            RXDBManager::sharedInstance().saveBook(book, false);
            auto item = std::make_shared<BookshelfItem>();
            item->setItemType(BookshelfItem::TypeBook);
            item->setItemID(id);
            item->setBook(book);
            items.push_back(item);
        }
        // The count is read before the move, which may leave `items` empty.
        dir->setBookItemsCount(items.size());
        dir->setBookItems(std::move(items));
        return dir;
    }

    // A missing cell and a cell of another class both end as null here. The ASSERT leaves only
    // this helper, so the calling test still runs on to its own checks.
    static void tapRow(FolderStage& stage, int row) {
        auto* cell = qobject_cast<BookAtShelfGridCell*>(stage.grid()->cellForItem(stage.path(row)));
        ASSERT_NE(cell, nullptr);
        platform::EventInjector(&stage.window).tapView(cell->coverView());
        advance(500);
    }
};

TEST_F(ShelfDirectoryVCTapTest, ADownloadingOrWaitingBookPausesAndAnIdleOneStarts) {
    struct Case {
        const char* what;
        int state;
        // The state once the download queue has drained, not right after the tap; that is why the
        // starting cases expect StateFinished rather than StateRunning.
        int after;
    };
    const Case cases[] = {
        {"running pauses", DownloadAssistant::StateRunning, DownloadAssistant::StatePaused},
        {"waiting pauses", DownloadAssistant::StateWaiting, DownloadAssistant::StatePaused},
        {"never downloaded starts", DownloadAssistant::StateNone, DownloadAssistant::StateFinished},
        {"paused resumes", DownloadAssistant::StatePaused, DownloadAssistant::StateFinished},
        {"failed starts again", DownloadAssistant::StateFailed, DownloadAssistant::StateFinished},
    };
    qint64 firstID = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own books (110 to 112, then 120 to 122, and so on), so no saved book
        // or download carries over.
        firstID += 10;
        FolderStage stage(folderOfBooks(firstID));
        stage.open();
        const auto book = stage.itemAt(1)->book();
        // Set on the very object the tapped item holds, and after opening, so this is the state
        // the tap finds.
        book->setDownloadState(c.state);
        stage.shelf.log.clear();
        tapRow(stage, 1);
        ASSERT_TRUE(drain());
        EXPECT_EQ(book->downloadState(), c.after);
        EXPECT_TRUE(stage.grid()->indexPathsForSelectedItems().empty());
        EXPECT_TRUE(stage.shelf.log.isEmpty()) << "nothing opens";
        // The manager is shared, so a task left paused here would still be there for the next
        // case. The second drain lets the cancelling finish while this stage still exists.
        ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
        ASSERT_TRUE(drain());
    }
}

TEST_F(ShelfDirectoryVCTapTest, AFinishedOrUnpackedBookOpensThroughTheShelfWithItsCell) {
    // Either mark alone must be enough to open the book: the unpacked one goes through the
    // database, the finished one sits on the model. The passes use different ids, 61 to 63 and 51
    // to 53, so neither sees the other's mark.
    for (const bool unpacked : {false, true}) {
        SCOPED_TRACE(unpacked ? "unpacked" : "finished");
        FolderStage stage(folderOfBooks(unpacked ? 51 : 61));
        stage.open();
        const Item item = stage.itemAt(2);
        if (unpacked) {
            RXDBManager::sharedInstance().markBookModelUnzipped(item->book()->ebookIDForDB());
        } else {
            item->book()->setDownloadState(DownloadAssistant::StateFinished);
        }
        stage.shelf.log.clear();
        tapRow(stage, 2);
        // The whole log is compared, so the order counts: the shelf is asked first, and willOpen
        // follows from the block it is handed, which RecordingShelf runs by default.
        EXPECT_EQ(stage.shelf.log,
                  (QStringList{QStringLiteral("checkPreviousErrors"), QStringLiteral("willOpen")}));
        EXPECT_EQ(stage.shelf.checkedBook, item->book());
        EXPECT_EQ(stage.shelf.openedItem, item);
        EXPECT_EQ(stage.shelf.openedCell, stage.grid()->cellForItem(stage.path(2)));
        EXPECT_TRUE(stage.grid()->indexPathsForSelectedItems().empty());
    }
}

TEST_F(ShelfDirectoryVCTapTest, ABookTheShelfHoldsBackDoesNotOpen) {
    FolderStage stage(folderOfBooks());
    stage.open();
    stage.itemAt(0)->book()->setDownloadState(DownloadAssistant::StateFinished);
    // RecordingShelf still logs the question but does not run the block it was given, so the
    // opening stops there.
    stage.shelf.continueOpening = false;
    tapRow(stage, 0);
    // The log still holds willShow from the opening, so single messages are counted instead of
    // comparing the whole list.
    EXPECT_EQ(stage.shelf.log.filter(QStringLiteral("willOpen")).size(), 0);
    EXPECT_EQ(stage.shelf.log.count(QStringLiteral("checkPreviousErrors")), 1);
}

TEST_F(ShelfDirectoryVCTapTest, InEditModeTapsSelectAndDeselectAndTheShelfHearsEachChange) {
    FolderStage stage(folderOfBooks(), {}, true);
    stage.open();
    stage.shelf.log.clear();
    // Outside edit mode a tap would pause this book, so its unchanged state below shows that the
    // tap only selected.
    stage.itemAt(0)->book()->setDownloadState(DownloadAssistant::StateRunning);
    tapRow(stage, 2);
    tapRow(stage, 0);
    EXPECT_EQ(idsOf(stage.shelf.lastSelection), (std::vector<qint64>{43, 41}))
        << "in the order they were picked";
    EXPECT_EQ(stage.itemAt(0)->book()->downloadState(), DownloadAssistant::StateRunning)
        << "no download changes in edit mode";
    // A second tap on row 2 takes book 43 out again and leaves 41.
    tapRow(stage, 2);
    EXPECT_EQ(idsOf(stage.shelf.lastSelection), std::vector<qint64>{41});
    // Deselecting is reported as didSelect too, with the remaining items: three taps, three
    // messages, and no question about opening.
    EXPECT_EQ(stage.shelf.log,
              (QStringList{QStringLiteral("didSelect"), QStringLiteral("didSelect"),
                           QStringLiteral("didSelect")}));
}

} // namespace

} // namespace shelfdirectoryvctaptest
