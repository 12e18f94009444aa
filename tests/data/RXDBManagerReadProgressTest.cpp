// Saving and reading reading positions.

#include "tests/data/DataTestSupport.h"

#include "src/data/EBookReadProgress.h"

#include <gtest/gtest.h>

#include <limits>

namespace rxdbmanagerreadprogresstest {

using namespace datatest;

namespace {

// Saves reading positions and reads them back by entity id, where a positive id is a store book, a
// negative one a document and 0 nothing. A save updates the account's row or inserts a missing
// one, carries a document's position over to documents with the same digest, and stamps the time
// on a matching shelf entry. The helpers build positions in memory or put bare rows into the
// tables, so a test can choose whether a save meets an existing row.
const QString kPin = QStringLiteral("reader");
// Whole seconds in UTC, so the time survives storage as a number and can be compared exactly.
const QDateTime kTime = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

// Zoom and offset are set as well, although a first save does not store the zoom; the tests use
// this to tell an insert from an update.
std::shared_ptr<EBookReadProgress> bookPosition(qint64 bookID, qint64 paragraph) {
    auto progress = std::make_shared<EBookReadProgress>();
    progress->setEbookID(bookID);
    progress->setUserPin(kPin);
    progress->setChapterIdx(3);
    progress->setChapterItemRef(QStringLiteral("chap3"));
    progress->setParaIdx(paragraph);
    progress->setOffsetInPara(10);
    progress->setPercentInBook(0.5f);
    progress->setPdfPage(0);
    progress->setPdfZoom(1.5);
    progress->setPdfOffset(QPointF(3, 4));
    progress->setUpdateTime(kTime);
    return progress;
}

// No book id is set, which leaves the document id to decide the entity. The digest is what links
// it to its copies.
std::shared_ptr<EBookReadProgress> documentPosition(qint64 documentID, const QString& md5,
                                                    qint64 page) {
    auto progress = std::make_shared<EBookReadProgress>();
    progress->setDocumentID(documentID);
    progress->setDocOPFMD5(md5);
    progress->setUserPin(kPin);
    progress->setPdfPage(page);
    progress->setPercentInBook(0.75f);
    progress->setUpdateTime(kTime);
    return progress;
}

void addDocument(qint64 id, const QString& md5) {
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO document (id, file_path, opf_md5) VALUES (?, ?, ?)"),
             {id, QStringLiteral("d%1.pdf").arg(id), md5}));
}

// Creates a row with no position yet, so that a later save for this document and account has
// something to update.
void addEmptyPosition(qint64 documentID, const QString& pin = kPin) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (document_id, user_pin, "
                                    "update_time) VALUES (?, ?, 0)"),
                     {documentID, pin}));
}

} // namespace

TEST(RXDBManagerReadProgress, AFirstSaveInsertsAndTheSecondUpdates) {
    setCurrentUserPin(kPin);
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*bookPosition(42, 5)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE book_id=42")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT document_id FROM ebookprogress")), 0);
    // The position has zoom 1.5, but an insert leaves the column NULL, which is read back below as
    // 0.0.
    EXPECT_TRUE(isNull(QStringLiteral("SELECT pdf_zoom FROM ebookprogress"))) << "no zoom yet";

    auto stored = manager().progressInfoWithEbookID(42, kPin);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ebookID(), 42);
    EXPECT_EQ(stored->chapterItemRef(), QStringLiteral("chap3"));
    EXPECT_EQ(stored->paraIdx(), 5);
    EXPECT_EQ(stored->updateTime(), kTime);
    EXPECT_EQ(stored->pdfZoom(), 0.0);
    EXPECT_TRUE(stored->docOPFMD5().isEmpty());

    // The row exists now, so this save takes the update path, which also writes the zoom and
    // offset.
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*bookPosition(42, 9)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebookprogress")), 1);
    stored = manager().progressInfoWithEbookID(42, kPin);
    EXPECT_EQ(stored->paraIdx(), 9);
    EXPECT_EQ(stored->pdfZoom(), 1.5);
    EXPECT_EQ(stored->pdfOffset(), QPointF(3, 4));
    EXPECT_DOUBLE_EQ(manager().totalPercentInBook(42), 0.5);
}

TEST(RXDBManagerReadProgress, DocumentsWithEqualDigestsMoveTogether) {
    addDocument(1, QStringLiteral("same"));
    addDocument(2, QStringLiteral("same"));
    addDocument(3, QStringLiteral("other"));
    for (qint64 id : {1, 2, 3}) {
        addEmptyPosition(id);
    }
    // Same document and digest but another account, whose position must stay where it is.
    addEmptyPosition(2, QStringLiteral("another user"));

    ASSERT_TRUE(
        manager().saveReadProgressToDatabase(*documentPosition(1, QStringLiteral("same"), 7)));
    // Reads as document:page. Documents 1 and 2 share the digest and move to page 7, while
    // document 3 keeps 0.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(p) FROM (SELECT document_id || ':' || "
                                  "pdf_page AS p FROM ebookprogress WHERE user_pin=? ORDER BY "
                                  "document_id)"),
                   {kPin}),
              QStringLiteral("1:7,2:7,3:0"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT pdf_page FROM ebookprogress WHERE user_pin='another user'")),
        0);
    const auto copy = manager().progressInfoWithEbookID(-2, kPin);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->documentID(), 2);
    EXPECT_EQ(copy->ebookID(), 0);
    EXPECT_FLOAT_EQ(copy->percentInBook(), 0.75f);
}

TEST(RXDBManagerReadProgress, ADocumentWithoutItsOwnRowMovesItsCopiesAndKeepsItsPosition) {
    addDocument(1, QStringLiteral("same"));
    addDocument(2, QStringLiteral("same"));
    addEmptyPosition(2);
    // Document 1 has no row, but its copy has. Updating the copy must not pass for having saved
    // document 1, so a row is inserted for it too.
    ASSERT_TRUE(
        manager().saveReadProgressToDatabase(*documentPosition(1, QStringLiteral("same"), 4)));
    EXPECT_EQ(number(QStringLiteral("SELECT pdf_page FROM ebookprogress WHERE document_id=2")), 4);
    const auto own = manager().progressInfoWithEbookID(-1, kPin);
    ASSERT_TRUE(own) << "the saved position is not lost";
    EXPECT_EQ(own->pdfPage(), 4);
}

TEST(RXDBManagerReadProgress, SavingStampsTheShelfEntryWhenThereIsOne) {
    // Two shelf entries share the number 42 and differ in item_type; a book position may stamp
    // just the one with type 0.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, user_pin) VALUES "
                                    "(0, 42, ?), (1, 42, ?)"),
                     {kPin, kPin}));
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*bookPosition(42, 1)));
    EXPECT_EQ(real(QStringLiteral("SELECT access_time FROM bookshelf WHERE item_type=0")),
              1700000000.0);
    EXPECT_TRUE(isNull(QStringLiteral("SELECT access_time FROM bookshelf WHERE item_type=1")));

    // Book 43 is not on the shelf. The save still succeeds, and no shelf entry is created for it.
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*bookPosition(43, 1)));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE access_time IS NOT NULL")), 1)
        << "no entry, nothing stamped";
}

TEST(RXDBManagerReadProgress, ANonFiniteFractionIsStoredAsZero) {
    auto progress = bookPosition(42, 1);
    // SQLite would store a NaN as NULL, so the fraction has to be replaced before it is written.
    progress->setPercentInBook(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*progress));
    EXPECT_EQ(real(QStringLiteral("SELECT total_percent FROM ebookprogress")), 0.0);
    // The row exists by now, so infinity tests the update path where NaN tested the insert.
    progress->setPercentInBook(std::numeric_limits<float>::infinity());
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*progress));
    EXPECT_EQ(real(QStringLiteral("SELECT total_percent FROM ebookprogress")), 0.0);
}

TEST(RXDBManagerReadProgress, EntityZeroNamesNothing) {
    // Gives the table a document row with book id 0, which a careless lookup for entity 0 would
    // find.
    addEmptyPosition(5);
    auto nothing = std::make_shared<EBookReadProgress>();
    nothing->setUserPin(kPin);
    EXPECT_FALSE(manager().saveReadProgressToDatabase(*nothing));
    EXPECT_FALSE(manager().progressInfoWithEbookID(0, kPin))
        << "book_id 0 would otherwise match a document's row";
    EXPECT_EQ(manager().readPrivateSettingWithEbookID(0, kPin), 0);
    EXPECT_FALSE(manager().saveReadPrivateOption(true, 0, kPin));
    EXPECT_FALSE(manager().progressInfoWithEbookID(77, kPin));
}

// totalPercentInBook takes no account, so the same call must give 0.3 or 0.9 depending on who is
// current.
TEST(RXDBManagerReadProgress, TheFractionReadIsTheCurrentUsers) {
    addEmptyPosition(5);
    addEmptyPosition(5, QStringLiteral("other"));
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE ebookprogress SET total_percent = 0.3 WHERE user_pin=?"), {kPin}));
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE ebookprogress SET total_percent = 0.9 WHERE user_pin='other'")));
    setCurrentUserPin(kPin);
    EXPECT_DOUBLE_EQ(manager().totalPercentInBook(-5), 0.3);
    setCurrentUserPin(QStringLiteral("other"));
    EXPECT_DOUBLE_EQ(manager().totalPercentInBook(-5), 0.9);
    // A positive 5 is store book 5, which has no row, and a missing row reads as 0.0.
    EXPECT_DOUBLE_EQ(manager().totalPercentInBook(5), 0.0);
}

TEST(RXDBManagerReadProgress, TheNoteSharingChoiceChangesOnlyExistingRows) {
    EXPECT_TRUE(manager().saveReadPrivateOption(false, 42, kPin)) << "ran, matched nothing";
    // 0 means no choice has been stored, which is why the two choices use 1 and 2.
    EXPECT_EQ(manager().readPrivateSettingWithEbookID(42, kPin), 0);
    ASSERT_TRUE(manager().saveReadProgressToDatabase(*bookPosition(42, 1)));
    addEmptyPosition(6);
    struct Case {
        qint64 entity;
        bool isPrivate;
        qint64 stored;
    };
    // Private is stored as 1 and shared as 2. Book 42 goes from 2 to 1, which shows that a choice
    // can be changed, and document 6 is reached through -6.
    for (const Case& c : {Case{42, false, 2}, Case{42, true, 1}, Case{-6, false, 2}}) {
        EXPECT_TRUE(manager().saveReadPrivateOption(c.isPrivate, c.entity, kPin));
        EXPECT_EQ(manager().readPrivateSettingWithEbookID(c.entity, kPin), c.stored) << c.entity;
    }
    ASSERT_TRUE(manager().progressInfoWithEbookID(-6, kPin));
    EXPECT_EQ(manager().progressInfoWithEbookID(-6, kPin)->privateSetting(), 2);
}

} // namespace rxdbmanagerreadprogresstest
