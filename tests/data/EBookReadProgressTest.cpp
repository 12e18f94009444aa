/*
 * Checks reading positions built from server JSON, book models, database rows and direct setters.
 * One object holds both kinds of position, and the chapter idref decides which: filled means EPUB
 * with chapter, paragraph and offset, empty means PDF with a page. Comparison, sameness and
 * decoding depend on that rule, so the helpers below build one kind or the other by setting or
 * omitting the idref. Only the row test goes through the shared database.
 */
#include "src/data/EBookReadProgress.h"

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace ebookreadprogresstest {

using namespace datatest;

namespace {

// The pin is passed separately because it is not part of the JSON. A parse failure is recorded
// with EXPECT, since ASSERT cannot be used in a function that returns a value.
std::shared_ptr<EBookReadProgress> decode(const char* json) {
    const auto parsed = platform::Json::parseObject(QByteArray(json));
    EXPECT_TRUE(parsed.ok()) << json;
    return EBookReadProgress::initWithJSONDict(parsed.value, QStringLiteral("pin"));
}

// The default idref "c" is what makes the result an EPUB position; passing "" turns it into a PDF
// position that still carries the chapter numbers.
EBookReadProgress epub(qint64 chapter, qint64 paragraph, qint64 offset, const char* itemRef = "c") {
    EBookReadProgress progress;
    progress.setChapterIdx(chapter);
    progress.setChapterItemRef(QString::fromLatin1(itemRef));
    progress.setParaIdx(paragraph);
    progress.setOffsetInPara(offset);
    return progress;
}

// Leaves the idref empty, which is enough to make this a PDF position.
EBookReadProgress pdf(qint64 page) {
    EBookReadProgress progress;
    progress.setPdfPage(page);
    return progress;
}

} // namespace

TEST(EBookReadProgress, ServerPositionsDecodeFromJSONText) {
    // For type 1, x1 becomes the paragraph and y1 the offset inside it.
    const auto epubPosition = decode(R"({"ebookType": 1, "epubItem": "chap7", "x1": 12, "y1": 40,
                                         "percent": 0.5, "deviceTime": 1500000000})");
    EXPECT_TRUE(epubPosition->isEpubPosition());
    EXPECT_EQ(epubPosition->chapterItemRef(), QStringLiteral("chap7"));
    EXPECT_EQ(epubPosition->paraIdx(), 12);
    EXPECT_EQ(epubPosition->offsetInPara(), 40);
    EXPECT_FLOAT_EQ(epubPosition->percentInBook(), 0.5f);
    EXPECT_EQ(epubPosition->updateTime(), QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));
    EXPECT_EQ(epubPosition->userPin(), QStringLiteral("pin"));
    EXPECT_EQ(epubPosition->ebookID(), 0);
    EXPECT_EQ(epubPosition->documentID(), 0);
    // The JSON names the chapter only by its idref, so the index stays 0 after decoding and cannot
    // be relied on for ordering yet.
    EXPECT_EQ(epubPosition->chapterIdx(), 0);

    // The synchronisation sends the PDF offsets as "%f" texts.
    const auto pdfPosition = decode(R"({"ebookType": 2, "epubItem": "chap7", "x1": 12, "y1": 40,
        "offset": 7, "pdfScaling": 1.5, "pdfScalingLeft": "12.250000", "pdfScalingTop": "-3.500000",
        "percent": 0.5, "deviceTime": 1500000000.75})");
    // Type 2 ignores the EPUB keys even when they are present: "chap7" and x1 = 12 are dropped,
    // and "offset" supplies the page. The fraction of deviceTime survives as milliseconds, .75
    // becoming 750.
    EXPECT_FALSE(pdfPosition->isEpubPosition());
    EXPECT_TRUE(pdfPosition->chapterItemRef().isEmpty());
    EXPECT_EQ(pdfPosition->pdfPage(), 7);
    EXPECT_EQ(pdfPosition->paraIdx(), 0);
    EXPECT_DOUBLE_EQ(pdfPosition->pdfZoom(), 1.5);
    EXPECT_EQ(pdfPosition->pdfOffset(), QPointF(12.25, -3.5));
    EXPECT_EQ(pdfPosition->updateTime().toMSecsSinceEpoch(), 1500000000750);

    // Nulls and absent keys read as zero, and the page is accepted as text, "3" giving 3. A
    // missing time becomes the epoch, not an invalid date.
    const auto empty = decode(R"({"ebookType": null, "percent": null, "offset": "3"})");
    EXPECT_FALSE(empty->isEpubPosition()) << "no type decodes as a PDF position";
    EXPECT_EQ(empty->pdfPage(), 3);
    EXPECT_EQ(empty->percentInBook(), 0.f);
    EXPECT_EQ(empty->updateTime().toMSecsSinceEpoch(), 0);
    // The type may also arrive as text. Without the other keys, the position fields keep their
    // empty defaults.
    const auto bare = decode(R"({"ebookType": "1"})");
    EXPECT_TRUE(bare->chapterItemRef().isEmpty());
    EXPECT_EQ(bare->paraIdx(), 0);
}

TEST(EBookReadProgress, OrderAndSameness) {
    struct Case {
        EBookReadProgress mine;
        EBookReadProgress theirs;
        int order;
        bool same;
    };
    // EPUB order is settled by chapter index, then paragraph, then offset, so (3, 6, 0) is after
    // (3, 5, 99) and a later part counts only when the earlier ones tie. Because sameness uses the
    // idref instead of the index, the two answers can disagree: idrefs "a" and "b" at equal
    // numbers give order 0 but are not the same, while chapters 1 and 4 sharing "a" give -1 and
    // are the same. Code that needs sameness must not test for order 0.
    const Case cases[] = {
        {epub(3, 5, 10), epub(3, 5, 2), 1, false},
        {epub(3, 5, 2), epub(3, 5, 10), -1, false},
        {epub(3, 5, 10), epub(3, 5, 10), 0, true},
        {epub(3, 6, 0), epub(3, 5, 99), 1, false},
        {epub(2, 99, 99), epub(3, 0, 0), -1, false},
        // The chapter compares by index, sameness by idref.
        {epub(3, 5, 10, "a"), epub(3, 5, 10, "b"), 0, false},
        {epub(1, 5, 10, "a"), epub(4, 5, 10, "a"), -1, true},
        {pdf(7), pdf(7), 0, true},
        {pdf(8), pdf(7), 1, false},
        // An empty idref makes it a PDF position, whatever else it holds.
        {epub(9, 9, 9, ""), pdf(0), 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mine.compareWithOtherProgress(c.theirs), c.order)
            << qPrintable(c.mine.description());
        EXPECT_EQ(c.mine.isSamePositionWith(c.theirs), c.same) << qPrintable(c.mine.description());
    }
}

TEST(EBookReadProgress, NonFiniteFractionsReadAsZero) {
    EBookReadProgress progress;
    // NaN and both infinities are listed because each needs catching: NaN fails ordinary range
    // comparisons, and the infinities differ in sign.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        progress.setPercentInBook(bad);
        EXPECT_EQ(progress.percentInBook(), 0.f);
    }
    // An ordinary fraction set after the bad ones reads back unchanged, so no bad value lingers.
    progress.setPercentInBook(0.3f);
    EXPECT_FLOAT_EQ(progress.percentInBook(), 0.3f);
}

TEST(EBookReadProgress, CopiesLeaveThePDFViewAndServerIdsBehind) {
    EBookReadProgress progress = epub(1, 2, 3);
    progress.setUserID(4);
    progress.setDocServerID(5);
    progress.setPdfZoom(2);
    progress.setPdfOffset(QPointF(1, 1));
    progress.setPdfPage(6);
    progress.setDocOPFMD5(QStringLiteral("m"));
    progress.setPrivateSetting(2);
    progress.setUpdateTime(QDateTime::fromSecsSinceEpoch(10, Qt::UTC));
    const auto copy = progress.copy();
    // These four were set to non-zero values above, so zeros show that the copy leaves them out.
    // The page, by contrast, is carried over.
    EXPECT_EQ(copy->userID(), 0);
    EXPECT_EQ(copy->docServerID(), 0);
    EXPECT_EQ(copy->pdfZoom(), 0.0);
    EXPECT_EQ(copy->pdfOffset(), QPointF());
    EXPECT_EQ(copy->pdfPage(), 6);
    EXPECT_EQ(copy->docOPFMD5(), QStringLiteral("m"));
    EXPECT_EQ(copy->privateSetting(), 2);
    EXPECT_EQ(copy->updateTime(), progress.updateTime());
    // Losing zoom and offset does not affect sameness, which for this EPUB position rests on
    // idref, paragraph and offset.
    EXPECT_TRUE(copy->isSamePositionWith(progress));
    EXPECT_TRUE(progress.description().contains(QStringLiteral("percentInBook:0.00")));
}

TEST(EBookReadProgress, APositionOfABookOrOfItsDocument) {
    BookModel store;
    store.setBookID(42);
    store.setUserPin(QStringLiteral("u"));
    // A book without a document is identified by its book id and uses the book's own pin.
    const auto ofBook = EBookReadProgress::initWithBookModel(store);
    EXPECT_EQ(ofBook->ebookID(), 42);
    EXPECT_EQ(ofBook->documentID(), 0);
    EXPECT_EQ(ofBook->userPin(), QStringLiteral("u"));

    auto document = Document::initWithDocumentID(9);
    document->setUserPin(QStringLiteral("d"));
    // When the book wraps a document, the document id identifies the position and the book id
    // stays 0. The pin "d" comes from the document.
    const auto ofDocument =
        EBookReadProgress::initWithBookModel(*BookModel::initWithDocument(document));
    EXPECT_EQ(ofDocument->ebookID(), 0);
    EXPECT_EQ(ofDocument->documentID(), 9);
    EXPECT_EQ(ofDocument->userPin(), QStringLiteral("d"));
}

TEST(EBookReadProgress, RowsReadTheDocumentIdOnlyWithoutABookId) {
    // Row 1 fills both ids to show which one wins. Row 2 has book id 0 and nulls elsewhere, to
    // show the fallback and the defaults.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO ebookprogress (id, book_id, document_id, user_pin, "
                            "total_percent, chapter_idx, chapter_itemref, para_idx, "
                            "offset_in_para, update_time, is_private, pdf_page, pdf_zoom, "
                            "pdf_x_percent, pdf_y_percent) VALUES (1, 5, 6, 'u', 0.25, 2, "
                            "'c', -3, 4, 1500000000.5, 2, 8, 1.5, 0.1, 0.2), (2, 0, 6, "
                            "'u', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                            "NULL, NULL)")));
    std::vector<std::shared_ptr<EBookReadProgress>> rows;
    // Rows are parsed inside the callback, while the queue lends out the database that the result
    // set reads from. The parsed objects are kept outside and stay usable afterwards.
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet result =
            db.executeQuery(QStringLiteral("SELECT * FROM ebookprogress ORDER BY id"));
        rows = RXDBManager::parseReadProgressEntity(result);
    });
    // Stops the test here on a wrong count, since the indexing below would otherwise read past the
    // end.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->ebookID(), 5);
    // The stored document id 6 is ignored because book id 5 is present; row 2, with book id 0,
    // does report document 6.
    EXPECT_EQ(rows[0]->documentID(), 0);
    EXPECT_FLOAT_EQ(rows[0]->percentInBook(), 0.25f);
    EXPECT_EQ(rows[0]->chapterIdx(), 2);
    EXPECT_EQ(rows[0]->paraIdx(), -3) << "widened with its sign";
    EXPECT_EQ(rows[0]->updateTime().toMSecsSinceEpoch(), 1500000000500);
    EXPECT_EQ(rows[0]->privateSetting(), 2);
    EXPECT_EQ(rows[0]->pdfPage(), 8);
    EXPECT_EQ(rows[0]->pdfOffset(), QPointF(0.1, 0.2));
    EXPECT_EQ(rows[1]->documentID(), 6);
    EXPECT_TRUE(rows[1]->chapterItemRef().isNull());
    // A null time in a row gives an invalid date, unlike missing JSON time, which decodes to the
    // epoch. Code handling both sources must allow for either.
    EXPECT_FALSE(rows[1]->updateTime().isValid());
}

} // namespace ebookreadprogresstest
