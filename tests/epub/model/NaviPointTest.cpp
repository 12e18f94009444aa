// Table-of-contents entries: their target's file and anchor, the chapter link, and the
// anchor offset resolved from the stored anchor table or the styled text.

#include "src/epub/NaviPoint.h"

#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/ChapterRecord.h"
#include "src/data/RXDBManager.h"
#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/epub/layout/KXHTMLAttributedStringBuilder.h"
#include "src/epub/layout/KXHTMLElement.h"

#include <gtest/gtest.h>

namespace navipointtest {

using platform::AttributedString;

namespace {

// Checks how an entry of the table of contents turns its target into a file path, an anchor and a
// character offset in its chapter. An entry gets its chapter through setChapter, and its offset is
// resolved through that chapter's pagesInfo. The tests supply one source at a time, the saved
// anchor table, an anchor run in the styled text or the text's own offset table, so a right answer
// shows that this source was read.
constexpr qint64 kNotFound = NaviPoint::kNotFound;

// Builds a new object on every call, so two chapters with the same index can stand for two
// openings of one book. The path is the same for every index.
std::shared_ptr<Chapter> chapterAt(qint64 index) {
    return std::make_shared<Chapter>(QStringLiteral("Text/ch02.xhtml"),
                                     QStringLiteral("ch%1").arg(index),
                                     QStringLiteral("Text/ch02.xhtml"), index, 9);
}

} // namespace

// The path is percent-encoded, slash included, but an existing %20 does not become %2520. With two
// # signs the path ends at the first and the anchor starts after the last, so "#a#b" gives "b".
TEST(NaviPoint, TargetFileAndAnchor) {
    const struct {
        QString target;
        QString base;
        QString anchor;
    } cases[] = {
        {QStringLiteral("Text/ch02.xhtml#sec3"), QStringLiteral("Text%2Fch02.xhtml"),
         QStringLiteral("sec3")},
        {QStringLiteral("Text/ch02.xhtml"), QStringLiteral("Text%2Fch02.xhtml"), QString()},
        {QStringLiteral("Text/Chapter 1.xhtml"), QStringLiteral("Text%2FChapter%201.xhtml"),
         QString()},
        // Escapes already written stay as they are.
        {QStringLiteral("Text/Chapter%201.xhtml#a#b"), QStringLiteral("Text%2FChapter%201.xhtml"),
         QStringLiteral("b")},
        {QStringLiteral("#top"), QStringLiteral(""), QStringLiteral("top")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.target.toStdString());
        const NaviPoint point(1, 0, test.target);
        EXPECT_EQ(point.baseSRCPath(), test.base);
        EXPECT_EQ(point.anchorName(), test.anchor);
        // QString equality treats null and empty as the same, so the null state needs its own
        // check.
        EXPECT_EQ(point.anchorName().isNull(), test.anchor.isNull());
    }
    EXPECT_TRUE(NaviPoint(1, 0, QString()).baseSRCPath().isNull());
}

TEST(NaviPoint, WithoutAChapterNothingResolves) {
    NaviPoint point(3, 2, QStringLiteral("notes.xhtml#n1"));
    EXPECT_EQ(point.chapterID(), kNotFound);
    EXPECT_EQ(point.offsetInChapter(), kNotFound);
    EXPECT_FALSE(point.hasChapterContent());
    // The constructor's 3 and 2 are the play order and the level, in that order.
    EXPECT_TRUE(point.description().endsWith(QStringLiteral(" 3 2 ")));

    const auto chapter = chapterAt(4);
    point.setChapter(chapter);
    EXPECT_EQ(point.chapterID(), 4);
    // Clearing the chapter drops the pointer but keeps the ID taken from it, so 4 is still
    // reported.
    point.setChapter(nullptr);
    EXPECT_EQ(point.chapterID(), 4);
    EXPECT_FALSE(point.chapter());
}

TEST(NaviPoint, AnEntryWithoutAnchorPointsAtTheChapterStart) {
    const auto chapter = chapterAt(0);
    NaviPoint point(1, 0, QStringLiteral("Text/ch02.xhtml"));
    point.setChapter(chapter);
    // Offset 0 is a real position here, distinct from kNotFound, so the entry counts as having
    // content.
    EXPECT_EQ(point.offsetInChapter(), 0);
    EXPECT_TRUE(point.hasChapterContent());
    // Nothing was laid out for it.
    EXPECT_FALSE(chapter->pagesInfo()->heldAttriStr());
}

TEST(NaviPoint, AnchorsFromTheStoredTableWithoutBuildingText) {
    // The pagination is saved with the reader's current style as its type, so the test does not
    // depend on a fixed style number.
    const qint64 style = ReaderManager::sharedManager().readStyle();
    const auto source = chapterAt(2);
    // The 9 is the same one chapterAt passes to the chapters it builds.
    RXDBManager::sharedInstance().saveChaptersToDatabase(9, {source->record()});
    auto stored = ChapterPagesInfo::initWithType(style);
    stored->setPageRanges(std::vector<platform::TextRange>{{0, 10}});
    stored->setAnchorPositionsDict({{QStringLiteral("sec3"), 7}});
    ASSERT_TRUE(RXDBManager::sharedInstance().saveChapterInfoToDatabase(*source, stored));

    // A chapter as a later opening builds it: its pagination comes from the cache.
    const auto chapter = chapterAt(2);
    NaviPoint point(1, 1, QStringLiteral("Text/ch02.xhtml#sec3"));
    point.setChapter(chapter);
    EXPECT_EQ(point.offsetInChapter(), 7);
    // With no styled text held there was nothing to search, so the 7 can only have come from the
    // saved table.
    EXPECT_FALSE(chapter->pagesInfo()->heldAttriStr());
}

TEST(NaviPoint, AnchorsFromTheStyledTextAndTheirCopies) {
    const auto chapter = chapterAt(0);
    AttributedString text(QStringLiteral("abc\ndef\n"));
    text.addAttribute(KXHTMLElement::kAnchorKey, platform::AttributeValue(QStringLiteral("here")),
                      {5, 2});
    chapter->pagesInfo()->setAttriStr(std::make_shared<const AttributedString>(text));

    auto point = std::make_shared<NaviPoint>(2, 1, QStringLiteral("Text/ch02.xhtml#here"));
    point->setChapter(chapter);
    point->setPointID(6);
    point->setTitle(QStringLiteral("Here"));
    // The copy is taken before the original is asked for its offset, so its 5 below is not an
    // answer handed on from there.
    const auto copy = point->copy();
    // The anchor run {5, 2} starts at the e of "def", and the offset is the run's start.
    EXPECT_EQ(point->offsetInChapter(), 5);
    // The copy points at the same chapter object, not at a duplicate.
    EXPECT_EQ(copy->chapter(), chapter);
    EXPECT_EQ(copy->chapterID(), 0);
    EXPECT_EQ(copy->pointID(), 6);
    EXPECT_EQ(copy->title(), QStringLiteral("Here"));
    EXPECT_EQ(copy->level(), 1u);
    EXPECT_EQ(copy->playOrder(), 2);
    EXPECT_EQ(copy->offsetInChapter(), 5);

    NaviPoint missing(3, 1, QStringLiteral("Text/ch02.xhtml#nowhere"));
    missing.setChapter(chapter);
    EXPECT_EQ(missing.offsetInChapter(), kNotFound);
    EXPECT_FALSE(missing.hasChapterContent());
    // Not found is tried again: a text that gained the anchor resolves it.
    text.addAttribute(KXHTMLElement::kAnchorKey,
                      platform::AttributeValue(QStringLiteral("nowhere")), {1, 1});
    // The chapter holds its own copy of the text, so the attribute added to the local one reaches
    // it only when the text is set again.
    chapter->pagesInfo()->setAttriStr(std::make_shared<const AttributedString>(text));
    EXPECT_EQ(missing.offsetInChapter(), 1);
}

TEST(NaviPoint, AnchorsOfBlockElementsFromTheTextsOwnTable) {
    // The builder lists a section's id in its table at index 0, with no anchor run for it.
    const auto chapter = chapterAt(0);
    // "title" and its line break fill 0 to 5, so the body starts at 6, the offset listed in the
    // table.
    AttributedString text(QStringLiteral("title\nbody\n"));
    text.addAttribute(KXHTMLAttributedStringBuilder::kAnchorOffsetKey,
                      platform::AttributeValue(QVariantMap{{QStringLiteral("section2"), 6}}),
                      {0, 1});
    chapter->pagesInfo()->setAttriStr(std::make_shared<const AttributedString>(text));
    NaviPoint point(1, 0, QStringLiteral("Text/ch02.xhtml#section2"));
    point.setChapter(chapter);
    EXPECT_EQ(point.offsetInChapter(), 6);
}

} // namespace navipointtest
