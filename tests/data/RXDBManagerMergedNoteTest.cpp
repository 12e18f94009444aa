// Storing a merge as one change: the replaced notes go and the merged note is saved together,
// or, when any part fails, nothing changes.

#include "src/data/BookNoteItem.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace rxdbmanagermergednotetest {

using namespace datatest;

namespace {

// Drives saveMergedNote against stored rows and checks what is left in the ebooknote table after
// success and after a refused write. The merged note is either a copy of a stored note, which
// keeps its local id and is updated, or a fresh one, which is inserted. The notes it replaces are
// passed separately. Results are read with plain SQL so that a row marked deleted can be told from
// a removed one, and the table-wide counts rely on starting without note rows.
const QString kPin = QStringLiteral("reader");

// Saves first, because the server id is written by the local id that the save fills in. A serverID
// of -1 leaves the note as never uploaded.
std::shared_ptr<BookNoteItem> savedNote(quint64 start, quint64 end, qint64 serverID) {
    auto note = BookNoteItem::initWithEbookID(30, kPin);
    note->setChapterItemRef(QStringLiteral("c"));
    note->setStartOffsetInPara(start);
    note->setEndOffsetInPara(end);
    note->setNoteContent(QStringLiteral("kept"));
    note->setUpdateDt(testsupport::testClock().now());
    EXPECT_TRUE(manager().saveNoteToDatabase(*note));
    if (serverID > 0) {
        EXPECT_TRUE(manager().saveNoteServerIDToDatabase(note->noteID(), serverID));
        // The call above receives just the two numbers, so the object has to be told its server id
        // separately.
        note->setNoteServerID(serverID);
    }
    return note;
}

qint64 liveNotes() {
    return number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE deleted=0"));
}

qint64 liveNoteWithID(qint32 noteID) {
    return number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE deleted=0 AND id=?"),
                  {noteID});
}

class RXDBManagerMergedNote : public ::testing::Test {
protected:
    void SetUp() override { setCurrentUserPin(kPin); }
    void TearDown() override {
        // A failed ASSERT leaves the trigger test before its own DROP; IF EXISTS covers the tests
        // that never create the trigger.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_note"));
        UserPinProvider::install(nullptr);
    }
};

} // namespace

TEST_F(RXDBManagerMergedNote, DeletesTheReplacedNotesAndUpdatesTheKeptOne) {
    const auto uploaded = savedNote(5, 12, 500);
    const auto local = savedNote(18, 25, -1);
    // The copy carries the local id, so saving it rewrites this row instead of adding a third.
    auto merged = local->copy();
    merged->setStartOffsetInPara(5);
    merged->setNoteContent(QStringLiteral("merged"));

    ASSERT_TRUE(manager().saveMergedNote(*merged, {uploaded}));
    EXPECT_EQ(merged->noteID(), local->noteID());
    // The uploaded note stays marked deleted until the sync deletes it on the server.
    EXPECT_EQ(
        number(QStringLiteral("SELECT deleted FROM ebooknote WHERE id=?"), {uploaded->noteID()}),
        1);
    EXPECT_EQ(liveNotes(), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT content FROM ebooknote WHERE id=?"), {local->noteID()}),
              QStringLiteral("merged"));
}

TEST_F(RXDBManagerMergedNote, ANewMergedNoteIsInsertedAndTheNeverUploadedOnesRemoved) {
    const auto first = savedNote(5, 12, -1);
    const auto second = savedNote(18, 25, -1);
    auto merged = BookNoteItem::initWithEbookID(30, kPin);
    merged->setChapterItemRef(QStringLiteral("c"));
    merged->setStartOffsetInPara(5);
    merged->setEndOffsetInPara(25);

    ASSERT_TRUE(manager().saveMergedNote(*merged, {first, nullptr, second}));
    EXPECT_GT(merged->noteID(), 0);
    // Deleted rows are counted too: two stored, one inserted and two removed leaves 1, so no
    // deletion mark remains.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ebooknote")), 1);
    EXPECT_EQ(liveNoteWithID(merged->noteID()), 1);
}

TEST_F(RXDBManagerMergedNote, AFailingSaveLeavesTheOldNotes) {
    struct Case {
        const char* name;
        const char* trigger; // refuses the save of the merged note
        bool newNote;
    };
    const Case cases[] = {
        {"update", "BEFORE UPDATE OF content ON ebooknote WHEN NEW.content = 'merged'", false},
        {"insert", "BEFORE INSERT ON ebooknote WHEN NEW.content = 'merged'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ebooknote"));
        const auto uploaded = savedNote(5, 12, 500);
        const auto local = savedNote(18, 25, -1);
        auto merged = c.newNote ? BookNoteItem::initWithEbookID(30, kPin) : local->copy();
        merged->setStartOffsetInPara(5);
        merged->setEndOffsetInPara(25);
        merged->setNoteContent(QStringLiteral("merged"));
        const qint32 formerID = merged->noteID();
        // ABORT undoes just the refused statement, so changes already made to the replaced notes
        // must be rolled back by saveMergedNote itself. The saves above pass because their content
        // is "kept".
        ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refuse_note %1 BEGIN SELECT "
                                        "RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(c.trigger))));

        // In the update case local is the merged note's own row, so it must not be listed as
        // replaced.
        const auto replaced = c.newNote ? RXDBManager::BookNoteItems{uploaded, local}
                                        : RXDBManager::BookNoteItems{uploaded};
        EXPECT_FALSE(manager().saveMergedNote(*merged, replaced));
        EXPECT_EQ(merged->noteID(), formerID);
        EXPECT_EQ(liveNoteWithID(uploaded->noteID()), 1);
        EXPECT_EQ(liveNoteWithID(local->noteID()), 1);
        EXPECT_EQ(liveNotes(), 2);
        EXPECT_EQ(
            text(QStringLiteral("SELECT content FROM ebooknote WHERE id=?"), {local->noteID()}),
            QStringLiteral("kept"));
        exec(QStringLiteral("DROP TRIGGER refuse_note"));
    }
}

} // namespace rxdbmanagermergednotetest
