/*
 * Checks what a download button shows for a book or cloud document, given the state and progress
 * kept for the item and the rows stored for the logged-in account. The fixture logs in first, rows
 * go into the shared database, and a separate item with the same number is handed to a new button,
 * so the two meet through the database and not through a shared object. In the finished and none
 * states the stored row decides between reading and downloading. The last test stands apart and
 * checks a plain record of row indexes.
 */
#include "src/ui/DownloadBtn.h"

#include "tests/download/DownloadAccount.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/PCDownloadCellInfo.h"

#include "platform/views/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace downloadrowstatetest {

namespace {

const QString kPin = QStringLiteral("abc");

// Holds copies of the three values, so they can be compared after the button that produced them is
// gone.
struct Shown {
    QString title;
    int colorType;
    unsigned eventState;
};

// Uses a new button for each item, so a title or colour left from an earlier case can't make a
// later one pass.
Shown shownFor(BookModel& item) {
    DownloadBtn button;
    button.setDownloadStateWithBookModel(item);
    return {button.titleForState(platform::Control::StateNormal), button.cType(),
            button.eventState()};
}

// Checks with EXPECT, so one bad case reports all of its wrong values and the table goes on; the
// label tells which case it was.
void expectShown(BookModel& item, const Shown& expected, const std::string& label) {
    const Shown shown = shownFor(item);
    EXPECT_EQ(shown.title, expected.title) << label;
    EXPECT_EQ(shown.colorType, expected.colorType) << label;
    EXPECT_EQ(shown.eventState, expected.eventState) << label;
}

// Read and download share colour type 0 and are told apart by event state, 2 against 0, while
// waiting has the same 2 and 1 as a running percentage.
const Shown kRead{QStringLiteral("阅读"), 0, 2};
const Shown kDownload{QStringLiteral("下载"), 0, 0};
const Shown kWaiting{QStringLiteral("等待"), 2, 1};
const Shown kPaused{QStringLiteral("继续"), 1, 0};

class DownloadRowStateTest : public ::testing::Test {
protected:
    // Must come before storeRow and the button: the stored rows carry kPin, while list items are
    // made without a pin.
    void SetUp() override { downloadtest::logIn(kPin); }

    // The current account's stored row of a book, of `source`.
    static void storeRow(qint64 bookID, qint32 source, bool unpacked = false) {
        auto row = std::make_shared<BookModel>();
        row->setBookID(bookID);
        row->setUserPin(kPin);
        row->setBookSource(source);
        RXDBManager::sharedInstance().saveBook(row, true);
        if (unpacked) {
            // A fatal failure here returns from this helper and not from the calling test, which
            // then goes on with a row that isn't unpacked.
            ASSERT_TRUE(RXDBManager::sharedInstance().addToEELocalWithBookModel(*row));
        }
    }

    static std::shared_ptr<BookModel> listItem(qint64 bookID, qint32 source) {
        auto item = std::make_shared<BookModel>();
        item->setBookID(bookID);
        item->setBookSource(source);
        return item;
    }
};

TEST_F(DownloadRowStateTest, EveryStateOfAFoundAndAMissingBook) {
    // Book 1 is stored and unpacked; book 2 has no row, so it stands for a missing book.
    storeRow(1, BookModel::SourceBought, true);
    struct Case {
        qint64 bookID;
        int state;
        float progress;
        Shown shown;
    };
    // Running progress is rounded to the nearest whole, 37.6 giving 38% and 37.4 giving 37%. A
    // failed download offers the download again even for book 1, whose row is found, and a paused
    // one shows as paused even for book 2, which has none.
    const std::vector<Case> cases{
        {1, DownloadAssistant::StateFinished, 0, kRead},
        {2, DownloadAssistant::StateFinished, 0, kDownload}, // finished under another account
        {1, DownloadAssistant::StateNone, 0, kRead},         // unpacked and found
        {2, DownloadAssistant::StateNone, 0, kDownload},
        {1, DownloadAssistant::StateWaiting, 0, kWaiting},
        {1, DownloadAssistant::StateRunning, 37.6F, {QStringLiteral("38%"), 2, 1}},
        {1, DownloadAssistant::StateRunning, 37.4F, {QStringLiteral("37%"), 2, 1}},
        {2, DownloadAssistant::StatePaused, 50, kPaused},
        {1, DownloadAssistant::StateFailed, 80, kDownload},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<BookModel> held = listItem(c.bookID, BookModel::SourceBought);
        BookModel& item = *held;
        // Both values are set in each case because they are kept under the item's key and not just
        // in the object: a new item for book 1 would otherwise read what an earlier case left.
        item.setDownloadState(c.state);
        DownloadAssistant::setDownloadProgress(c.progress, item);
        expectShown(item, c.shown,
                    "book " + std::to_string(c.bookID) + " state " + std::to_string(c.state));
    }
}

TEST_F(DownloadRowStateTest, NotUnpackedBookInStateNoneDownloads) {
    // The row exists but isn't unpacked, and the item's state is left unset, so a stored row alone
    // isn't enough for reading.
    storeRow(3, BookModel::SourceBought, false);
    const std::shared_ptr<BookModel> held = listItem(3, BookModel::SourceBought);
    BookModel& item = *held;
    expectShown(item, kDownload, "not unpacked");
}

// Matching depends on both sources, and not evenly: a store-borrowed item rejects a trial copy,
// while a trial item accepts a store-borrowed one.
TEST_F(DownloadRowStateTest, AStoredCopyOfAnotherKindIsNotFound) {
    struct Case {
        qint32 itemSource;
        qint32 storedSource;
        bool found;
    };
    const std::vector<Case> cases{
        {BookModel::SourceStoreBorrow, BookModel::SourceTrial, false},
        {BookModel::SourceStoreBorrow, BookModel::SourceSubscription, false},
        {BookModel::SourceStoreBorrow, BookModel::SourceBuyBorrow, false},
        {BookModel::SourceStoreBorrow, BookModel::SourceBought, true},
        {BookModel::SourceStoreBorrow, BookModel::SourceStoreBorrow, true},
        {BookModel::SourceBuyBorrow, BookModel::SourceStoreBorrow, false},
        {BookModel::SourceBuyBorrow, BookModel::SourceTrial, false},
        {BookModel::SourceBuyBorrow, BookModel::SourceGift, true},
        {BookModel::SourceSubscription, BookModel::SourceBuyBorrow, false},
        {BookModel::SourceSubscription, BookModel::SourceStoreBorrow, false},
        {BookModel::SourceSubscription, BookModel::SourceBought, true},
        {BookModel::SourceBought, BookModel::SourceTrial, false},
        {BookModel::SourceBought, BookModel::SourceSubscription, false},
        {BookModel::SourceBoughtWithoutAccount, BookModel::SourceStoreBorrow, false},
        {BookModel::SourceGift, BookModel::SourceBuyBorrow, false},
        {BookModel::SourceGift, BookModel::SourceBought, true},
        {BookModel::SourceTrial, BookModel::SourceSubscription, true},
        {BookModel::SourceTrial, BookModel::SourceStoreBorrow, true},
        {BookModel::SourceNotSet, BookModel::SourceTrial, true},
    };
    // Each case takes its own number, from 101 to 119, so a copy stored for an earlier pair can't
    // be found by a later one.
    qint64 bookID = 100;
    for (const Case& c : cases) {
        ++bookID;
        // Unpacked in all cases, so a download title comes from the mismatch of sources and not
        // from a book that was never unpacked.
        storeRow(bookID, c.storedSource, true);
        // Finished is tried as well as none, since a finished state doesn't make up for a copy of
        // the wrong kind.
        for (const int state : {DownloadAssistant::StateFinished, DownloadAssistant::StateNone}) {
            const std::shared_ptr<BookModel> held = listItem(bookID, c.itemSource);
            BookModel& item = *held;
            item.setDownloadState(state);
            expectShown(item, c.found ? kRead : kDownload,
                        "item " + std::to_string(c.itemSource) + " stored " +
                            std::to_string(c.storedSource) + " state " + std::to_string(state));
        }
    }
}

TEST_F(DownloadRowStateTest, CloudDocumentsAreFoundByIdOrDigest) {
    Document stored;
    stored.setServerID(77);
    stored.setFilePath(QStringLiteral("Yun/kept.pdf"));
    stored.setOpfMD5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    RXDBManager::sharedInstance().addYunDocument(stored, kPin);
    // The database gives out the id, so it is read back through the server id. It must be above 0,
    // as the cases below use 0 for an item without one.
    const qint64 documentID = RXDBManager::sharedInstance().documentIDInDocBindWithServerID(77);
    ASSERT_GT(documentID, 0);

    struct Case {
        qint64 documentID;
        const char* md5;
        bool found;
    };
    // With a document id the digest isn't consulted: documentID + 100 fails although its digest
    // matches. With id 0 the digest decides, so the third case is found and the fourth isn't.
    const std::vector<Case> cases{
        {documentID, "", true},
        {documentID + 100, "0123456789abcdef0123456789abcdef", false}, // the id decides
        {0, "0123456789abcdef0123456789abcdef", true},
        {0, "ffffffffffffffffffffffffffffffff", false},
    };
    for (const Case& c : cases) {
        auto document = std::make_shared<Document>(c.documentID);
        // The server id equals the stored one in all four cases, yet two aren't found, so it
        // doesn't count as a match by itself.
        document->setServerID(77);
        document->setOpfMD5(QString::fromLatin1(c.md5));
        const std::shared_ptr<BookModel> held = BookModel::initWithDocument(document);
        BookModel& item = *held;
        item.setDownloadState(DownloadAssistant::StateFinished);
        expectShown(item, c.found ? kRead : kDownload,
                    "document " + std::to_string(c.documentID) + " " + c.md5);
    }
}

TEST(PCDownloadCellInfoTest, StartsEmptyAndKeepsRows) {
    PCDownloadCellInfo info;
    EXPECT_EQ(info.bookId(), 0);
    EXPECT_EQ(info.serverID(), 0);
    EXPECT_EQ(info.progress(), 0.0F);
    EXPECT_TRUE(info.nonSearchIndexes().empty());
    EXPECT_TRUE(info.searchIndexes().empty());
    // The inserts go through the accessors into the record's own sets, so those must return
    // references. Adding 3 twice leaves one entry.
    info.nonSearchIndexes().insert(3);
    info.nonSearchIndexes().insert(3);
    info.searchIndexes().insert(0);
    EXPECT_EQ(info.nonSearchIndexes(), PCDownloadCellInfo::IndexSet{3});
    EXPECT_EQ(info.searchIndexes(), PCDownloadCellInfo::IndexSet{0});
}

} // namespace

} // namespace downloadrowstatetest
