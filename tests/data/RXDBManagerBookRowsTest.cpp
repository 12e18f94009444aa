// Store books of the accounts (table ebook), their unpacked state and their removal.

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace rxdbmanagerbookrowstest {

using namespace datatest;

namespace {

// Drives the manager's calls for store books and checks each result both through its reads and
// through plain SQL on the tables behind them. Books are built by storeBook, saved per account,
// changed or removed, then read again, so an expectation tests what was stored and not the object
// passed in. Two pins, alice and bob, separate what belongs to one account from what all holders
// of a book share. Several queries read a whole table without a filter, so a test counts on
// starting with empty tables.
const QString kPin = QStringLiteral("alice");
const QString kOther = QStringLiteral("bob");

std::shared_ptr<BookModel> storeBook(qint64 id, const QString& pin = kPin,
                                     qint32 source = BookModel::SourceBought) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setUserPin(pin);
    book->setBookSource(source);
    book->setTitle(QStringLiteral("Title %1").arg(id));
    book->setOrderID(QStringLiteral("order-%1").arg(id));
    book->setBookFormat(BookModel::FormatEPUB);
    book->setBookURL(QStringLiteral("http://content/%1").arg(id));
    book->setSize(1.25);
    return book;
}

// The notifications of a source change, as (source, id, pin or "-").
class SourceNotifications {
public:
    // The callback captures this, so the object has to stay where it was built while it is
    // registered; a copy or a move would leave the callback writing to the old one.
    SourceNotifications()
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(RXDBManager::kUpdateBookSourceSuccessNotification), nullptr,
              [this](const platform::Notification& n) {
                  const QVariantMap info = n.object.value().toMap();
                  // The "-" stands in only when the map has no userPin key at all. It makes a
                  // notification without a pin look different from one that carries an empty pin.
                  seen.append(QStringLiteral("%1,%2,%3")
                                  .arg(info.value(QStringLiteral("bookSource")).toString(),
                                       info.value(QStringLiteral("bookID")).toString(),
                                       info.value(QStringLiteral("userPin"), QStringLiteral("-"))
                                           .toString()));
              })) {}
    // Entries are kept in order of arrival and compared as a whole list, so a surplus, lacking or
    // reordered notification fails a test. Declared before token_, the list exists before the
    // observer is registered and outlives the token.
    QStringList seen;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

} // namespace

TEST(RXDBManagerBookRows, SavingWithoutAPinStoresUnderTheCurrentUser) {
    setCurrentUserPin(kPin);
    // The null pin is the case under test: saveBook has to fill in the current user, both in the
    // row and in this shared object.
    auto book = storeBook(7, QString());
    manager().saveBook(book, false);
    EXPECT_EQ(book->userPin(), kPin) << "the caller's entity carries the pin";
    const auto stored = manager().bookModelWithBookID(7, kPin);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), QStringLiteral("Title 7"));
    EXPECT_EQ(stored->orderID(), QStringLiteral("order-7"));
    EXPECT_EQ(stored->bookSource(), BookModel::SourceBought);
    EXPECT_EQ(stored->bookURL(), QStringLiteral("http://content/7")) << "read after the source";
    EXPECT_EQ(stored->bookFormat(), BookModel::FormatEPUB);
    EXPECT_DOUBLE_EQ(stored->size(), 1.25);
    EXPECT_EQ(stored->author(), QStringLiteral("佚名"));
    // Reads the column directly, because a getter that supplied the fallback itself would satisfy
    // the line above even with an empty column.
    EXPECT_EQ(text(QStringLiteral("SELECT author FROM ebook")), QStringLiteral("佚名"))
        << "the author fallback is stored as text";
    EXPECT_TRUE(stored->isEBook());
    EXPECT_EQ(stored->openErrorCode(), 0);
    EXPECT_FALSE(stored->needUpdate());
    // A null book has to be tolerated. There is no result to compare, so returning normally is all
    // that is asked.
    manager().saveBook(nullptr, true);
}

TEST(RXDBManagerBookRows, SavingAnExistingRowUpdatesOnlyWhenAsked) {
    // Registered before the first save, so the empty list further down covers both the plain
    // insert and the save that was told not to update.
    SourceNotifications notifications;
    manager().saveBook(storeBook(7), false);
    auto changed = storeBook(7, kPin, BookModel::SourceGift);
    changed->setTitle(QStringLiteral("New title"));
    changed->setOrderID(QStringLiteral("new order"));

    // With false an existing row wins: title, source and order id of the changed book are all
    // ignored and nothing is posted.
    manager().saveBook(changed, false);
    EXPECT_EQ(manager().bookModelWithBookID(7, kPin)->title(), QStringLiteral("Title 7"));
    EXPECT_TRUE(notifications.seen.isEmpty());

    // With true the title and source are taken over, but the order id keeps the value from the
    // first insert.
    manager().saveBook(changed, true);
    const auto stored = manager().bookModelWithBookID(7, kPin);
    EXPECT_EQ(stored->title(), QStringLiteral("New title"));
    EXPECT_EQ(stored->bookSource(), BookModel::SourceGift);
    EXPECT_EQ(stored->orderID(), QStringLiteral("order-7")) << "the order id stays";
    manager().saveBook(changed, true);
    EXPECT_EQ(notifications.seen,
              QStringList({QStringLiteral("12,7,alice"), QStringLiteral("12,7,alice")}))
        << "posted even when nothing changed";
}

TEST(RXDBManagerBookRows, SourceAndContentAddressUpdates) {
    SourceNotifications notifications;
    // No row for book 9 exists yet. The update creates none but still posts, which is why
    // "13,9,alice" is expected twice: once for this call and once for the call after the save.
    manager().updateBookSource(13, 9, kPin);
    EXPECT_FALSE(manager().bookModelWithBookID(9, kPin));
    manager().saveBook(storeBook(9), false);
    manager().updateBookSource(13, 9, kPin);
    EXPECT_EQ(manager().bookModelWithBookID(9, kPin)->bookSource(), 13);
    // A null pin is left out of the notification altogether, hence the trailing "-" in the last
    // expected entry.
    manager().updateBookSource(14, 9, QString());
    EXPECT_EQ(notifications.seen,
              QStringList({QStringLiteral("13,9,alice"), QStringLiteral("13,9,alice"),
                           QStringLiteral("14,9,-")}));

    manager().updateBookURL(QStringLiteral("http://new"), 9, kPin);
    EXPECT_EQ(manager().contentURLWithBookID(9, kPin), QStringLiteral("http://new"));
    // The clearing call takes no pin, so the current user is set to the account whose row is read
    // back.
    setCurrentUserPin(kPin);
    manager().clearPreviousBookDownloadInfos(9);
    const QString cleared = manager().contentURLWithBookID(9, kPin);
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_FALSE(cleared.isNull()) << "a cleared address reads as \"\", not absent";
    EXPECT_EQ(manager().bookModelWithBookID(9, kPin)->bookURL(), QStringLiteral(""));
    // Qt treats a null and an empty QString as equal, so the comparison above cannot tell them
    // apart and isNull has to be asked separately.
    EXPECT_FALSE(manager().bookModelWithBookID(9, kPin)->bookURL().isNull());
    // Book 10 has no row and answers null, which lets a caller tell a missing book from one whose
    // address was cleared.
    EXPECT_TRUE(manager().contentURLWithBookID(10, kPin).isNull());
}

TEST(RXDBManagerBookRows, RecentBooksComeInPagesOfTwenty) {
    // The reading times run from 1001 for book 1 to 1025 for book 25, so a higher id always means
    // a more recent reading.
    for (qint64 id = 1; id <= 25; ++id) {
        manager().saveBook(storeBook(id), false);
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, update_time) "
                                "VALUES (?, ?, ?)"),
                 {id, kPin, 1000.0 + id}));
    }
    // Never read, and another user's reading, stay out.
    manager().saveBook(storeBook(26), false);
    // Book 26 is the trap. Counting alice's time of 0 as a reading would put a sixth book on page
    // two, and taking bob's 5000 for hers would put 26 in front of 25.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, update_time) "
                                    "VALUES (26, ?, 0)"),
                     {kPin}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, update_time) "
                                    "VALUES (26, ?, 5000)"),
                     {kOther}));

    // Sorting the ids lets a page be checked for its members alone; the order within page one is
    // checked through its front and back.
    auto ids = [](const RXDBManager::BookModels& books) {
        QList<qint64> list;
        for (const auto& book : books) {
            list.append(book->bookID());
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto first = manager().recentEBooksWithUserPin(kPin, 1);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.front()->bookID(), 25) << "the most recently read first";
    EXPECT_EQ(first.back()->bookID(), 6);
    EXPECT_EQ(ids(first).first(), 6) << "the twenty most recent: 25 down to 6";
    // Pages count from 1. Twenty-five books fill page one with 25 down to 6, leave 5 down to 1 for
    // page two, and make page three empty rather than an error.
    EXPECT_EQ(ids(manager().recentEBooksWithUserPin(kPin, 2)), QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_TRUE(manager().recentEBooksWithUserPin(kPin, 3).empty());
}

TEST(RXDBManagerBookRows, UnpackedStateOfStoreBooks) {
    auto pdf = storeBook(1);
    pdf->setBookFormat(BookModel::FormatPDF);
    auto epub = storeBook(2);
    // Adding makes the eelocal row and decides the first state by format: a PDF counts as unpacked
    // at once, while an EPUB does so only after its base path is recorded.
    EXPECT_TRUE(manager().addToEELocalWithBookModel(*pdf));
    EXPECT_TRUE(manager().addToEELocalWithBookModel(*epub));
    EXPECT_FALSE(manager().addToEELocalWithBookModel(*epub)) << "a row exists";
    // Book id 0 is refused, so no row is made under it.
    EXPECT_FALSE(manager().addToEELocalWithBookModel(*storeBook(0)));
    EXPECT_TRUE(manager().isUnzippedWithBookID(1));
    EXPECT_FALSE(manager().isUnzippedWithBookID(2));
    EXPECT_FALSE(manager().isUnzippedWithBookID(0));
    EXPECT_TRUE(pdf->hasUnZipped());
    EXPECT_FALSE(epub->hasUnZipped());

    // The base path is the one required value: without it the update fails even though a cover is
    // given. The next call fails for its id of 0 although its path is fine.
    EXPECT_FALSE(manager().updateEElocalWithBookId(2, QString(), QStringLiteral("c"), QString()));
    EXPECT_FALSE(
        manager().updateEElocalWithBookId(0, QStringLiteral("OEBPS"), QString(), QString()));
    EXPECT_TRUE(manager().updateEElocalWithBookId(2, QStringLiteral("OEBPS"),
                                                  QStringLiteral("cover.jpg"), QString()));
    // The second update replaces the base path and adds the style sheets, but passes a null cover,
    // which must not wipe the "cover.jpg" of the first.
    EXPECT_TRUE(manager().updateEElocalWithBookId(2, QStringLiteral("OEBPS2"), QString(),
                                                  QStringLiteral("[\"a.css\"]")));
    EXPECT_TRUE(manager().isUnzippedWithBookID(2));
    // In SQL a NULL operand makes the whole concatenation NULL, so this one string also shows that
    // all three columns are filled.
    EXPECT_EQ(text(QStringLiteral("SELECT epub_base_path || cover_img_path || css_path FROM "
                                  "eelocal WHERE book_id=2")),
              QStringLiteral("OEBPS2cover.jpg[\"a.css\"]"))
        << "an absent cover path leaves its column";
    EXPECT_TRUE(manager().updateEElocalWithBookId(3, QStringLiteral("./"), QString(), QString()));
    EXPECT_TRUE(manager().isUnzippedWithBookID(3)) << "a missing row is made first";

    auto document = Document::initWithDocumentID(4);
    document->setFilePath(QStringLiteral("x.epub"));
    auto documentBook = BookModel::initWithDocument(document);
    // A document's row has book_id 0 and is told apart by document_id, so the lookup for
    // documentBook must go by the document's id, 4.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, document_id, is_unzipped) "
                                    "VALUES (0, 4, 1)")));
    EXPECT_TRUE(manager().isUnzipedWithBookModel(*documentBook)) << "asked by document id";
    // The row just inserted has book_id 0 and is unpacked. A model with neither a book nor a
    // document must not be matched to it.
    EXPECT_FALSE(manager().isUnzipedWithBookModel(BookModel()));

    // Both tables get a row for 2 and one for -2, so the deletes below can show which ids they
    // reach.
    for (const char* table : {"chapterinfo", "pagesinfo"}) {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 (book_id) VALUES (2), (-2)")
                             .arg(QString::fromLatin1(table))));
    }
    // Neither -2 nor 0 is accepted as a store book here: chapterinfo keeps both rows, even the one
    // whose book_id is exactly -2.
    manager().deleteEElocalWithBookId(-2);
    manager().deleteEElocalWithBookId(0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo")), 2);
    // Deleting a positive id takes the eelocal row together with the chapter and page rows of that
    // book, and leaves those of -2.
    manager().deleteEElocalWithBookId(2);
    EXPECT_FALSE(manager().isUnzippedWithBookID(2));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM eelocal WHERE book_id=2")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(book_id) FROM chapterinfo")),
              QStringLiteral("-2"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(book_id) FROM pagesinfo")),
              QStringLiteral("-2"));
}

TEST(RXDBManagerBookRows, TheShelfReadGivesUnpackedStateAndPosition) {
    manager().saveBook(storeBook(5), false);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, is_unzipped) VALUES (5, 1)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, para_idx, "
                                    "chapter_itemref) VALUES (5, ?, 12, 'c')"),
                     {kPin}));
    // No bookshelf row was inserted, so this read does not depend on one. It joins the position to
    // the book: paragraph 12 comes from the ebookprogress row.
    const auto book = manager().bookModelAtShelfWithBookID(5, kPin);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->progress());
    EXPECT_EQ(book->progress()->paraIdx(), 12);
    // Bob has no ebook row for book 5, so the unpacked files, which carry no pin, are not enough
    // to give him the book.
    EXPECT_FALSE(manager().bookModelAtShelfWithBookID(5, kOther));
}

TEST(RXDBManagerBookRows, RemovingABookHeldByTwoAccounts) {
    // Both accounts get the same set of rows for book 3, so whatever is left after the removal
    // shows whose rows were taken.
    for (const QString& pin : {kPin, kOther}) {
        manager().saveBook(storeBook(3, pin), false);
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin) VALUES (3, ?)"), {pin}));
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin) VALUES (0, 3, ?)"),
            {pin}));
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO bookmark (book_id, user_pin) VALUES (3, ?)"), {pin}));
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO ebooknote (book_id, author_pin) VALUES (3, ?)"), {pin}));
        ASSERT_TRUE(
            exec(QStringLiteral(
                     "INSERT INTO notesync (book_id, user_pin, target_user) VALUES (3, ?, ?)"),
                 {pin, pin}));
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO bookmarksync (book_id, user_pin) VALUES (3, ?)"), {pin}));
    }
    manager().saveBook(storeBook(4), false);
    // These three tables are filled by book id alone, without a pin: one unpacked copy serves
    // every account that holds the book.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id) VALUES (3), (4)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO chapterinfo (book_id) VALUES (3)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO pagesinfo (book_id) VALUES (3)")));

    EXPECT_TRUE(manager().archiveEbook(3, kPin));
    // The counts have no pin condition, so zero means that bob's rows are gone too, although only
    // alice was named. The shelf keeps the id in item_id, which needs the switch of column.
    for (const char* table : {"ebook", "ebookprogress", "bookshelf", "bookmark", "eelocal",
                              "chapterinfo", "pagesinfo"}) {
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=3")
                             .arg(QString::fromLatin1(table), table == QLatin1String("bookshelf")
                                                                  ? QStringLiteral("item_id")
                                                                  : QStringLiteral("book_id"))),
                  0)
            << table;
    }
    // One name in group_concat means one row is left: alice's note survives and bob's is removed.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(author_pin) FROM ebooknote")), kPin)
        << "the account's own notes stay";
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(target_user) FROM notesync")), kPin);
    // The bookmark sync record goes the other way from the note sync record: alice's is removed
    // and bob's is kept.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(user_pin) FROM bookmarksync")), kOther);
    EXPECT_TRUE(manager().bookModelWithBookID(4, kPin)) << "other books stay";
}

TEST(RXDBManagerBookRows, AFailingRemovalRemovesNothing) {
    manager().saveBook(storeBook(3), false);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin) VALUES (3, ?)"),
                     {kPin}));
    // The removal also deletes from bookmark, so dropping that table makes it fail partway.
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE bookmark")));
    EXPECT_FALSE(manager().archiveEbook(3, kPin));
    // The book and its reading position must both survive, whichever deletes ran before the
    // failing one, so the removal has to be all or nothing.
    EXPECT_TRUE(manager().bookModelWithBookID(3, kPin));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress")), 1);
}

TEST(RXDBManagerBookRows, DeletingTheLocalBookRemovesItsFolder) {
    const auto book = storeBook(12);
    const QString folder = QFileInfo(book->fileFullPath()).path();
    // A subfolder and a file are put in place so that the removal has to be recursive; an rmdir of
    // a folder with content would fail.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/OEBPS")));
    QFile(book->fileFullPath()).open(QIODevice::WriteOnly);
    // A neighbour in the same parent folder shows that the removal does not reach beyond the
    // book's own folder.
    const QString sibling = QFileInfo(folder).path() + QStringLiteral("/13");
    ASSERT_TRUE(QDir().mkpath(sibling));
    EXPECT_TRUE(manager().deleteLocalBook(*book, QString()));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    // A book without an id has nothing to delete. The call still reports success, and the parent
    // folder shared by all books must not be taken for its folder.
    EXPECT_TRUE(manager().deleteLocalBook(*storeBook(0), QString()));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(folder).path())) << "the Books folder stays";
}

TEST(RXDBManagerBookRows, OpenErrorsAndUpdateFlags) {
    setCurrentUserPin(kPin);
    for (const QString& pin : {kPin, kOther, QStringLiteral("carol")}) {
        manager().saveBook(storeBook(8, pin), false);
    }
    manager().saveBook(storeBook(9, kPin, BookModel::SourceTrial), false);
    manager().saveBook(storeBook(10), false);

    // Alice is both the pin of the passed book and the current user. Her row keeps code 0, while
    // bob's copy of the same book is marked as replaced.
    manager().markOtherVersionBooksAsOpenError(*storeBook(8));
    EXPECT_EQ(manager().bookModelWithBookID(8, kPin)->openErrorCode(), 0);
    const auto other = manager().bookModelWithBookID(8, kOther);
    EXPECT_EQ(other->openErrorCode(), BookModel::OpenErrorReplaced);
    EXPECT_EQ(other->openErrorDescription(), QStringLiteral("已变更"));

    // The entity writes its code through to the row: mine was never passed to saveBook, yet a
    // fresh read shows the parse error.
    auto mine = storeBook(8);
    mine->syncOpenErrorCode(BookModel::OpenErrorParse);
    EXPECT_EQ(manager().bookModelWithBookID(8, kPin)->openErrorCode(), BookModel::OpenErrorParse);

    // Book 8 is listed once although three accounts hold it, and alice's open error does not take
    // it off the list.
    EXPECT_EQ(manager().localFullVersionBookIDs(),
              QStringList({QStringLiteral("8"), QStringLiteral("10")}))
        << "trial books stay out";
    // Id 11 has no row and must do no harm. The flag is set by book id alone, and a flagged book
    // leaves the list of full versions until it is updated.
    manager().setBookFilesNeedUpdate({8, 11});
    EXPECT_TRUE(manager().bookModelWithBookID(8, kOther)->needUpdate()) << "every account";
    EXPECT_EQ(manager().localFullVersionBookIDs(), QStringList({QStringLiteral("10")}));
    manager().setBookFileUpdated(8);
    EXPECT_FALSE(manager().bookModelWithBookID(8, kOther)->needUpdate());
    // An empty list must be accepted; the three rows of book 8 are still there afterwards.
    manager().setBookFilesNeedUpdate({});
    EXPECT_EQ(manager().bookModelsWithBookID(8).size(), 3u);
}

TEST(RXDBManagerBookRows, LongIdListsAreBoundInPieces) {
    std::vector<qint64> ids;
    // 1200 is above 999, the long-standing default limit for bound variables in one SQLite
    // statement, so a single list of placeholders could fail.
    for (qint64 id = 1; id <= 1200; ++id) {
        ids.push_back(id);
    }
    // The recursive query makes 1300 rows, 100 more than there are ids. A count of exactly 1200
    // therefore catches a lost piece as well as an update that reaches too far.
    ASSERT_TRUE(exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n "
                                    "WHERE x < 1300) INSERT INTO ebook (book_id, user_pin) "
                                    "SELECT x, 'alice' FROM n")));
    manager().setBookFilesNeedUpdate(ids);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebook WHERE need_update=1")), 1200);
}

} // namespace rxdbmanagerbookrowstest
