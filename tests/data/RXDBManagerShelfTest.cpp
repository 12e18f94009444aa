// Shelf entries and folders (tables bookshelf and shelfdir): order keys, recent entries,
// folders, the repair and the loading of what the entries stand for.

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/DownloadStateProvider.h"

#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

namespace rxdbmanagershelftest {

using namespace datatest;

namespace {

const QString kPin = QStringLiteral("alice");
const QString kOtherPin = QStringLiteral("bob");

// Makes an entry with no more than type and id, which together with the pin is enough for the
// manager to find a stored row. In the tests that pass plain numbers, 0 is a book, 1 a document
// and 3 a folder.
std::shared_ptr<BookshelfItem> entry(qint64 type, qint64 id) {
    auto item = std::make_shared<BookshelfItem>();
    item->setItemType(type);
    item->setItemID(id);
    return item;
}

// Adds a book the user owns, without a shelf entry. A failed ASSERT leaves just this helper and
// not the calling test, which then carries on and reports its own failures too.
void addBook(qint64 bookID, const QString& pin = kPin, qint32 source = BookModel::SourceBought) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebook (book_id, user_pin, title, book_source) "
                                    "VALUES (?, ?, ?, ?)"),
                     {bookID, pin, QStringLiteral("Book %1").arg(bookID), source}));
}

// A stored entry of the user, with its order key and folder.
void addRow(qint64 type, qint64 id, double seq, const QVariant& dirID = 0,
            const QString& pin = kPin) {
    // Writes past the manager, so that a test can choose the order key and the folder freely. The
    // access time and display name are not given here.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, seq, dirid, "
                                    "user_pin) VALUES (?, ?, ?, ?, ?)"),
                     {type, id, seq, dirID, pin}));
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// content.
std::vector<qint64> ids(const RXDBManager::BookshelfItems& items) {
    std::vector<qint64> out;
    for (const auto& item : items) {
        out.push_back(item->itemID());
    }
    return out;
}

// Moves the test clock, which counts in milliseconds; the cast comes before the multiplication so
// that large values do not overflow an int. The clock starts at 2026-01-01 00:00 UTC, which is
// 1767225600 in seconds.
void advanceSeconds(int seconds) {
    testsupport::testClock().advance(qint64(seconds) * 1000);
}

// Stands in for the download services and writes the calls into one shared list, so a test can
// check which calls came and in what order. Only the first kind of call records the book and pin,
// for example "state-5-bob".
class RecordingServices : public DownloadStateProvider {
public:
    void clearDownloadStateWithBookModel(const BookModel& book, const QString& pin) override {
        calls << QStringLiteral("state-%1-%2").arg(book.bookID()).arg(pin);
    }
    void resetDownloadStateWithBookModel(const BookModel&, const QString&) override {
        calls << QStringLiteral("reset");
    }
    void clearDownloadSetpWithBookModel(const BookModel&, const QString&) override {
        calls << QStringLiteral("step");
    }
    void clearDownloadProgressWithBookModel(const BookModel&, const QString&) override {
        calls << QStringLiteral("progress");
    }
    QStringList calls;
};

} // namespace

// Adding an entry that is already on the shelf must leave the stored row as it was. Otherwise a
// repeated add would move the book to the front and make it look freshly opened.
TEST(RXDBManagerShelf, AddingAnEntryTwiceKeepsItsOrderKeyAndAccessTime) {
    const auto item = entry(BookshelfItem::TypeBook, 7);
    manager().addBookshelfItem(*item, kPin);
    const double firstSeq = real(QStringLiteral("SELECT seq FROM bookshelf WHERE item_id=7"));
    const QDateTime firstAccess = manager().accessTimeWithBookshelfItem(*item, kPin);

    advanceSeconds(60);
    // Gives the entry an access time 60 seconds later than the stored one, so an add that
    // overwrote the row would show up below.
    item->setAccessTime(testsupport::testClock().now());
    manager().addBookshelfItem(*item, kPin);

    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf")), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT seq FROM bookshelf WHERE item_id=7")), firstSeq);
    EXPECT_EQ(manager().accessTimeWithBookshelfItem(*item, kPin), firstAccess);
    EXPECT_EQ(firstAccess, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(number(QStringLiteral("SELECT dirid FROM bookshelf")), 0);
}

// The clock moves on between the adds, so that the entries do not share the same moment and their
// order is certain.
TEST(RXDBManagerShelf, NewEntriesComeFirstAndEachUserHasOwnShelf) {
    manager().addBookshelfItem(*entry(BookshelfItem::TypeBook, 1), kPin);
    advanceSeconds(1);
    manager().addBookshelfItem(*entry(BookshelfItem::TypeDocument, 2), kPin);
    advanceSeconds(1);
    manager().addBookshelfItem(*entry(BookshelfItem::TypeBook, 3), kOtherPin);

    const auto items = manager().bookshelfItemsWithUserPin(kPin);
    EXPECT_EQ(ids(items), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(items[0]->itemType(), BookshelfItem::TypeDocument);
    EXPECT_EQ(ids(manager().bookshelfItemsWithUserPin(kOtherPin)), std::vector<qint64>{3});
}

// Four conditions meet here: the folder (4) is left out although it has the latest time, the entry
// without an access time (3) is left out, the rest run from newest to oldest, and the limit cuts
// the list. With limit 3 that gives 2 at 300, 5 at 200 and 1 at 100; with limit 10 entry 6 at 50
// follows.
TEST(RXDBManagerShelf, RecentEntriesAreOpenedNonFolderEntriesNewestFirst) {
    // item id, type, access time (seconds after 2026-01-01, or none)
    const struct {
        qint64 id;
        qint64 type;
        QVariant access;
    } rows[] = {
        {1, 0, 100}, {2, 1, 300}, {3, 0, QVariant()}, {4, 3, 500}, {5, 0, 200}, {6, 0, 50},
    };
    // 2026-01-01 00:00 UTC in seconds since 1970, the unit in which the column holds access times.
    const double base = 1767225600;
    for (const auto& row : rows) {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin, "
                                "access_time) VALUES (?, ?, ?, ?)"),
                 {row.type, row.id, kPin,
                  row.access.isValid() ? QVariant(base + row.access.toDouble()) : QVariant()}));
    }
    EXPECT_EQ(ids(manager().recentBookshelfItemsWithUserPin(kPin, 3)),
              (std::vector<qint64>{2, 5, 1}));
    EXPECT_EQ(ids(manager().recentBookshelfItemsWithUserPin(kPin, 10)),
              (std::vector<qint64>{2, 5, 1, 6}));

    // Clearing the time takes document 2 out of the recent list, and entry 6 moves up into the
    // third place. The entry itself is still on the shelf and now answers with an invalid date.
    manager().resetAccessTimeNullWithBookshelfItem(*entry(BookshelfItem::TypeDocument, 2), kPin);
    EXPECT_EQ(ids(manager().recentBookshelfItemsWithUserPin(kPin, 3)),
              (std::vector<qint64>{5, 1, 6}));
    EXPECT_FALSE(manager()
                     .accessTimeWithBookshelfItem(*entry(BookshelfItem::TypeDocument, 2), kPin)
                     .isValid());
}

// Gives the filled columns different values, so that a mix-up between two of them is noticed. The
// NULL cases matter too: a NULL folder reads as 0, the top level, and a NULL access time reads as
// an invalid date.
TEST(RXDBManagerShelf, ReadRowsCarryEveryColumn) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (id, seq, item_type, item_id, "
                                    "user_pin, dirid, access_time, display_name) VALUES (5, 12.5, "
                                    "1, 9, ?, NULL, NULL, 'Notes')"),
                     {kPin}));
    const auto items = manager().bookshelfItemsWithUserPin(kPin);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->dbID(), 5);
    EXPECT_DOUBLE_EQ(items[0]->sequence(), 12.5);
    EXPECT_EQ(items[0]->itemType(), 1);
    EXPECT_EQ(items[0]->itemID(), 9);
    EXPECT_EQ(items[0]->dirID(), 0u);
    EXPECT_FALSE(items[0]->accessTime().isValid());
    EXPECT_EQ(items[0]->storedDisplayName(), QStringLiteral("Notes"));
}

// Larger order keys come first. Entry 1 starts behind entry 2 with 10 against 20, and the new key
// 30 brings it to the front.
TEST(RXDBManagerShelf, MoveItemStoresTheNewOrderKey) {
    addRow(0, 1, 10);
    addRow(0, 2, 20);
    EXPECT_TRUE(manager().moveItem(*entry(0, 1), 30, kPin));
    EXPECT_EQ(ids(manager().bookshelfItemsWithUserPin(kPin)), (std::vector<qint64>{1, 2}));
}

// A book and a document may share the same id, here 4, so the id alone does not identify an entry.
// The lookup takes the document entry when the model has a document and the book entry otherwise.
TEST(RXDBManagerShelf, StoredEntryOfABookModelFollowsItsDocument) {
    addRow(0, 4, 1);
    addRow(1, 4, 2);
    BookModel book;
    book.setBookID(4);
    book.setUserPin(kPin);
    auto found = manager().bookshelfItemWithBookModel(book);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->itemType(), BookshelfItem::TypeBook);

    book.setDoc(Document::initWithDocumentID(4));
    found = manager().bookshelfItemWithBookModel(book);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->itemType(), BookshelfItem::TypeDocument);

    // The lookup uses the pin of the model, and bob has no entry for either kind.
    book.setUserPin(kOtherPin);
    EXPECT_FALSE(manager().bookshelfItemWithBookModel(book));
}

// The first save returns the clock's time as the order key and writes the new row id into the
// folder object that was passed in. The second save must recognise the folder and return the
// stored key, not 1767225605.
TEST(RXDBManagerShelf, CreatingAFolderTwiceReturnsTheSameKeyAndWritesOnce) {
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("Novels"));
    const double first = manager().saveDirectoryToDB(dir, kPin);
    EXPECT_DOUBLE_EQ(first, 1767225600.0);
    EXPECT_GT(dir.dbID(), 0u);

    advanceSeconds(5);
    EXPECT_DOUBLE_EQ(manager().saveDirectoryToDB(dir, kPin), first);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM shelfdir")), 1);
    // A folder lives in two tables: its own row in shelfdir and an entry of type 3 on the shelf
    // whose item_id is that row's id. Both have to exist exactly once.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=3 AND "
                                    "item_id=?"),
                     {dir.dbID()}),
              1);
    // The folder's name is kept in shelfdir at first; the display name of the entry is filled when
    // the folder is renamed.
    EXPECT_TRUE(isNull(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_type=3")));

    const auto dirs = manager().allDirectorysWithUserPin(kPin);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0]->dirName(), QStringLiteral("Novels"));
    EXPECT_EQ(dirs[0]->dbID(), dir.dbID());
    EXPECT_TRUE(manager().allDirectorysWithUserPin(kOtherPin).empty());
}

TEST(RXDBManagerShelf, MovingIntoAndOutOfAFolder) {
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("D"));
    manager().saveDirectoryToDB(dir, kPin);
    addRow(0, 1, 1);
    addRow(0, 2, 2);
    addRow(0, 3, 3);

    // An empty list moves nothing and is answered with false.
    EXPECT_FALSE(manager().moveItemsToDir(dir.dbID(), {}, kPin));
    EXPECT_TRUE(
        manager().moveItemsToDir(dir.dbID(), {entry(0, 1), entry(0, 2), entry(0, 3)}, kPin));
    // A limit of 0 means no limit, so all three entries come back, with the largest order key
    // first. A limit of 2 keeps the first two of that same order, 3 and 2.
    EXPECT_EQ(ids(manager().bookshelfItemsUnderDir(dir.dbID(), 0, kPin)),
              (std::vector<qint64>{3, 2, 1}));
    EXPECT_EQ(ids(manager().bookshelfItemsUnderDir(dir.dbID(), 2, kPin)),
              (std::vector<qint64>{3, 2}));
    EXPECT_EQ(manager().bookshelfItemsUnderDir(dir.dbID(), 2, kPin)[0]->dirID(), dir.dbID());
    // This overload takes no limit and returns a count instead of entries; the count belongs to
    // one user, so bob gets 0 for alice's folder.
    EXPECT_EQ(manager().bookshelfItemsUnderDir(dir.dbID(), kPin), 3);
    EXPECT_EQ(manager().bookshelfItemsUnderDir(dir.dbID(), kOtherPin), 0);

    // Reading a folder by its id also fills in how many entries lie in it, which the shelfdir row
    // is not asked for separately here.
    auto found = manager().dirWithID(dir.dbID());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bookItemsCount(), 3u);
    EXPECT_EQ(found->dirName(), QStringLiteral("D"));

    // Out to the top level: NULL in the table, 0 on the entry, like a new entry's 0.
    EXPECT_TRUE(manager().moveItemsToDir(0, {entry(0, 1)}, kPin));
    EXPECT_TRUE(isNull(QStringLiteral("SELECT dirid FROM bookshelf WHERE item_id=1 AND "
                                      "item_type=0")));
    for (const auto& item : manager().bookshelfItemsWithUserPin(kPin)) {
        if (item->itemID() == 1) {
            EXPECT_EQ(item->dirID(), 0u);
        }
    }
    EXPECT_FALSE(manager().dirWithID(dir.dbID() + 100));
}

// Deleting a folder removes its shelfdir row and its shelf entry, but the books inside stay and go
// back to the top level with a NULL folder. The answer is true even for the unknown id 999, so it
// cannot tell a caller whether a folder was there.
TEST(RXDBManagerShelf, DeletingAFolderReleasesItsEntriesAndAlwaysAnswersTrue) {
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("D"));
    manager().saveDirectoryToDB(dir, kPin);
    addRow(0, 1, 1, dir.dbID());

    EXPECT_TRUE(manager().deleteDirectoryFromDBWithDirID(dir.dbID()));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM shelfdir")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=3")), 0);
    EXPECT_TRUE(isNull(QStringLiteral("SELECT dirid FROM bookshelf WHERE item_id=1")));
    EXPECT_TRUE(manager().deleteDirectoryFromDBWithDirID(999));
}

TEST(RXDBManagerShelf, RenamingAFolderPostsTheNewNameEvenWhenUnchanged) {
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("Old"));
    manager().saveDirectoryToDB(dir, kPin);

    // Declared before the token and therefore destroyed after it, because the observer's block
    // holds a reference to this list.
    QList<QVariantMap> posted;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(RXDBManager::kDidRenameShelfDirectoryNameNotification), nullptr,
        [&](const platform::Notification& note) { posted.append(note.userInfo); });

    EXPECT_TRUE(manager().renameBookShelfDirName(dir.dbID(), QStringLiteral("New")));
    EXPECT_TRUE(manager().renameBookShelfDirName(dir.dbID(), QStringLiteral("New")));
    // Two posts for two calls, although the second call changed nothing. The check stops the test
    // here if one is missing, before posted[1] is read.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].value(QStringLiteral("dirID")).toULongLong(), dir.dbID());
    EXPECT_EQ(posted[1].value(QStringLiteral("dirName")).toString(), QStringLiteral("New"));
    // Renaming has to update both places that hold the name, the folder's own row and the display
    // name of its shelf entry.
    EXPECT_EQ(text(QStringLiteral("SELECT dirname FROM shelfdir")), QStringLiteral("New"));
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_type=3")),
              QStringLiteral("New"));
}

// Book 10 and document 3 are present locally but have no shelf entry, book 11 has one, and the
// rows for 99 and 42 point at things that are gone. The repair has to add the first two and sort
// out the last ones.
TEST(RXDBManagerShelf, RepairAddsMissingEntriesAfterNormalOnesAndDropsStaleOnes) {
    addBook(10);
    addBook(11);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, update_dt) VALUES (10, "
                                    "'2020-05-01 10:00:00')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (3, 'a.epub')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, document_id, update_dt) "
                                    "VALUES (0, 3, '2020-05-02 10:00:00')")));
    manager().addBookshelfItem(*entry(0, 11), kPin);
    addRow(0, 99, 5);               // a book the user no longer has
    addRow(1, 42, 6, 0, kOtherPin); // a document that is gone, of another user
    addRow(0, 99, 7, 0, kOtherPin); // another user's book entries stay

    manager().initBookshelfTableData(kPin);

    const auto items = manager().bookshelfItemsWithUserPin(kPin);
    EXPECT_EQ(ids(items), (std::vector<qint64>{11, 3, 10}));
    // A repaired entry gets the date of its local record less a fixed amount as its key:
    // 1588327200 (2020-05-01 10:00 UTC) - 1360322154 = 228005046. That keeps it behind book 11,
    // which was added normally, while document 3, dated a day later, still comes ahead of book 10.
    EXPECT_DOUBLE_EQ(items[2]->sequence(), 1588327200.0 - 1360322154.0);
    // The repair runs for alice, yet bob's entry for the missing document goes as well. His entry
    // for book 99 is left alone, because whether he has that book is not decided by alice's
    // repair, and so one row remains for him.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_id=42")), 0);
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE user_pin=?"), {kOtherPin}), 1);
    // Binding and position rows for the user.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM docbind WHERE doc_id=3 AND user_pin=?"),
                     {kPin}),
              1);
    // One position row each for books 10 and 11 and document 3. The count is checked again after
    // the second repair to show that no row is added twice.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE user_pin=?"), {kPin}),
              3);

    // A second repair changes nothing.
    manager().initBookshelfTableData(kPin);
    EXPECT_EQ(ids(manager().bookshelfItemsWithUserPin(kPin)), (std::vector<qint64>{11, 3, 10}));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE user_pin=?"), {kPin}),
              3);
}

// Covers both directions of a mismatch: a folder with nothing in it disappears together with its
// shelf entry, and a folder that holds a book but has no shelf entry gets one.
TEST(RXDBManagerShelf, RepairRemovesEmptyFoldersAndGivesFoldersTheirEntries) {
    addBook(1);
    addBook(2);
    BookshelfDirItem emptied;
    emptied.setDirName(QStringLiteral("emptied"));
    manager().saveDirectoryToDB(emptied, kPin);
    // Written directly into the table because saveDirectoryToDB would create the shelf entry too,
    // and this folder has to be without one.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shelfdir (id, dirname, user_pin) VALUES (50, "
                                    "'lost entry', ?)"),
                     {kPin}));
    addRow(0, 1, 1);
    addRow(0, 2, 2, 50);
    // Moves the clock away from its start, so the key expected for folder 50, 1767225600 + 10 =
    // 1767225610, shows that the entry was made during the repair.
    advanceSeconds(10);

    manager().initBookshelfTableData(kPin);

    EXPECT_FALSE(manager().dirWithID(emptied.dbID()));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=3 AND "
                                    "item_id=?"),
                     {emptied.dbID()}),
              0);
    EXPECT_EQ(real(QStringLiteral("SELECT seq FROM bookshelf WHERE item_type=3 AND item_id=50")),
              1767225610.0);
}

// The folder holds eight books. Its count must say 8, while the list attached to it stops at the
// five with the largest order keys, 8 down to 4.
TEST(RXDBManagerShelf, LoadingAFolderCollectsItsFirstFiveEntriesAndFourBooks) {
    BookshelfDirItem dir;
    dir.setDirName(QStringLiteral("D"));
    manager().saveDirectoryToDB(dir, kPin);
    for (qint64 id = 1; id <= 8; ++id) {
        addBook(id);
        addRow(0, id, double(id), dir.dbID());
    }
    addBook(20);
    addRow(0, 20, 100);

    RXDBManager::BookshelfItems items = manager().bookshelfItemsWithUserPin(kPin);
    // This entry has id 0 and stands for no stored row, so the loading has to get past it and
    // still fill in the entries behind it.
    items.insert(items.begin(), entry(BookshelfItem::TypeAddBook, 0));
    // Fills the entries in place: a folder entry receives its folder object and a book entry its
    // book model. The same list is therefore examined afterwards.
    manager().fetchBookshelfDetialItems(items, kPin);

    std::shared_ptr<BookshelfDirItem> loaded;
    for (const auto& item : items) {
        if (item->itemType() == BookshelfItem::TypeDirectory) {
            loaded = item->dirObj();
        } else if (item->itemID() == 20) {
            ASSERT_TRUE(item->book());
            EXPECT_EQ(item->book()->title(), QStringLiteral("Book 20"));
        }
    }
    // Fails if the folder entry was missing from the list or was not loaded, before the pointer is
    // used below.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bookItemsCount(), 8u);
    ASSERT_TRUE(loaded->bookItems());
    EXPECT_EQ(ids(*loaded->bookItems()), (std::vector<qint64>{8, 7, 6, 5, 4}));
    // The cover's books are loaded with the folder; the walk loads the rest in turn.
    for (const auto& item : *loaded->bookItems()) {
        ASSERT_TRUE(item->book());
        EXPECT_EQ(item->book()->bookID(), item->itemID());
    }
}

TEST(RXDBManagerShelf, LoadingADocumentEntryReadsItsShelfRow) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path, book_name) VALUES (6, "
                                    "'x.pdf', 'Manual')")));
    addRow(1, 6, 1);
    // The repair also writes the user's binding row for the document. The shelf row already
    // exists, so it adds no second entry, as the size check below confirms.
    manager().initBookshelfTableData(kPin);
    auto items = manager().bookshelfItemsWithUserPin(kPin);
    ASSERT_EQ(items.size(), 1u);
    manager().fetchBookshelfDetialItems(items, kPin);
    ASSERT_TRUE(items[0]->book());
    ASSERT_TRUE(items[0]->book()->doc());
    EXPECT_EQ(items[0]->book()->doc()->documentID(), 6);
    // The title comes from the document's book_name. It must also be in the shelf row, whose
    // display name addRow did not set.
    EXPECT_EQ(items[0]->displayName(), QStringLiteral("Manual"));
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_id=6")),
              QStringLiteral("Manual"));
}

// Alice is the current user and downloads a bought copy of book 5. Bob has the trial version, so
// his download state and access time are reset; carol also has the bought version and keeps hers.
TEST(RXDBManagerShelf, OtherAccountsCopiesOfDifferentTrialStatusAreReset) {
    auto services = std::make_shared<RecordingServices>();
    // The provider is installed for the whole process, so the test takes it out again at its end;
    // later tests would otherwise report to this recorder.
    DownloadStateProvider::install(services);
    setCurrentUserPin(kPin);
    addBook(5, kPin, BookModel::SourceBought);
    addBook(5, kOtherPin, BookModel::SourceTrial);
    addBook(5, QStringLiteral("carol"), BookModel::SourceBought);
    // All three rows start with an access time, so a NULL afterwards can only come from the reset.
    for (const QString& pin : {kPin, kOtherPin, QStringLiteral("carol")}) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin, "
                                        "access_time) VALUES (0, 5, ?, 100)"),
                         {pin}));
    }

    BookModel downloaded;
    downloaded.setBookID(5);
    downloaded.setBookSource(BookModel::SourceBought);
    manager().checkOthersDownloadWithBook(downloaded);

    // Exactly one round of four calls in this order, which shows that a single other account was
    // reset.
    EXPECT_EQ(services->calls, (QStringList{QStringLiteral("state-5-bob"), QStringLiteral("reset"),
                                            QStringLiteral("step"), QStringLiteral("progress")}));
    EXPECT_TRUE(
        isNull(QStringLiteral("SELECT access_time FROM bookshelf WHERE user_pin=?"), {kOtherPin}));
    EXPECT_FALSE(isNull(QStringLiteral("SELECT access_time FROM bookshelf WHERE user_pin=?"),
                        {QStringLiteral("carol")}));

    services->calls.clear();
    // A book without an id matches nobody's copy, so no service may be called.
    downloaded.setBookID(0);
    manager().checkOthersDownloadWithBook(downloaded);
    EXPECT_TRUE(services->calls.isEmpty());
    DownloadStateProvider::install(nullptr);
}

} // namespace rxdbmanagershelftest
