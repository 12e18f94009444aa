// Merging a new highlight with the reader's own notes of its chapter: which notes join, the
// range, ids, text and public flag of the kept note, its quote, and the notes it replaces.

#include "src/notes/NoteItemOperation.h"

#include "src/data/BookNoteItem.h"
#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace noteitemoperationtest {

namespace {

// One paragraph, so a note's offsets in it are its chapter offsets.
const QString kChapterText = QStringLiteral("0123456789abcdefghijABCDEFGHIJklmnopqrstUVWXYZ\n");

// Builds a chapter with no notes whose page info holds the text that a merged note's quote is
// compared with. Notes are pushed by the caller, whose order is the order in which they are
// considered for merging.
std::shared_ptr<Chapter> chapterWithText() {
    auto chapter = std::make_shared<Chapter>(QStringLiteral("Text/c.xhtml"), QStringLiteral("c"),
                                             QStringLiteral("Text/c.xhtml"), 0, 9);
    chapter->pagesInfo()->setAttriStr(
        std::make_shared<const platform::AttributedString>(kChapterText));
    return chapter;
}

// A note in short form. The range is half open, so {10, 20} covers characters 10 to 19, and a
// noteID of -1 stands for a note that has not been saved.
struct Mark {
    Mark(quint64 start, quint64 end, qint32 noteID = -1, bool shared = false, QString text = {})
        : start(start)
        , end(end)
        , noteID(noteID)
        , shared(shared)
        , text(std::move(text)) {}

    quint64 start;
    quint64 end; // one past the last character
    qint32 noteID;
    bool shared;
    QString text;
};

// The server id is derived from the note id, 2 giving 102 and -1 staying -1. Checking both after a
// merge shows that they were taken from the same note.
std::shared_ptr<BookNoteItem> note(const Mark& mark) {
    auto item = BookNoteItem::initWithEbookID(30, QStringLiteral("reader"));
    item->setChapterItemRef(QStringLiteral("c"));
    item->setStartOffsetInPara(mark.start);
    item->setEndOffsetInPara(mark.end);
    item->setNoteID(mark.noteID);
    item->setNoteServerID(mark.noteID == -1 ? -1 : mark.noteID + 100);
    item->setAllowedToShare(mark.shared);
    item->setNoteContent(mark.text);
    return item;
}

struct MergeCase {
    const char* name;
    std::vector<Mark> own;
    // The new highlight, merged against the own notes in list order.
    Mark added;
    // Nothing merged: the very note passed in comes back.
    bool sameObject;
    // The range, id, flag and text expected of the kept note. An id of -1 means that no saved note
    // was taken over.
    quint64 start;
    quint64 end;
    qint32 keptID;
    bool shared;
    QString text;
    // The saved notes that the kept one replaces, in list order. The note whose id is kept is not
    // among them.
    std::vector<qint32> deletedIDs;
};

// Ranges join when they overlap or their ends differ by at most one: for {10, 20}, a note ending
// at 9 or starting at 21 joins, one ending at 8 does not. A highlight with the id of an own note,
// 12 in the second case, is left alone despite the overlap. The flag is carried along: private
// 10-20 joins public 5-12, becomes public, and then refuses public 18-25, so it ends at 20. With
// several joins the last note's id is kept and the earlier ones are listed for deletion.
const MergeCase kCases[] = {
    {"NoOwnNotes", {}, {10, 20}, true, 10, 20, -1, false, {}, {}},
    {"TheSameSavedNote", {{0, 5, 12}}, {3, 8, 12}, true, 3, 8, 12, false, {}, {}},
    {"OverlapsTheEndOfOne", {{15, 30, 1}}, {10, 20}, false, 10, 30, 1, false, {}, {}},
    {"SpansTwoAndKeepsTheLast",
     {{5, 12, 1}, {18, 25, 2}},
     {10, 20},
     false,
     5,
     25,
     2,
     false,
     {},
     {1}},
    {"AdjacentBeforeMerges", {{0, 9, 1}}, {10, 20}, false, 0, 20, 1, false, {}, {}},
    {"OneCharacterApartStays", {{0, 8, 1}}, {10, 20}, true, 10, 20, -1, false, {}, {}},
    {"AdjacentAfterMerges", {{21, 30, 1}}, {10, 20}, false, 10, 30, 1, false, {}, {}},
    {"PublicOverPublicStays",
     {{15, 30, 1, true}},
     {10, 20, -1, true},
     false,
     10,
     20,
     -1,
     true,
     {},
     {}},
    {"PrivateOverPublicThenPublic",
     {{5, 12, 1, true}, {18, 25, 2, true}},
     {10, 20},
     false,
     5,
     20,
     1,
     true,
     {},
     {}},
    {"PrivatePublicPrivateAllJoin",
     {{2, 6, 1}, {8, 12, 2, true}, {18, 25, 3}},
     {5, 20},
     false,
     2,
     25,
     3,
     true,
     {},
     {1, 2}},
    {"TextsJoinInListOrder",
     {{5, 12, 1, false, QStringLiteral("y")}, {18, 25, 2}},
     {10, 20, -1, false, QStringLiteral("x")},
     false,
     5,
     25,
     2,
     false,
     QStringLiteral("xy"),
     {1}},
    {"EmptyTextTakesTheOthers",
     {{5, 12, 1, false, QStringLiteral("a")}},
     {10, 20},
     false,
     5,
     20,
     1,
     false,
     QStringLiteral("a"),
     {}},
};

class NoteMerge : public ::testing::TestWithParam<MergeCase> {};

} // namespace

TEST_P(NoteMerge, KeepsTheUnionAndNamesTheReplacedNotes) {
    const MergeCase& c = GetParam();
    auto chapter = chapterWithText();
    for (const Mark& mark : c.own) {
        chapter->notes().push_back(note(mark));
    }
    const auto added = note(c.added);

    NoteItemOperation operation(chapter);
    // Returns nothing; the outcome is read from mergedNoteItem() and toDeleteNotes().
    operation.startToMerge(added);

    const auto& merged = operation.mergedNoteItem();
    ASSERT_TRUE(merged);
    // Compares the pointers, not the contents. A refused public pair still yields a different
    // object, although its range and id equal the added note's.
    EXPECT_EQ(merged == added, c.sameObject);
    EXPECT_EQ(merged->startOffsetInPara(), c.start);
    EXPECT_EQ(merged->endOffsetInPara(), c.end);
    EXPECT_EQ(merged->noteID(), c.keptID);
    EXPECT_EQ(merged->noteServerID(), c.keptID == -1 ? -1 : c.keptID + 100);
    EXPECT_EQ(merged->allowedToShare(), c.shared);
    EXPECT_EQ(merged->noteContent(), c.text);
    std::vector<qint32> deleted;
    for (const auto& replaced : operation.toDeleteNotes()) {
        deleted.push_back(replaced->noteID());
    }
    EXPECT_EQ(deleted, c.deletedIDs);
    if (!c.sameObject) {
        // The quote is the chapter's text of the whole range, its end exclusive.
        EXPECT_EQ(merged->digest(),
                  kChapterText.mid(qsizetype(c.start), qsizetype(c.end - c.start)));
    }
    // The chapter's list is left to the caller.
    EXPECT_EQ(chapter->notes().size(), c.own.size());
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NoteMerge, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteItemOperation, CandidatesOverlapOrTouchInListOrder) {
    auto chapter = chapterWithText();
    // Against 10-20, note 3 touches at 21, note 4 touches at 9, note 5 lies inside and note 6
    // encloses it. Notes 1 and 2 are too far away. The ids come back in list order, not sorted by
    // position.
    for (const Mark& mark : std::vector<Mark>{
             {30, 40, 1}, {0, 8, 2}, {21, 25, 3}, {0, 9, 4}, {12, 14, 5}, {2, 45, 6}}) {
        chapter->notes().push_back(note(mark));
    }
    const NoteItemOperation operation(chapter);
    std::vector<qint32> ids;
    for (const auto& candidate : operation.allOverlappingNotes(*note({10, 20}))) {
        ids.push_back(candidate->noteID());
    }
    EXPECT_EQ(ids, (std::vector<qint32>{3, 4, 5, 6}));

    // All the ranges here are the same, so only the flags decide. Two public notes are the one
    // refused pair; one private side, on either hand, is enough to allow a merge.
    const auto shared = note({0, 1, -1, true});
    EXPECT_FALSE(operation.canMerge(*shared, *note({0, 1, 1, true})));
    EXPECT_TRUE(operation.canMerge(*shared, *note({0, 1, 1, false})));
    EXPECT_TRUE(operation.canMerge(*note({0, 1}), *note({0, 1, 1, true})));
}

} // namespace noteitemoperationtest
