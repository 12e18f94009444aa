// How download and unpacking events change the shelf: books arrive when their download starts,
// finished files are unpacked (EPUB) or marked unpacked (PDF), and unpacking results land in
// the open-error code.

#include "tests/bookshelf/ShelfEditSupport.h"

#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/EpubUnZipperManager.h"

#include <gtest/gtest.h>

namespace shelfdownloadeventstest {

using namespace shelfedit;
using datatest::number;

namespace {

// The download handlers get the book as an id under "bookID" and nothing else, so what they need
// beyond it, such as the download state, has to come from elsewhere.
QVariantMap bookEvent(qint64 bookID) {
    return {{QStringLiteral("bookID"), bookID}};
}

// Builds the notification that the unpacking code would post. The tests hand it straight to the
// screen's handler instead of posting it, so no real unpacking has to run or fail.
platform::Notification unzipEvent(const char* name, qint64 bookID) {
    return {QString::fromUtf8(name),
            {},
            {{QString::fromUtf8(EpubUnZipperManager::kEbookEntityIDKey), bookID}}};
}

// Reads the error code from the database row, not from the loaded model, so that a test can tell a
// stored change from one made only in memory.
qint64 storedOpenError(qint64 bookID) {
    return number(QStringLiteral("SELECT open_error_code FROM ebook WHERE book_id=? AND "
                                 "user_pin=''"),
                  {bookID});
}

} // namespace

TEST(ShelfDownloadEvents, AStartedDownloadPutsAMissingBookOnTheShelfOnce) {
    shelveBook(1, 10);
    Shelf shelf;
    // Added after the shelf has loaded, and only as an ebook row without a shelf entry: the user
    // has the book, but the screen does not show it until the start event arrives.
    addBook(2);
    shelf.screen->downloadMessageHandlerDownloadStarted(nullptr, bookEvent(2));
    ASSERT_NE(shelf.book(2), nullptr);
    EXPECT_EQ(shelf.screen->allItems().size(), 2u);

    shelf.screen->downloadMessageHandlerDownloadStarted(nullptr, bookEvent(2));
    shelf.screen->downloadMessageHandlerDownloadStarted(nullptr, bookEvent(1));
    EXPECT_EQ(shelf.screen->allItems().size(), 2u) << "books already there add nothing";

    // Book 3 has no ebook row at all, so there is nothing to shelve and the count stays at 2.
    shelf.screen->downloadMessageHandlerDownloadStarted(nullptr, bookEvent(3));
    EXPECT_EQ(shelf.screen->allItems().size(), 2u) << "a book the user does not have";
}

TEST(ShelfDownloadEvents, AFinishedDownloadIsUnpackedOnlyAsAFinishedEpub) {
    struct Case {
        qint64 bookID;
        qint32 format;
        int state;
        bool queued;
        bool markedUnpacked;
    };
    // Rows 2 and 3 differ only in the download state, and rows 1 and 2 only in the format, so each
    // pair isolates one condition. Only the finished EPUB is queued; only the finished PDF is
    // marked at once.
    const Case cases[] = {
        {1, BookModel::FormatPDF, DownloadAssistant::StateFinished, false, true},
        {2, BookModel::FormatEPUB, DownloadAssistant::StateFinished, true, false},
        {3, BookModel::FormatEPUB, DownloadAssistant::StateRunning, false, false},
    };
    for (const Case& c : cases) {
        shelveBook(c.bookID, double(10 - c.bookID), 0, c.format);
    }
    Shelf shelf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bookID);
        const LocalBooksVC::Item item = shelf.book(c.bookID);
        ASSERT_NE(item, nullptr);
        // The event carries just the id, so the state must be set on the book before the event is
        // delivered.
        DownloadAssistant::setDownloadState(c.state, *item->book());
        // A fresh recorder for each case starts at 0 and counts only the unpacking started by this
        // one event.
        PostRecorder queued(EpubUnZipperManager::kDidStartUnzipNotification);
        shelf.screen->downloadMessageHandlerDownloadFinished(nullptr, bookEvent(c.bookID));
        EXPECT_EQ(queued.count, c.queued ? 1 : 0);
        EXPECT_EQ(RXDBManager::sharedInstance().isUnzippedWithBookID(c.bookID), c.markedUnpacked);
        // The database flag and the loaded book's time stamp must agree: a queued EPUB has neither
        // yet, since its unpacking has only been announced.
        EXPECT_EQ(item->book()->unzippedTime() > 0, c.markedUnpacked);
        // Ends the unpacking that case 2 queued before the next case runs; the shelf's destructor
        // also waits for the unpacking queue to finish.
        EpubUnZipperManager::sharedInstance().cancelUnzipEbookEntity(c.bookID);
    }
}

TEST(ShelfDownloadEvents, APDFDocumentIsMarkedUnpackedAndNeverQueued) {
    const qint64 pdf = importDocument(QStringLiteral("a.pdf"), "%PDF-1.4\n%%EOF\n");
    // importDocument gives 0 when the file cannot be written, which would make the checks below
    // meaningless.
    ASSERT_GT(pdf, 0);
    Shelf shelf;
    ASSERT_NE(shelf.document(pdf), nullptr);
    PostRecorder queued(EpubUnZipperManager::kDidStartUnzipNotification);
    // Both ways to the unpacking queue are tried, the sweep over the whole shelf and the single
    // item, and neither may post a start for a PDF.
    shelf.screen->unzipEpubsInBackground();
    shelf.screen->addDocumentItemToUpzip(shelf.document(pdf));
    EXPECT_EQ(queued.count, 0);
    EXPECT_TRUE(RXDBManager::sharedInstance().isDocumentUnzipped(pdf));
    // The content digest is computed in the background.
    const std::shared_ptr<Document> document = shelf.document(pdf)->book()->doc();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !document->opfMD5().isEmpty(); }));
}

TEST(ShelfDownloadEvents, AFailedUnpackingSetsErrorOneAndTheNextFinishedDownloadClearsIt) {
    shelveBook(5, 10);
    Shelf shelf;
    const LocalBooksVC::Item item = shelf.book(5);
    ASSERT_NE(item, nullptr);
    shelf.screen->onEpubUnzippedStatusChanged(
        unzipEvent(EpubUnZipperManager::kFailedUnzipNotification, 5));
    EXPECT_EQ(item->book()->openErrorCode(), BookModel::OpenErrorUnzip);
    EXPECT_EQ(storedOpenError(5), 1);

    // With the state left at running, the finished event starts no unpacking, as case 3 of the
    // table above shows. The cleared error therefore comes from the download event itself and not
    // from a later unpacking result.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning, *item->book());
    shelf.screen->downloadMessageHandlerDownloadFinished(nullptr, bookEvent(5));
    EXPECT_EQ(item->book()->openErrorCode(), BookModel::OpenErrorNone);
    EXPECT_EQ(storedOpenError(5), 0);
}

TEST(ShelfDownloadEvents, AFinishedUnpackingStampsTheBookAndClearsItsError) {
    shelveBook(6, 10);
    Shelf shelf;
    const LocalBooksVC::Item item = shelf.book(6);
    ASSERT_NE(item, nullptr);
    item->book()->syncOpenErrorCode(BookModel::OpenErrorUnzip);
    // The check on the stamp below asks only that it is above 0, not for an exact clock value.
    testsupport::testClock().advance(5000);
    shelf.screen->onEndToUnzipEpub(unzipEvent(EpubUnZipperManager::kDidUnzipNotification, 6));
    EXPECT_EQ(storedOpenError(6), 0);
    EXPECT_GT(item->book()->unzippedTime(), 0);
}

TEST(ShelfDownloadEvents, EventsForBooksNotOnTheShelfChangeNothing) {
    shelveBook(1, 10);
    Shelf shelf;
    // Book 9 has an ebook row but no shelf entry. A start event would shelve it, as the first test
    // shows; the finish and failure events here must not, and the row lets the error code be read
    // afterwards.
    addBook(9);
    shelf.screen->downloadMessageHandlerDownloadFinished(nullptr, bookEvent(9));
    shelf.screen->downloadMessageHandlerDownloadFailed(nullptr, bookEvent(9));
    shelf.screen->onEpubUnzippedStatusChanged(
        unzipEvent(EpubUnZipperManager::kFailedUnzipNotification, 9));
    EXPECT_EQ(storedOpenError(9), 0);
    EXPECT_EQ(shelf.screen->allItems().size(), 1u);
}

} // namespace shelfdownloadeventstest
