// The chapter table of a book entity: stored once, read back in spine order, broken lists
// dropped, and the paragraph counts.

#include "src/data/ChapterRecord.h"

#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>

namespace rxdbmanagerchaptertabletest {

using namespace datatest;

namespace {

// Covers chapterinfo, the table listing the chapters of a book entity in reading order. The helper
// makes a list with matching index, item reference and path; the tests save it, at times damage
// rows with SQL, and load it again. Saving does nothing while the entity already has rows, so what
// loading removes or leaves behind decides whether a later save can store a new list.
std::vector<ChapterRecord> spine(int count) {
    std::vector<ChapterRecord> chapters;
    for (int i = 0; i < count; ++i) {
        ChapterRecord chapter;
        chapter.chapterIndex = i;
        chapter.itemRef = QStringLiteral("item%1").arg(i);
        chapter.spinePath = QStringLiteral("Text/ch%1.xhtml").arg(i);
        chapters.push_back(chapter);
    }
    return chapters;
}

} // namespace

TEST(RXDBManagerChapterTable, StoresOnceAndLoadsInSpineOrder) {
    ASSERT_TRUE(manager().saveChaptersToDatabase(12, spine(3)));
    const auto loaded = manager().chaptersWithEbookEntityID(12);
    ASSERT_EQ(loaded.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i].chapterIndex, i);
        EXPECT_EQ(loaded[i].itemRef, QStringLiteral("item%1").arg(i));
        EXPECT_EQ(loaded[i].spinePath, QStringLiteral("Text/ch%1.xhtml").arg(i));
        // The row id is filled in by loading; spine() does not set it.
        EXPECT_GT(loaded[i].dbID, 0);
        // -1 in these three fields means not known yet, since saving the list supplies no such
        // figures.
        EXPECT_EQ(loaded[i].parasCount, -1);
        EXPECT_EQ(loaded[i].length, -1);
        EXPECT_EQ(loaded[i].offsetInBook, -1);
    }
    // A second list is not stored while one exists.
    EXPECT_TRUE(manager().saveChaptersToDatabase(12, spine(5)));
    EXPECT_EQ(manager().chaptersWithEbookEntityID(12).size(), 3u);
    // Entity 0 is neither a book nor a document, so nothing is stored for it and the call reports
    // failure.
    EXPECT_FALSE(manager().saveChaptersToDatabase(0, spine(1)));
    EXPECT_TRUE(manager().chaptersWithEbookEntityID(0).empty());
}

TEST(RXDBManagerChapterTable, DocumentRowsCarryBothIds) {
    ASSERT_TRUE(manager().saveChaptersToDatabase(-5, spine(2)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE book_id=-5 AND "
                                    "document_id=5")),
              2);
    EXPECT_EQ(manager().chaptersWithEbookEntityID(-5).size(), 2u);
    // Without the minus sign the id means store book 5, which has no chapters.
    EXPECT_TRUE(manager().chaptersWithEbookEntityID(5).empty());
}

TEST(RXDBManagerChapterTable, AMissingIdrefDropsTheWholeList) {
    ASSERT_TRUE(manager().saveChaptersToDatabase(12, spine(4)));
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE chapterinfo SET itemref=NULL WHERE book_id=12 AND playorder=2")));
    const auto loaded = manager().chaptersWithEbookEntityID(12);
    // Loading stops at the broken row: items 0 and 1 come back, while item 3 is lost although its
    // own row is intact.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].itemRef, QStringLiteral("item1"));
    // All four rows are deleted, including the two just returned. With no rows left, the next save
    // is free to store a full list.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE book_id=12")), 0);
}

TEST(RXDBManagerChapterTable, AbsoluteSpinePathsAreLeftOutButStayStored) {
    auto chapters = spine(3);
    // Paths starting at the root or at the home folder would lead out of the unpacked book, so
    // loading skips those chapters.
    chapters[1].spinePath = QStringLiteral("/etc/passwd");
    chapters[2].spinePath = QStringLiteral("~/x.html");
    ASSERT_TRUE(manager().saveChaptersToDatabase(12, chapters));
    const auto loaded = manager().chaptersWithEbookEntityID(12);
    ASSERT_EQ(loaded.size(), 1u);
    // Unlike a missing item reference, a skipped path does not cause the rows to be deleted.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE book_id=12")), 3);
}

TEST(RXDBManagerChapterTable, ParagraphCounts) {
    ASSERT_TRUE(manager().saveChaptersToDatabase(12, spine(2)));
    ASSERT_TRUE(manager().saveChaptersToDatabase(-5, spine(2)));
    ChapterRecord chapter = spine(2)[1];
    // The chapter has a row but no count yet, which gives -1; a chapter without a row gives 0, as
    // checked at the end.
    EXPECT_EQ(manager().savedChapterParasCount(chapter, 12), -1);
    chapter.parasCount = 31;
    ASSERT_TRUE(manager().saveChapterParasCountToDatabase(chapter, 12));
    EXPECT_EQ(manager().savedChapterParasCount(chapter, 12), 31);
    // Both entities have a chapter "item1", so the entity id has to be part of the match.
    EXPECT_EQ(manager().savedChapterParasCount(chapter, -5), -1);
    chapter.parasCount = 8;
    ASSERT_TRUE(manager().saveChapterParasCountToDatabase(chapter, -5));
    EXPECT_EQ(manager().savedChapterParasCount(chapter, -5), 8);
    EXPECT_EQ(manager().chaptersWithEbookEntityID(12)[1].parasCount, 31);

    ChapterRecord unknown;
    unknown.itemRef = QStringLiteral("nowhere");
    EXPECT_EQ(manager().savedChapterParasCount(unknown, 12), 0);
}

TEST(RXDBManagerChapterTable, AFailedInsertLeavesNoHalfWrittenList) {
    // The third row cannot be written: the list goes in whole or not at all.
    ASSERT_TRUE(exec(QStringLiteral(
        "CREATE TRIGGER refuse_chapter BEFORE INSERT ON chapterinfo WHEN NEW.itemref = 'item2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Items 0 and 1 come before the refused one. ABORT in SQLite undoes just the failing
    // statement, so rows written by earlier statements vanish only if the save rolls back as a
    // whole.
    EXPECT_FALSE(manager().saveChaptersToDatabase(12, spine(4)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE book_id=12")), 0);
    EXPECT_FALSE(manager().saveChaptersToDatabase(-5, spine(4)));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE document_id=5")), 0);

    // Once the cause is gone the next opening stores the list.
    ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER refuse_chapter")));
    EXPECT_TRUE(manager().saveChaptersToDatabase(12, spine(4)));
    EXPECT_EQ(manager().chaptersWithEbookEntityID(12).size(), 4u);
    // Other work on the queue is not left inside a transaction.
    EXPECT_TRUE(exec(QStringLiteral("BEGIN")));
    EXPECT_TRUE(exec(QStringLiteral("COMMIT")));
}

} // namespace rxdbmanagerchaptertabletest
