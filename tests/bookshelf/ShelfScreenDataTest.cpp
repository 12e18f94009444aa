// The shelf screen's data: the lookups, the insertion order, the first load from the
// database (repair first, top-level items, list items, the recent strip, the sorts), books put
// on the shelf, and the book left open.

#include "tests/bookshelf/ShelfTestSupport.h"

#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookshelfDirItem.h"
#include "src/download/EpubUnZipperManager.h"

#include "platform/core/Clock.h"
#include "platform/core/OperationQueue.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

namespace shelfscreendatatest {

namespace {

using namespace shelftest;
using Items = LocalBooksVC::Items;

// Most cases fill the database through a first screen or directly, then load a second screen and
// check what it built from the stored rows. One load yields several lists: allItems with
// everything, shelfItems without the contents of folders, allItemsInList with the books alone, and
// recentBooks for the strip. bookShelfItems() answers with the list that fits the current display
// mode. The test clock is moved on between additions, because order keys and access times come
// from it, and the display mode has to be stored before the screen is made.
std::shared_ptr<BookshelfItem> item(qint64 type, qint64 id, double seq = 0, qint64 serverID = 0) {
    auto made = std::make_shared<BookshelfItem>();
    made->setItemType(type);
    made->setItemID(id);
    made->setSequence(seq);
    // Without a server id the entry has no book at all, so the lookups must also cope with entries
    // that have none.
    if (serverID) {
        auto document = std::make_shared<Document>(id);
        document->setServerID(serverID);
        auto book = std::make_shared<BookModel>();
        book->setDoc(document);
        made->setBook(book);
    }
    return made;
}

class ShelfScreenDataTest : public ::testing::Test {
protected:
    void SetUp() override { logIn(); }

    // Puts each book on the shelf of a first screen, one second apart, so the later one
    // has the higher order key and the later access time.
    static void shelve(const std::vector<std::shared_ptr<BookModel>>& books) {
        // This screen is gone when the helper returns, so the screen a case makes afterwards knows
        // these books from the database alone.
        ShownShelf first;
        first.load();
        for (const auto& book : books) {
            testsupport::testClock().advance(1000);
            first.shelf->addBooksToShelf({book});
        }
    }

    static QList<qint64> ids(const Items& items) {
        QList<qint64> found;
        for (const auto& entry : items) {
            // Folders are listed with a negative id, so folder 7 (-7) can't be mistaken for book
            // 7.
            found << (entry->itemType() == BookshelfItem::TypeDirectory ? -entry->itemID()
                                                                        : entry->itemID());
        }
        return found;
    }
};

TEST_F(ShelfScreenDataTest, LookupsFindTheFirstMatchOfTheirTypeOrAnswerNotFound) {
    // Id 7 is used by a book, a document and a folder, so matching the id alone would give wrong
    // rows. Book 7 appears again at index 4 to show that the first match, index 0, is returned.
    const Items items{item(BookshelfItem::TypeBook, 7), item(BookshelfItem::TypeDocument, 7, 0, 70),
                      item(BookshelfItem::TypeDirectory, 7), item(BookshelfItem::TypeBook, 8),
                      item(BookshelfItem::TypeBook, 7)};
    const qint64 none = LocalBooksVC::kNotFound;
    struct Case {
        const char* what;
        qint64 found;
        qint64 expected;
    } cases[] = {
        {"book 7", LocalBooksVC::idxOfEbookWithID(7, items), 0},
        {"book 8", LocalBooksVC::idxOfEbookWithID(8, items), 3},
        {"book 9", LocalBooksVC::idxOfEbookWithID(9, items), none},
        {"document 7 beside book 7", LocalBooksVC::idxOfDocumentWithID(7, items), 1},
        {"document 8", LocalBooksVC::idxOfDocumentWithID(8, items), none},
        {"folder 7", LocalBooksVC::idxOfDirectoryWithID(7, items), 2},
        {"folder 8", LocalBooksVC::idxOfDirectoryWithID(8, items), none},
        {"server document 70", LocalBooksVC::idxOfShelfDocItemWithDocServerID(70, items), 1},
        {"server document 7", LocalBooksVC::idxOfShelfDocItemWithDocServerID(7, items), none},
        {"an empty list", LocalBooksVC::idxOfEbookWithID(7, {}), none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found, c.expected) << c.what;
    }
}

TEST_F(ShelfScreenDataTest, ANewItemGoesBeforeTheFirstItemWithAnEqualOrLowerKey) {
    // With keys 5, 3, 1, a new key 4 passes 5 and stops at 3, giving index 1. Key 3 also gives 1,
    // ahead of its equal, and key 0 passes them all and goes to the end, index 3.
    const Items keys{item(0, 1, 5), item(0, 2, 3), item(0, 3, 1)};
    struct Case {
        Items items;
        double seq;
        qint64 expected;
    } cases[] = {
        {{}, 4, 0},   {keys, 9, 0}, {keys, 5, 0}, {keys, 4, 1},
        {keys, 3, 1}, {keys, 1, 2}, {keys, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalBooksVC::indexToInsertEbookToShelfInList(c.items, c.seq), c.expected)
            << "key " << c.seq << " into " << c.items.size() << " items";
    }
}

TEST_F(ShelfScreenDataTest, TheLoadRepairsFirstThenSplitsShelfListAndStrip) {
    // Stored before the screen is made, because gridModeSelected() is checked ahead of the load.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kTimeSortMode));
    std::vector<std::shared_ptr<BookModel>> books;
    for (qint64 id = 1; id <= 7; ++id) {
        books.push_back(storeBook(id));
    }
    shelve(books);
    // A row left behind by a book the reader no longer has, and a folder holding book 1.
    ASSERT_TRUE(datatest::exec(
        QStringLiteral("INSERT INTO bookshelf (seq,item_type,item_id,user_pin) VALUES (?,0,999,?)"),
        {1e12, QString::fromLatin1(kReader)}));
    // One second after book 7, so that the folder gets the higher key and comes first.
    testsupport::testClock().advance(1000);
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("Folder"));
    RXDBManager::sharedInstance().saveDirectoryToDB(dir, QString::fromLatin1(kReader));
    ASSERT_TRUE(RXDBManager::sharedInstance().moveItemsToDir(
        dir.dbID(), {item(BookshelfItem::TypeBook, 1)}, QString::fromLatin1(kReader)));
    // Negative to match how ids() writes a folder.
    const qint64 folder = -qint64(dir.dbID());

    ShownShelf shown;
    EXPECT_FALSE(shown.shelf->gridModeSelected()) << "a list sort was chosen";
    shown.load();
    LocalBooksVC& shelf = *shown.shelf;
    EXPECT_TRUE(shelf.hasSetupBooksData());
    EXPECT_EQ(ids(shelf.allItems()), (QList<qint64>{folder, 7, 6, 5, 4, 3, 2, 1}));
    // Book 1 is in the folder and therefore no top-level row, yet the list below shows it, as that
    // one has books and no folders.
    EXPECT_EQ(ids(shelf.shelfItems()), (QList<qint64>{folder, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(ids(shelf.allItemsInList()), (QList<qint64>{7, 6, 5, 4, 3, 2, 1}));
    // Seven books are more than the strip holds: the five opened last are kept, and 2 and 1 fall
    // out.
    EXPECT_EQ(ids(shelf.recentBooks()), (QList<qint64>{7, 6, 5, 4, 3}));
    // Compares addresses: in a list mode bookShelfItems() must hand out the list itself and not a
    // copy.
    EXPECT_EQ(&shelf.bookShelfItems(), &shelf.allItemsInList());
    // The strip and the shelf share their items, and the background fill reached them.
    EXPECT_EQ(shelf.recentBooks().front(), shelf.allItems()[1]);
    EXPECT_EQ(shelf.allItems()[1]->book()->bookID(), 7);
    EXPECT_EQ(shelf.allItems()[0]->dirObj()->dirName(), QStringLiteral("Folder"));
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT count(*) FROM bookshelf WHERE item_id=999")),
              0);
    // Two sections: the strip's, with no items, and the shelf's list.
    EXPECT_EQ(shelf.collectionView()->numberOfSections(), 2);
    EXPECT_EQ(shelf.collectionView()->numberOfItems(0), 0);
    EXPECT_EQ(shelf.collectionView()->numberOfItems(1), 7);

    shelf.onCoverModePressed();
    // The seven here are the folder and books 2 to 7. In the list above, seven meant books 1 to 7,
    // so the equal numbers come from different lists.
    EXPECT_EQ(shelf.collectionView()->numberOfItems(1), 8) << "seven items and the add-book tile";
    shelf.onEditPressed();
    shelf.collectionView()->reloadData();
    EXPECT_TRUE(shelf.usingGridStyle());
    EXPECT_EQ(shelf.collectionView()->numberOfItems(1), 7) << "no tile while editing";
}

TEST_F(ShelfScreenDataTest, TheNameSortFollowsPinyinAndTheTimeSortPutsNeverOpenedLast) {
    shelve({storeBook(1, text("张三")), storeBook(2, QStringLiteral("Banana")),
            storeBook(3, text("阿里")), storeBook(4, QStringLiteral("Cherry"))});
    BookshelfItem neverOpened;
    // Clears the access time of book 4, which shelve() had made the latest. Its order key is left
    // alone, as the last check of this case shows.
    neverOpened.setItemID(4);
    RXDBManager::sharedInstance().resetAccessTimeNullWithBookshelfItem(
        neverOpened, QString::fromLatin1(kReader));

    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kNameSortMode));
    ShownShelf shown;
    shown.load();
    // By pinyin the titles read A, Banana, Cherry, Zhang, so the Chinese ones fall at both ends of
    // the Latin ones and not together behind them.
    EXPECT_EQ(ids(shown.shelf->allItemsInList()), (QList<qint64>{3, 2, 4, 1}));

    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kTimeSortMode));
    shown.shelf->onTimeSortModePressed();
    // The access times rise from 1 to 3, so the latest comes first; book 4 has none and goes last.
    EXPECT_EQ(ids(shown.shelf->allItemsInList()), (QList<qint64>{3, 2, 1, 4}));

    // The cover mode keeps the list as it was.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kCoverMode));
    shown.shelf->onCoverModePressed();
    EXPECT_EQ(ids(shown.shelf->allItemsInList()), (QList<qint64>{3, 2, 1, 4}));
    // The cover mode shows the shelf by order key, where book 4 was added last and still leads.
    EXPECT_EQ(ids(shown.shelf->bookShelfItems()), (QList<qint64>{4, 3, 2, 1}));
}

TEST_F(ShelfScreenDataTest, ABookPutOnTheShelfTwiceIsOneItemAtTheFront) {
    ShownShelf shown;
    shown.load();
    LocalBooksVC& shelf = *shown.shelf;
    shelf.addBooksToShelf({storeBook(5)});
    testsupport::testClock().advance(1000);
    shelf.addBooksToShelf({storeBook(6)});
    // A second model object with the same id, so the shelf must recognise the book by its id and
    // not by its pointer.
    shelf.addBooksToShelf({storeBook(6)});
    // An empty list must change nothing.
    shelf.addBooksToShelf({});
    EXPECT_EQ(ids(shelf.allItems()), (QList<qint64>{6, 5}));
    EXPECT_EQ(ids(shelf.shelfItems()), (QList<qint64>{6, 5}));
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT count(*) FROM bookshelf WHERE item_id=6")),
              1);
    EXPECT_EQ(shelf.allItems().front()->book()->bookID(), 6);
}

TEST_F(ShelfScreenDataTest, ABoughtCopyReplacesTheTrialsFilesAndKeepsOneItem) {
    ShownShelf shown;
    shown.load();
    LocalBooksVC& shelf = *shown.shelf;
    const auto trial = storeBook(9, {}, BookModel::SourceTrial);
    RXDBManager::sharedInstance().saveBook(trial, false);
    shelf.addBooksToShelf({trial});
    ASSERT_EQ(shelf.allItems().size(), 1u);
    const QString trialFile = trial->fileFullPath();
    QDir().mkpath(QFileInfo(trialFile).path());
    {
        QFile file(trialFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trial pages");
    }

    const auto bought = storeBook(9);
    shelf.addBooksToShelf({bought});
    ASSERT_EQ(shelf.allItems().size(), 1u);
    // The entry stays but now points to the bought model, not to the trial with a changed source.
    EXPECT_EQ(shelf.allItems().front()->book(), bought);
    EXPECT_FALSE(QFile::exists(trialFile));
    EXPECT_EQ(RXDBManager::sharedInstance()
                  .bookModelWithBookID(9, QString::fromLatin1(kReader))
                  ->bookSource(),
              BookModel::SourceBought);

    // A gift of a book already bought changes its source; the same source changes nothing.
    shelf.addBooksToShelf({storeBook(9, {}, BookModel::SourceGift)});
    // The gift is another object, yet `bought` changes: the shelf keeps the model it has and takes
    // over the source alone.
    EXPECT_EQ(bought->bookSource(), BookModel::SourceGift);
    EXPECT_EQ(shelf.allItems().size(), 1u);
}

TEST_F(ShelfScreenDataTest, AStoreBookAndADocumentWithEqualIdsAreTwoItems) {
    ShownShelf shown;
    shown.load();
    putDocumentFile(QStringLiteral("Poems.epub"));
    ASSERT_TRUE(shown.findDocuments(1));
    // The database chose this id when the document was found. The store book below is given the
    // same one to force the clash.
    const qint64 documentID = shown.shelf->allItems().front()->itemID();
    testsupport::testClock().advance(1000);
    shown.shelf->addBooksToShelf({storeBook(documentID)});
    ASSERT_EQ(shown.shelf->allItems().size(), 2u);
    EXPECT_EQ(LocalBooksVC::idxOfEbookWithID(documentID, shown.shelf->allItems()), 0);
    EXPECT_EQ(LocalBooksVC::idxOfDocumentWithID(documentID, shown.shelf->allItems()), 1);
    // The model passed in is the document's, so the search must go by its kind as well as its id,
    // or it would stop at the store book in row 0.
    EXPECT_EQ(shown.shelf->idxOfBookOnShelf(*shown.shelf->allItems()[1]->book()), 1);
}

TEST_F(ShelfScreenDataTest, AnEmptyShelfFindsTheDocumentsInTheDocumentsFolder) {
    putDocumentFile(QStringLiteral("Letters.pdf"));
    ShownShelf shown;
    shown.shelf->setupBooksData();
    // The documents are found after setupBooksData() has returned, so events are processed until
    // the first item arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        testsupport::processEvents();
        return !shown.shelf->allItems().empty();
    }));
    const auto& found = shown.shelf->allItems().front();
    EXPECT_EQ(found->itemType(), BookshelfItem::TypeDocument);
    EXPECT_EQ(found->book()->bookFormat(), BookModel::FormatPDF);
}

TEST_F(ShelfScreenDataTest, TheBookLeftOpenIsTakenOnceAndOpenedAfterTheLoad) {
    shelve({storeBook(3), storeBook(4)});
    RXDBManager::sharedInstance().saveCurrentReading(*storeBook(4));
    ShownShelf shown;
    shown.shelf->setupRecentReadingBook();
    // Taking the record empties it at once, before the book has opened.
    EXPECT_TRUE(RXDBManager::sharedInstance().currentReadingDict().isEmpty());
    ASSERT_TRUE(shown.shelf->bookToOpen());
    EXPECT_EQ(shown.shelf->bookToOpen()->bookID(), 4);
    EXPECT_FALSE(shown.shelf->isOpeningBook()) << "nothing opens before the load";

    // The book has no file, so the unpacking that the opening starts would fail and end the
    // opening, as soon as its thread got to it; it waits until the case has looked.
    platform::OperationQueue& unpacking = EpubUnZipperManager::sharedInstance().unzippedQueue();
    unpacking.setSuspended(true);
    // Runs on every way out, including a failed ASSERT, and before `shown` is destroyed. The task
    // is cancelled while the queue still stands, and the wait makes sure that no unpacking
    // outlives the case.
    const auto resume = qScopeGuard([&unpacking] {
        EpubUnZipperManager::sharedInstance().cancelUnzipEbookEntity(4);
        unpacking.setSuspended(false);
        unpacking.waitUntilAllOperationsAreFinished();
    });
    shown.load();
    EXPECT_EQ(shown.shelf->fromType(), LocalBooksVC::FromRecent);
    EXPECT_TRUE(shown.shelf->isOpeningBook());

    // The record was used: another appearance restores nothing.
    shown.shelf->setupRecentReadingBook();
    ASSERT_TRUE(shown.shelf->bookToOpen());
    EXPECT_EQ(shown.shelf->bookToOpen()->bookID(), 4);
}

TEST_F(ShelfScreenDataTest, ARecordOfABookNoLongerStoredOpensNothing) {
    // Book 77 is recorded as being read but was not saved as a book, so the lookup finds nothing.
    RXDBManager::sharedInstance().saveCurrentReading(*storeBook(77));
    ShownShelf shown;
    shown.shelf->setupRecentReadingBook();
    EXPECT_FALSE(shown.shelf->bookToOpen());
    // The useless record is removed too, so it is not tried again at the next start.
    EXPECT_TRUE(RXDBManager::sharedInstance().currentReadingDict().isEmpty());
}

TEST_F(ShelfScreenDataTest, TheListShowsTheEmptyFooterOnlyOnceLoadedAndNotEditing) {
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(BookShelfDisplayMode::kNameSortMode));
    ShownShelf shown;
    LocalBooksVC& shelf = *shown.shelf;
    auto* layout = shelf.collectionView()->collectionViewLayout();
    // The method returns an optional, and an empty one would not equal QSizeF(). The screen must
    // therefore answer with this size explicitly.
    EXPECT_EQ(shelf.referenceSizeForFooter(shelf.collectionView(), layout, 1), QSizeF());
    shown.load();
    const auto footer = shelf.referenceSizeForFooter(shelf.collectionView(), layout, 1);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->width(), shelf.collectionView()->bounds().width());
    EXPECT_GT(footer->height(), 0);
    // The footer appears although the section has no items, and the add-book tile of the cover
    // mode is not counted here.
    EXPECT_EQ(shelf.collectionView()->numberOfItems(1), 0) << "no tile in the list";
    shelf.onEditPressed();
    EXPECT_EQ(shelf.referenceSizeForFooter(shelf.collectionView(), layout, 1), QSizeF());
}

} // namespace

} // namespace shelfscreendatatest
