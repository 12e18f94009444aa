// Stored paginations per chapter and reading style: written once, read back with ranges,
// anchors and page offsets, and the book-wide figures.

#include "src/data/ChapterRecord.h"
#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"

#include "platform/core/KeyedArchiver.h"

#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>

namespace rxdbmanagerchapterpaginationtest {

using namespace datatest;
using platform::TextRange;

namespace {

// Covers the pagesinfo table, which holds one pagination per chapter and reading style. The tests
// make a Chapter and a ChapterPagesInfo with the helpers, save them through
// saveChapterInfoToDatabase and read them back per chapter or as figures for the whole book. Page
// offsets and totals are worked out from the stored rows, so they depend on which chapters have
// been saved so far. Rows that saving would not produce are inserted with SQL.
constexpr qint64 kStyle = 4242;

// The index is part of the item reference, "item3" for 3, and the rows are found by that
// reference. A negative entityID makes it a chapter of a document.
std::shared_ptr<Chapter> chapter(qint64 entityID, qint64 index) {
    return std::make_shared<Chapter>(QStringLiteral("Text/ch%1.xhtml").arg(index),
                                     QStringLiteral("item%1").arg(index),
                                     QStringLiteral("Text/ch%1.xhtml").arg(index), index, entityID);
}

// A pagination of `pages` pages of 10 characters, with its text so that it is complete.
std::shared_ptr<ChapterPagesInfo> pagination(int pages, qint64 type = kStyle,
                                             const QVariantMap& anchors = {}) {
    auto pagesInfo = ChapterPagesInfo::initWithType(type);
    std::vector<TextRange> ranges;
    // Three pages give {0, 10}, {10, 10} and {20, 10}, without gaps or overlap; 0 pages give an
    // empty list.
    for (int i = 0; i < pages; ++i) {
        ranges.push_back({i * 10, 10});
    }
    pagesInfo->setPageRanges(ranges);
    pagesInfo->setAnchorPositionsDict(anchors);
    // The text is exactly as long as the ranges reach, 30 characters for three pages.
    pagesInfo->setAttriStr(
        std::make_shared<const platform::AttributedString>(QString(pages * 10, u'x')));
    return pagesInfo;
}

} // namespace

TEST(RXDBManagerChapterPagination, StoredOnceAndReadBack) {
    const auto ch = chapter(12, 0);
    EXPECT_FALSE(manager().pagesInfoOfChapterInStyle(*ch, kStyle));
    // A null pagination is refused with false, whereas a duplicate further down counts as success.
    EXPECT_FALSE(manager().saveChapterInfoToDatabase(*ch, nullptr));
    ASSERT_TRUE(manager().saveChapterInfoToDatabase(
        *ch, pagination(3, kStyle, {{QStringLiteral("sec"), 14}})));
    // A second pagination of the same chapter and style is not stored.
    EXPECT_TRUE(manager().saveChapterInfoToDatabase(*ch, pagination(5)));

    const auto loaded = manager().pagesInfoOfChapterInStyle(*ch, kStyle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->type(), kStyle);
    // 3 and not 5 shows that the first pagination was kept.
    EXPECT_EQ(loaded->pageCount(), 3);
    EXPECT_EQ(loaded->pagesRanges(), (std::vector<TextRange>{{0, 10}, {10, 10}, {20, 10}}));
    EXPECT_EQ(loaded->anchorPositionsDict(), (QVariantMap{{QStringLiteral("sec"), 14}}));
    EXPECT_EQ(loaded->pageOffsetInBook(), 0);
    // The chapter's text is not restored from the row; a loaded pagination has just ranges,
    // anchors and figures.
    EXPECT_FALSE(loaded->heldAttriStr());
    EXPECT_FALSE(manager().pagesInfoOfChapterInStyle(*ch, kStyle + 1));
    // The page count also sits in a column of its own, so totals can be had without unpacking the
    // ranges.
    EXPECT_EQ(number(QStringLiteral("SELECT pages_total FROM pagesinfo WHERE book_id=12 AND "
                                    "chapter_itemref='item0' AND read_style=?"),
                     {kStyle}),
              3);
}

TEST(RXDBManagerChapterPagination, PageOffsetsAndBookTotals) {
    // Chapters 0, 1 and 3 stored with 10, 12 and 7 pages; chapter 2 not yet.
    const int pages[] = {10, 12, 0, 7};
    for (qint64 i : {0, 1, 3}) {
        ASSERT_TRUE(manager().saveChapterInfoToDatabase(*chapter(12, i), pagination(pages[i])));
    }
    // The offset is the sum of the pages stored for earlier chapters: 10 + 12 = 22. Chapter 2 has
    // no row yet and adds nothing, so the offset can still grow.
    EXPECT_EQ(manager().pagesInfoOfChapterInStyle(*chapter(12, 3), kStyle)->pageOffsetInBook(), 22);
    // Later chapters do not count: chapter 1 has just the 10 pages of chapter 0 before it.
    EXPECT_EQ(manager().pagesInfoOfChapterInStyle(*chapter(12, 1), kStyle)->pageOffsetInBook(), 10);
    // 10 + 12 + 7 = 29; the missing chapter does not make this total unknown.
    EXPECT_EQ(manager().pageTotalCountWithEbookEntityID(12, kStyle), 29);
    EXPECT_EQ(manager().totalPageWithEntityID(12, kStyle), 29);
    EXPECT_EQ(manager().cachedPagesInfoCount(12, kStyle), 3);
    EXPECT_EQ(manager().cachedPagesInfoCount(12, kStyle + 1), 0);
    // The same rows read up front for a pass over the whole book.
    EXPECT_EQ(manager().storedPageCountsInStyle(12, kStyle),
              (QHash<QString, qint64>{{QStringLiteral("item0"), 10},
                                      {QStringLiteral("item1"), 12},
                                      {QStringLiteral("item3"), 7}}));
    EXPECT_TRUE(manager().storedPageCountsInStyle(12, kStyle + 1).isEmpty());
    EXPECT_TRUE(manager().storedPageCountsInStyle(13, kStyle).isEmpty());
    EXPECT_EQ(manager().totalPageWithEntityID(12, kStyle + 1), 0);
    EXPECT_EQ(manager().totalPageWithEntityID(13, kStyle), 0);

    // A stored chapter of 0 pages makes the book total unknown.
    ASSERT_TRUE(manager().saveChapterInfoToDatabase(*chapter(12, 2), pagination(0)));
    EXPECT_EQ(manager().pageTotalCountWithEbookEntityID(12, kStyle), -1);
    // Here the two totals part: this one goes on summing, 10 + 12 + 0 + 7 = 29, while the other
    // reports -1.
    EXPECT_EQ(manager().totalPageWithEntityID(12, kStyle), 29);
    // The empty chapter counts as cached, because its row exists.
    EXPECT_EQ(manager().cachedPagesInfoCount(12, kStyle), 4);
}

TEST(RXDBManagerChapterPagination, DocumentsCarryBothIds) {
    ASSERT_TRUE(manager().saveChapterInfoToDatabase(*chapter(-5, 0), pagination(2)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM pagesinfo WHERE book_id=-5 AND "
                                    "document_id=5")),
              1);
    ASSERT_TRUE(manager().saveChapterInfoToDatabase(*chapter(12, 0), pagination(2)));
    // Rows of store books carry 0 as document_id, so a search by document does not hit them.
    EXPECT_EQ(number(QStringLiteral("SELECT document_id FROM pagesinfo WHERE book_id=12")), 0);
    EXPECT_TRUE(manager().pagesInfoOfChapterInStyle(*chapter(-5, 0), kStyle));
    // Entity 5 is a store book, not document 5, and must not find the document's row.
    EXPECT_FALSE(manager().pagesInfoOfChapterInStyle(*chapter(5, 0), kStyle));
    EXPECT_EQ(manager().totalPageWithEntityID(-5, kStyle), 2);
}

TEST(RXDBManagerChapterPagination, MissingAndUnreadableBlobs) {
    // Plain SQL gets past saveChapterInfoToDatabase, so the blobs can be absent or damaged. Each
    // row claims 1 page in pages_total, whatever its blob holds.
    const auto insert = QStringLiteral(
        "INSERT INTO pagesinfo (book_id, document_id, chapter_itemref, chapter_order, "
        "read_style, pages_total, pages_info, anchors_info) VALUES (12, 0, ?, ?, ?, 1, ?, ?)");
    // Ranges are archived as a list of pairs, location and then length; this one is a single page
    // of 5 characters from 0.
    const QByteArray ranges = platform::KeyedArchiver::archivedDataWithRootObject(
        QVariant(QVariantList{QVariant(QVariantList{qint64(0), qint64(5)})}));
    ASSERT_TRUE(exec(insert, {QStringLiteral("item0"), 0, kStyle, ranges, QVariant()}));
    ASSERT_TRUE(
        exec(insert, {QStringLiteral("item1"), 1, kStyle, QByteArray("garbage"), QVariant()}));
    ASSERT_TRUE(exec(insert, {QStringLiteral("item2"), 2, kStyle, QVariant(), QVariant()}));

    const auto noAnchors = manager().pagesInfoOfChapterInStyle(*chapter(12, 0), kStyle);
    ASSERT_TRUE(noAnchors);
    EXPECT_EQ(noAnchors->pageCount(), 1);
    EXPECT_EQ(noAnchors->anchorPositionsDict(), QVariantMap());
    const auto garbage = manager().pagesInfoOfChapterInStyle(*chapter(12, 1), kStyle);
    ASSERT_TRUE(garbage);
    // An unreadable blob still yields an object, with -1 as its page count to set it apart from a
    // chapter of 0 pages.
    EXPECT_EQ(garbage->pageCount(), -1);
    // The offset comes from the pages_total of item0, which is 1, so the damaged blob does not
    // affect it.
    EXPECT_EQ(garbage->pageOffsetInBook(), 1);
    EXPECT_FALSE(manager().pagesInfoOfChapterInStyle(*chapter(12, 2), kStyle));
    // A row without ranges counts as not stored, so a pass over the book paginates it again.
    const auto counts = manager().storedPageCountsInStyle(12, kStyle);
    EXPECT_TRUE(counts.contains(QStringLiteral("item0")));
    EXPECT_FALSE(counts.contains(QStringLiteral("item2")));
}

TEST(RXDBManagerChapterPagination, AStoredPaginationAlwaysCarriesAnAnchorTable) {
    auto pagesInfo = ChapterPagesInfo::initWithType(kStyle);
    // No anchors are set here; the column must still be written as something other than NULL, and
    // it reads back as an empty map.
    pagesInfo->setPageRanges(std::vector<TextRange>{{0, 3}});
    pagesInfo->setAttriStr(
        std::make_shared<const platform::AttributedString>(QStringLiteral("abc")));
    ASSERT_TRUE(manager().saveChapterInfoToDatabase(*chapter(12, 0), pagesInfo));
    EXPECT_FALSE(isNull(QStringLiteral("SELECT anchors_info FROM pagesinfo WHERE book_id=12")));
    EXPECT_EQ(manager().pagesInfoOfChapterInStyle(*chapter(12, 0), kStyle)->anchorPositionsDict(),
              QVariantMap());
}

} // namespace rxdbmanagerchapterpaginationtest
