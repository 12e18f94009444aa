// Bookmark rows: saving at a place with the server-id rules, reading by chapter, title and
// page, deleting with and without an upload, the sync versions and what is to push.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/ReadBookmark.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace rxdbmanagerbookmarktest {

using namespace datatest;

namespace {

// Saves bookmarks through the manager and follows each row through reading, deleting and syncing,
// with SQL counts to show what is really in the table. One id argument addresses both kinds of
// owner: a positive number is a store book and a negative one a document, so -4 means document 4.
// A server id of 0 marks a bookmark not uploaded yet, and much hangs on it: whether a delete
// removes the row or only flags it, and whether the row is still to push. Saving also writes to
// the object it is given, so the tests pass named variables.
const QString kPin = QStringLiteral("reader");

// The title is derived from the item reference, so chapter "ch1" is found again as "title of ch1".
// The time comes from the test clock, which stands still unless advanced, so stored times can be
// compared exactly.
ReadBookmark epubMark(qint64 bookID, quint64 docID, const QString& itemRef, qint64 para,
                      qint64 offset, qint64 serverID = 0) {
    ReadBookmark bookmark;
    bookmark.setUserPin(kPin);
    bookmark.setBookID(bookID);
    bookmark.setDocID(docID);
    bookmark.setChapterItemRef(itemRef);
    bookmark.setChapterTitle(QStringLiteral("title of ") + itemRef);
    bookmark.setParaIdx(para);
    bookmark.setOffsetInPara(offset);
    bookmark.setDigest(QStringLiteral("digest"));
    bookmark.setServerID(serverID);
    bookmark.setUpdatedAt(testsupport::testClock().now());
    return bookmark;
}

// Sets the page but no item reference, paragraph or offset, so the tests can see what is stored
// for a place that has none.
ReadBookmark pdfMark(qint64 bookID, quint64 docID, qint64 page) {
    ReadBookmark bookmark;
    bookmark.setUserPin(kPin);
    bookmark.setBookID(bookID);
    bookmark.setDocID(docID);
    bookmark.setPdfPage(page);
    bookmark.setChapterTitle(QStringLiteral("page title"));
    bookmark.setIsPdfMark(true);
    return bookmark;
}

// The condition is pasted into the SQL as it is, so pass only fixed text or numbers. The default
// "1" is true for every row and counts the whole table.
qint64 rows(const QString& where = QStringLiteral("1")) {
    return number(QStringLiteral("SELECT COUNT(*) FROM bookmark WHERE ") + where);
}

} // namespace

TEST(RXDBManagerBookmark, SavesAndReadsEpubBookmarksOfBooksAndDocuments) {
    // The bookmark further down the chapter is saved first, paragraph 5 before paragraph 1, so
    // order of saving and order of place can be told apart.
    ReadBookmark a = epubMark(30, 0, QStringLiteral("ch1"), 5, 2);
    ReadBookmark b = epubMark(30, 0, QStringLiteral("ch1"), 1, 9);
    ReadBookmark c = epubMark(0, 4, QStringLiteral("ch1"), 3, 0);
    const quint64 idA = manager().saveBookmarkToDB(a);
    ASSERT_GT(idA, 0u);
    ASSERT_GT(manager().saveBookmarkToDB(b), idA);
    ASSERT_GT(manager().saveBookmarkToDB(c), 0u);

    EXPECT_EQ(manager().bookmarkCountWithEbook(30, kPin), 2u);
    // Document 4 is asked for as -4. The bookmark was saved with book id 0 and document id 4.
    EXPECT_EQ(manager().bookmarkCountWithEbook(-4, kPin), 1u);
    EXPECT_EQ(manager().bookmarkCountWithEbook(30, QStringLiteral("other")), 0u);
    // Id 0 names neither a book nor a document and counts nothing, although c carries book id 0.
    EXPECT_EQ(manager().bookmarkCountWithEbook(0, kPin), 0u);

    const auto ofChapter =
        manager().bookmarksWithEbookIDAndUserPinAndChatperItemRef(30, kPin, QStringLiteral("ch1"));
    ASSERT_EQ(ofChapter.size(), 2u);
    // The read by chapter gives the bookmark saved first, at paragraph 5, ahead of the one at
    // paragraph 1; the read by title below sorts by paragraph instead.
    EXPECT_EQ(ofChapter[0]->bookmarkID(), idA);
    EXPECT_EQ(ofChapter[0]->bookID(), 30);
    EXPECT_EQ(ofChapter[0]->paraIdx(), 5);
    EXPECT_EQ(ofChapter[0]->digest(), QStringLiteral("digest"));
    EXPECT_EQ(ofChapter[0]->updatedAt(), testsupport::testClock().now());
    // No offset in the chapter was set before saving, so the bookmark comes back with the "not
    // found" marker and not with a usable position.
    EXPECT_EQ(ofChapter[0]->offsetInChapter(), ReadBookmark::kOffsetNotFound);

    const auto byTitle = manager().bookmarksWithEbookIDAndUserPinAndChatperTitle(
        30, kPin, QStringLiteral("title of ch1"));
    ASSERT_EQ(byTitle.size(), 2u);
    EXPECT_EQ(byTitle[0]->paraIdx(), 1) << "by paragraph";

    const auto ofDocument =
        manager().bookmarksWithEbookIDAndUserPinAndChatperItemRef(-4, kPin, QStringLiteral("ch1"));
    ASSERT_EQ(ofDocument.size(), 1u);
    EXPECT_EQ(ofDocument[0]->docID(), 4u);
    EXPECT_EQ(ofDocument[0]->userPin(), kPin);
}

TEST(RXDBManagerBookmark, PdfBookmarksAreStoredWithoutAChapterPlace) {
    // Page 12 is saved before page 3, so the list read below is in page order only if the query
    // sorts it.
    ReadBookmark second = pdfMark(0, 8, 12);
    ReadBookmark first = pdfMark(0, 8, 3);
    const quint64 secondID = manager().saveBookmarkToDB(second);
    ASSERT_GT(secondID, 0u);
    ASSERT_GT(manager().saveBookmarkToDB(first), 0u);
    EXPECT_EQ(text(QStringLiteral("SELECT chapter_itemref FROM bookmark WHERE pdf_page=3")),
              QStringLiteral(""));
    // A comparison with NULL is never true in SQL, so a count of 2 shows that both rows really
    // hold zeros.
    EXPECT_EQ(rows(QStringLiteral("para_index=0 AND offset_in_para=0")), 2);

    const auto marks = manager().pdfBookmarksWithEbookID(-8, kPin);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->pdfPage(), 3);
    // The flag set by pdfMark does not come back from the read. Code that needs to know the kind
    // cannot rely on it after loading.
    EXPECT_FALSE(marks[0]->isPdfMark());
    EXPECT_EQ(marks[0]->playOrder(), 0);
    ASSERT_TRUE(manager().pdfBookmarkWithEbookID(-8, kPin, 12));
    EXPECT_FALSE(manager().pdfBookmarkWithEbookID(-8, kPin, 13));

    // The same page again changes the row, it adds none.
    ReadBookmark again = pdfMark(0, 8, 12);
    again.setChapterTitle(QStringLiteral("renamed"));
    // For a PDF the page is the place: saving page 12 again returns the id of the first save and
    // updates its title.
    EXPECT_EQ(manager().saveBookmarkToDB(again), secondID);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(manager().pdfBookmarkWithEbookID(-8, kPin, 12)->chapterTitle(),
              QStringLiteral("renamed"));
}

TEST(RXDBManagerBookmark, ServerIDRulesAtAnOccupiedPlace) {
    // Re-adding a local bookmark where an uploaded one was deleted revives that row.
    ReadBookmark uploaded = epubMark(30, 0, QStringLiteral("ch1"), 5, 2, 12);
    const quint64 id = manager().saveBookmarkToDB(uploaded);
    // Server id 12 makes this a flagging delete: the row stays in the table with deleted=1, and
    // the next save finds it at the same place.
    ASSERT_TRUE(manager().deleteBookmarkWithID(id));
    ReadBookmark again = epubMark(30, 0, QStringLiteral("ch1"), 5, 2, 0);
    EXPECT_EQ(manager().saveBookmarkToDB(again), id);
    // The caller's object had server id 0 and now holds 12. Without that write-back it would still
    // look like a bookmark never uploaded.
    EXPECT_EQ(again.serverID(), 12);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT deleted FROM bookmark WHERE id=?"), {id}), 0);

    // A different server copy at the same place replaces every row of the old server id.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE bookmark SET server_id=9")));
    // The revived row was just given server id 9, so this one in ch7 makes two rows with the same
    // server id at different places.
    ReadBookmark elsewhereWith9 = epubMark(30, 0, QStringLiteral("ch7"), 1, 1, 9);
    manager().saveBookmarkToDB(elsewhereWith9);
    ReadBookmark server7 = epubMark(30, 0, QStringLiteral("ch1"), 5, 2, 7);
    const quint64 newID = manager().saveBookmarkToDB(server7);
    EXPECT_GT(newID, 0u);
    // Saving server id 7 at the place in ch1 clears both rows of id 9, the one in ch7 included,
    // and the new row is the only one left.
    EXPECT_EQ(rows(QStringLiteral("server_id=9")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT server_id FROM bookmark WHERE id=?"), {newID}), 7);
    EXPECT_EQ(rows(), 1);

    // A local bookmark takes the server id of the row at its place.
    ReadBookmark local = epubMark(30, 0, QStringLiteral("ch1"), 5, 2, 0);
    // The place is held by the row with server id 7, so no second row is made: the save returns
    // that row's id and hands 7 to the local object.
    EXPECT_EQ(manager().saveBookmarkToDB(local), newID);
    EXPECT_EQ(local.serverID(), 7);
    EXPECT_EQ(rows(), 1);
}

TEST(RXDBManagerBookmark, AFailedInsertAnswersZero) {
    ReadBookmark first = epubMark(30, 0, QStringLiteral("ch1"), 1, 1);
    ASSERT_GT(manager().saveBookmarkToDB(first), 0u);
    // The trigger aborts each insert from here on, which is why the first bookmark is saved before
    // it exists.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bookmark BEGIN "
                                    "SELECT RAISE(ABORT, 'refused'); END")));
    // Another chapter is used on purpose: at the place of the first bookmark the save would update
    // a row and never meet the insert trigger.
    ReadBookmark second = epubMark(30, 0, QStringLiteral("ch2"), 1, 1);
    EXPECT_EQ(manager().saveBookmarkToDB(second), 0u);
    EXPECT_EQ(rows(), 1);
}

TEST(RXDBManagerBookmark, DeletingKeepsUploadedBookmarksForThePush) {
    ReadBookmark local = epubMark(30, 0, QStringLiteral("ch1"), 1, 0);
    ReadBookmark uploaded = epubMark(30, 0, QStringLiteral("ch1"), 2, 0, 12);
    const quint64 localID = manager().saveBookmarkToDB(local);
    const quint64 uploadedID = manager().saveBookmarkToDB(uploaded);
    // Moving the clock between saving and deleting makes the two times differ, so the check of
    // updated_at can only pass if the delete wrote its own time.
    testsupport::testClock().advance(60'000);

    ASSERT_TRUE(manager().deleteBookmarkWithID(localID));
    ASSERT_TRUE(manager().deleteBookmarkWithID(uploadedID));
    // The local bookmark is gone for good, as no server knows it. The uploaded one stays with
    // deleted=1 so that the deletion can still be pushed.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT deleted FROM bookmark WHERE id=?"), {uploadedID}), 1);
    EXPECT_DOUBLE_EQ(
        real(QStringLiteral("SELECT updated_at FROM bookmark WHERE id=?"), {uploadedID}),
        KQDatabase::secondsFromDate(testsupport::testClock().now()));
    // A flagged row no longer counts as a bookmark of the book, although it is still in the table.
    EXPECT_EQ(manager().bookmarkCountWithEbook(30, kPin), 0u);

    ReadBookmark fresh = epubMark(30, 0, QStringLiteral("ch3"), 0, 0);
    manager().saveBookmarkToDB(fresh);
    const auto toPush = manager().allBookmarksNeedToPush(kPin, 30);
    // Two things are to push: the deletion of server id 12 and the new bookmark without a server
    // id. The deleted one comes first here.
    ASSERT_EQ(toPush.size(), 2u);
    EXPECT_TRUE(toPush[0]->isDeleted());
    EXPECT_FALSE(toPush[1]->isDeleted());
}

TEST(RXDBManagerBookmark, SelectionAndForcedDeletes) {
    ReadBookmark local = epubMark(30, 0, QStringLiteral("ch1"), 1, 0);
    ReadBookmark uploaded = epubMark(30, 0, QStringLiteral("ch1"), 2, 0, 12);
    ReadBookmark other = epubMark(30, 0, QStringLiteral("ch1"), 3, 0, 13);
    const qint64 localID = qint64(manager().saveBookmarkToDB(local));
    const qint64 uploadedID = qint64(manager().saveBookmarkToDB(uploaded));
    const qint64 otherID = qint64(manager().saveBookmarkToDB(other));

    // An empty selection counts as success and must not turn into a delete without a condition;
    // the three rows stay.
    EXPECT_TRUE(manager().batchDeleteBookmarksWithID({}));
    EXPECT_TRUE(manager().forceDeleteBookmarksWithIDs({}));
    EXPECT_EQ(rows(), 3);

    // One call applies the rule row by row: the local bookmark is removed, the uploaded one is
    // flagged, and the one not selected stays as it was.
    ASSERT_TRUE(manager().batchDeleteBookmarksWithID({localID, uploadedID}));
    EXPECT_EQ(rows(QStringLiteral("id=") + QString::number(localID)), 0);
    EXPECT_EQ(rows(QStringLiteral("deleted=1")), 1);
    EXPECT_EQ(rows(QStringLiteral("deleted=0")), 1);

    // The forced delete ignores the server id and removes the rows outright, the already flagged
    // one included, so nothing remains to push for them.
    ASSERT_TRUE(manager().forceDeleteBookmarksWithIDs({uploadedID, otherID}));
    EXPECT_EQ(rows(), 0);
}

TEST(RXDBManagerBookmark, ServerIDUpdatesAndOldFormRewrite) {
    // The null item reference gives a row with a paragraph number but no chapter, the form that is
    // rewritten below.
    ReadBookmark old = epubMark(30, 0, QString(), 140, 0);
    const quint64 id = manager().saveBookmarkToDB(old);
    EXPECT_EQ(text(QStringLiteral("SELECT chapter_itemref FROM bookmark")), QStringLiteral(""));
    ASSERT_TRUE(manager().saveBookmarkServerIDToDB(id, 55));
    // Only the server id and the new place are filled in, with no pin, book or local id, so the
    // row has to be found by server id 55. The row must have got that id first.
    ReadBookmark converted;
    converted.setServerID(55);
    converted.setChapterItemRef(QStringLiteral("ch6"));
    converted.setParaIdx(4);
    converted.setChapterTitle(QStringLiteral("六"));
    ASSERT_TRUE(manager().updateQVMarkToRxMark(converted));
    // Finding the row under book 30 and this pin shows that the rewrite kept the owner and changed
    // only the place and title.
    const auto marks =
        manager().bookmarksWithEbookIDAndUserPinAndChatperItemRef(30, kPin, QStringLiteral("ch6"));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->paraIdx(), 4);
    EXPECT_EQ(marks[0]->chapterTitle(), QStringLiteral("六"));

    // Unlike the delete by local id, this one leaves no flagged row behind, although the bookmark
    // has a server id.
    ASSERT_TRUE(manager().deleteBookmarkWithServerID(55));
    EXPECT_EQ(rows(), 0);
}

TEST(RXDBManagerBookmark, SyncVersions) {
    // Without a record the answer is the date of second 0 and not a null date, so a caller always
    // has a date to compare with.
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(kPin, 30), KQDatabase::dateFromSeconds(0));
    // The quarter second checks that fractions are kept. 0.25 has an exact binary form and is 250
    // whole milliseconds, so the dates can be compared for equality.
    const QDateTime first = KQDatabase::dateFromSeconds(1500000000.25);
    const QDateTime second = KQDatabase::dateFromSeconds(1600000000);
    ASSERT_TRUE(manager().saveEbookBookmarkSyncUpdateDt(kPin, 30, first));
    // The sign keeps the owners apart: 30 and -30 have their own versions, and saving one must not
    // move the other.
    ASSERT_TRUE(manager().saveEbookBookmarkSyncUpdateDt(kPin, -30, second));
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(kPin, 30), first);
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(kPin, -30), second);
    ASSERT_TRUE(manager().saveEbookBookmarkSyncUpdateDt(kPin, 30, second));
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(kPin, 30), second);
    // Three saves leave two rows, because the second save for 30 replaced its earlier version.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM bookmarksync")), 2);
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(QStringLiteral("other"), 30),
              KQDatabase::dateFromSeconds(0));
}

TEST(RXDBManagerBookmark, ChapterTitlesFollowTheSpine) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO chapterinfo (book_id, playorder, itemref) "
                                    "VALUES (30, 0, 'a'), (30, 1, 'b'), (30, 2, 'c')")));
    // Chapter c is bookmarked before a, so a list in order of saving would come out the wrong way
    // round.
    ReadBookmark inC = epubMark(30, 0, QStringLiteral("c"), 1, 0);
    ReadBookmark inA = epubMark(30, 0, QStringLiteral("a"), 1, 0);
    ReadBookmark inA2 = epubMark(30, 0, QStringLiteral("a"), 2, 0);
    manager().saveBookmarkToDB(inC);
    manager().saveBookmarkToDB(inA);
    manager().saveBookmarkToDB(inA2);
    // Titles follow playorder, 0 for a and 2 for c. The two bookmarks in a give one title, and b
    // has none because nothing is marked there.
    EXPECT_EQ(manager().naviTitlesInBookmarksByEbookID(30, kPin),
              QStringList({QStringLiteral("title of a"), QStringLiteral("title of c")}));
}

TEST(RXDBManagerBookmark, BooksWithBookmarksToPush) {
    // The call that gathers the books takes no pin, so the current user is set to the owner of the
    // bookmarks.
    setCurrentUserPin(kPin);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (4, 'a.epub')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebook (book_id, user_pin, title) VALUES (30, ?, "
                                    "'Book')"),
                     {kPin}));
    ReadBookmark ofBook = epubMark(30, 0, QStringLiteral("a"), 1, 0);
    ReadBookmark ofDocument = epubMark(0, 4, QStringLiteral("a"), 1, 0);
    ReadBookmark ofMissing = epubMark(31, 0, QStringLiteral("a"), 1, 0);
    ReadBookmark synced = epubMark(32, 0, QStringLiteral("a"), 1, 0, 5);
    // The list holds pointers because saving takes the bookmark by reference and may write to it;
    // an initializer list of objects would hold constant copies.
    for (ReadBookmark* bookmark : {&ofBook, &ofDocument, &ofMissing, &synced}) {
        manager().saveBookmarkToDB(*bookmark);
    }
    const auto books = manager().allBooksNeedToSyncBookmark();
    // Four bookmarks give two entries. Book 31 has no ebook row to build a model from, and the
    // bookmark of 32 already has server id 5. The document comes before the store book.
    ASSERT_EQ(books.size(), 2u);
    ASSERT_TRUE(books[0]->doc());
    EXPECT_EQ(books[0]->doc()->documentID(), 4);
    EXPECT_EQ(books[1]->bookID(), 30);
}

} // namespace rxdbmanagerbookmarktest
