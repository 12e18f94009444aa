// The bookmark model: gateway items, filing under a book, equality and hashing.

#include "src/data/ReadBookmark.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace readbookmarktest {

TEST(ReadBookmark, FreshBookmarkHasNoChapterOffset) {
    const auto bookmark = ReadBookmark::init();
    EXPECT_EQ(bookmark->bookmarkID(), 0u);
    // Unset is a sentinel, not 0, so code asking whether there is an offset has to compare with
    // the constant.
    EXPECT_EQ(bookmark->offsetInChapter(), ReadBookmark::kOffsetNotFound);
    EXPECT_FALSE(bookmark->isPdfMark());
}

TEST(ReadBookmark, GatewayItems) {
    const QVariantMap epub = {{QStringLiteral("ebookType"), 1},
                              {QStringLiteral("epubItem"), QStringLiteral("ch2")},
                              {QStringLiteral("x1"), 14},
                              {QStringLiteral("y1"), 3},
                              {QStringLiteral("offset"), 99},
                              {QStringLiteral("ebookId"), QStringLiteral("30012")},
                              {QStringLiteral("epubChapterTitle"), QStringLiteral("二")},
                              {QStringLiteral("note"), QStringLiteral("digest")},
                              {QStringLiteral("deviceTime"), 1425168000.5},
                              {QStringLiteral("id"), 77},
                              {QStringLiteral("valid"), true}};
    const auto bookmark = ReadBookmark::initWithDict(epub);
    EXPECT_FALSE(bookmark->isPdfMark());
    EXPECT_EQ(bookmark->chapterItemRef(), QStringLiteral("ch2"));
    EXPECT_EQ(bookmark->paraIdx(), 14);
    EXPECT_EQ(bookmark->offsetInPara(), 3);
    // The item's offset of 99 is taken as a page only for a PDF item. This one is marked ebookType
    // 1, so the page stays 0.
    EXPECT_EQ(bookmark->pdfPage(), 0);
    EXPECT_EQ(bookmark->bookID(), 30012);
    EXPECT_EQ(bookmark->chapterTitle(), QStringLiteral("二"));
    EXPECT_EQ(bookmark->digest(), QStringLiteral("digest"));
    // deviceTime is in seconds with a fraction: 1425168000.5 s times 1000 is 1425168000500 ms.
    // Cutting to whole seconds would lose the last 500.
    EXPECT_EQ(bookmark->updatedAt().toMSecsSinceEpoch(), 1425168000500LL);
    EXPECT_EQ(bookmark->serverID(), 77);
    EXPECT_FALSE(bookmark->isDeleted());

    // Missing keys matter here: an item without ebookType is read as a PDF mark, and one without
    // valid as deleted. The number 1 counts as valid just like true above, and a missing id gives
    // server id 0.
    const struct {
        QVariantMap item;
        bool pdf;
        qint64 page;
        bool deleted;
    } cases[] = {
        {{{QStringLiteral("offset"), 5}}, true, 5, true},
        {{{QStringLiteral("ebookType"), 2},
          {QStringLiteral("offset"), 6},
          {QStringLiteral("valid"), 1}},
         true,
         6,
         false},
        {{{QStringLiteral("ebookType"), 1}, {QStringLiteral("valid"), 0}}, false, 0, true},
    };
    for (const auto& c : cases) {
        const auto parsed = ReadBookmark::initWithDict(c.item);
        EXPECT_EQ(parsed->isPdfMark(), c.pdf);
        EXPECT_EQ(parsed->pdfPage(), c.page);
        EXPECT_EQ(parsed->isDeleted(), c.deleted);
        EXPECT_EQ(parsed->serverID(), 0);
    }
    // Without deviceTime the date is the epoch in UTC, still a valid date rather than a null one.
    EXPECT_EQ(ReadBookmark::initWithDict({})->updatedAt(),
              QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(ReadBookmark, SetupFilesUnderTheDocumentOrTheStoreBook) {
    // The equality below needs setupWithBook to take its time from this same clock, and the clock
    // to stand still in between.
    const QDateTime now = testsupport::testClock().now();
    ReadBookmark ofDocument;
    ofDocument.setupWithBook(*BookModel::initWithDocument(Document::initWithDocumentID(9)),
                             QStringLiteral("p"));
    EXPECT_EQ(ofDocument.docID(), 9u);
    EXPECT_EQ(ofDocument.bookID(), 0);
    EXPECT_EQ(ofDocument.userPin(), QStringLiteral("p"));
    EXPECT_EQ(ofDocument.updatedAt(), now);

    BookModel store;
    store.setBookID(30012);
    ReadBookmark ofBook;
    // Set beforehand to show that filing under a store book leaves an existing document id alone.
    ofBook.setDocID(4);
    ofBook.setupWithBook(store, QStringLiteral("p"));
    EXPECT_EQ(ofBook.bookID(), 30012);
    EXPECT_EQ(ofBook.docID(), 4u);
}

TEST(ReadBookmark, EqualByUserAndLocalIDOnly) {
    ReadBookmark a;
    a.setUserPin(QStringLiteral("p"));
    // The pages differ, 1 against 2, so the equality below proves that content does not count.
    a.setPdfPage(1);
    ReadBookmark b;
    b.setUserPin(QStringLiteral("p"));
    b.setPdfPage(2);
    EXPECT_TRUE(a.isEqual(b));
    // Equal bookmarks must hash alike, or hashed containers would keep both.
    EXPECT_EQ(a.hash(), b.hash());
    b.setBookmarkID(3);
    EXPECT_FALSE(a.isEqual(b));
    // Both ids are 3 again, so the user pin alone decides the last comparison.
    a.setBookmarkID(3);
    a.setUserPin(QStringLiteral("q"));
    EXPECT_FALSE(a.isEqual(b));
}

} // namespace readbookmarktest
