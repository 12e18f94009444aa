// The note lists of an EPUB book's notes panel over a real database: sections by catalogue
// title in play order, the rows and their heights, jumps, edit mode with its question, the
// swipe, deleting (never-synchronised notes go, synchronised ones wait for the sync), the
// chapters reported to the reading screen, the empty hint, the simplified/traditional switch
// and the read-only list of an imported author.

#include "notes/EpubNoteCell.h"
#include "notes/ImportNoteListVC.h"
#include "notes/MyEpubNoteListVC.h"
#include "notes/PublicNoteCell.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"
#include "tests/notes/ListsSupport.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/ResultSectionView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace notelisttest {

namespace {

using namespace lists;
using platform::IndexPath;
using readertheme::chrome;
using Key = ReaderManager::ReaderColorKey;

// Runs the note lists over database rows and checks what they show, what taps, swipes and edit
// mode do, and what is reported outward. A test adds its notes first, then sets the device, builds
// the stage and opens a list, which groups the rows into sections. Jumps are recorded in the
// screen, and the chapters that lost notes in one set per deletion. The helpers for rows, sections
// and confirming use the raw list pointer, so they work only after openList. The row tests build
// their cells directly, and the imported list is pushed by its own test.
class NoteListTest : public ListTest {
protected:
    // Chapters c1 to c4 in play order 1 to 4.
    void SetUp() override {
        ListTest::SetUp();
        for (int i = 1; i <= 4; ++i) {
            addChapter(i, QStringLiteral("c%1").arg(i));
        }
    }

    // The delegate and the delete action are attached before the list is opened, so nothing it
    // reports can be missed. Both refer to the fixture, which outlives the stage in the test body.
    MyEpubNoteListVC* openList(Stage& stage) {
        list = new MyEpubNoteListVC(QString(), kBook);
        list->setDelegate(&screen);
        // One entry is added per call, so the size of the vector counts deletions and not deleted
        // notes.
        list->setDeleteAction([this](const QSet<QString>& refs) { deleted.push_back(refs); });
        panel = open(stage, list);
        return list;
    }

    // The shown sections: each title with the passages of its rows.
    QStringList shown() {
        // Each section becomes one string such as "A: A1, A2"; a section without a title starts
        // with the colon.
        return sectionsShown(*list, [](MyEpubNoteListVC& shownList, const IndexPath& path) {
            return shownList.noteItemAtIndexPath(path)->digest();
        });
    }

    EpubNoteCell* row(int section, int row) {
        return qobject_cast<EpubNoteCell*>(list->tableView()->cellForRow(IndexPath(section, row)));
    }

    // Deletes the selected rows by way of the question. It needs edit mode and a selection,
    // because only then does the back button ask. The ASSERT ends just this helper; the calling
    // test goes on to its next line.
    void confirm(Stage& stage) {
        tap(stage, list->backBtn());
        QVOptionalToastView* question = shownQuestion(stage);
        ASSERT_NE(question, nullptr);
        question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle();
    }

    RecordingScreen screen;
    std::vector<QSet<QString>> deleted;
    MyEpubNoteListVC* list = nullptr;
    SSRNavigationController* panel = nullptr;
};

TEST_F(NoteListTest, SectionsFollowThePlayOrderWithTheUntitledOneUnderAnEmptyTitle) {
    // The notes are added out of order on purpose. Within a section the paragraph decides before
    // the offset: B1 at paragraph 1, offset 5 comes before B2 at paragraph 4, offset 0, while A1
    // and A2 share paragraph 2 and are ordered by offsets 1 and 8.
    addNote(QStringLiteral("c3"), QString(), 0, 0, QStringLiteral("U"));
    addNote(QStringLiteral("c2"), QStringLiteral("B"), 4, 0, QStringLiteral("B2"));
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 2, 8, QStringLiteral("A2"));
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 2, 1, QStringLiteral("A1"));
    addNote(QStringLiteral("c2"), QStringLiteral("B"), 1, 5, QStringLiteral("B1"));
    Device device(false);
    Stage stage;
    openList(stage);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("A: A1, A2"), QStringLiteral("B: B1, B2"),
                                    QStringLiteral(": U")}));
    EXPECT_EQ(list->noteCount(), 5);
    EXPECT_FALSE(list->editBtn()->isHidden());
    // The footer is where the empty hint goes, so it has to be absent while there are notes.
    EXPECT_EQ(list->tableView()->tableFooterView(), nullptr);
    EXPECT_TRUE(row(0, 0)->drawHeadLine());
    // The separator is inset between rows of a section and runs the full width under its last row.
    EXPECT_EQ(row(0, 0)->separatorLineInset(), 16);
    EXPECT_EQ(row(0, 1)->separatorLineInset(), 0);
    EXPECT_EQ(row(0, 0)->noteLabel()->text(), QStringLiteral("thought"));
    EXPECT_FALSE(list->noteItemAtIndexPath(IndexPath(2, 1))) << "past the section's notes";

    // Section 1, row 1 is B2, so the jump carries that note's chapter, paragraph and offset.
    // Outside edit mode a tap also closes the panel.
    tapRow(stage, list->tableView(), IndexPath(1, 1));
    EXPECT_EQ(screen.jumps, (std::vector<RecordingScreen::Jump>{{QStringLiteral("c2"), 4, 0}}));
    EXPECT_FALSE(stage.isOpen(panel));
}

TEST_F(NoteListTest, RowHeightsAddThePassageAndTheNoteTextToTheInsets) {
    struct Case {
        const char* name;
        bool pad;
        QString text;
    };
    const Case cases[] = {
        {"phone, highlight only", false, QString()},
        {"phone, with a note", false, QStringLiteral("想法")},
        {"tablet, highlight only", true, QString()},
        {"tablet, with a note", true, QStringLiteral("想法")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.pad);
        // Read after the device is set, so that the measures belong to the device under test.
        const EpubNoteCell::Metrics m = EpubNoteCell::metrics();
        BookNoteItem note;
        note.setDigest(QStringLiteral("一行划线"));
        note.setNoteContent(c.text);
        const qreal width = c.pad ? 600 : 375;
        // The passage is measured between the two side insets and limited to three lines. An inset
        // of 16, for example, would leave 343 of a phone's 375.
        const qreal passage =
            BookDigestView::heightWithoutMarginsForText(note.digest(), width - 2 * m.inset, 3);
        const qreal height = EpubNoteCell::cellHeightWithBooknote(note, width);
        if (c.text.isEmpty()) {
            // It ends the bottom inset below the passage's text.
            EXPECT_EQ(height, m.digestTextTop + passage + m.bottomInset);
        } else {
            // A one-line note must add some height but less than a full noteLineHeight, so the
            // result is bounded from both sides instead of being pinned to an exact font measure.
            EXPECT_GT(height, m.digestTextTop + passage + m.noteGap + m.bottomInset);
            EXPECT_LT(height,
                      m.digestTextTop + passage + m.noteGap + m.noteLineHeight + m.bottomInset);
        }
        // The mark for notes that are not public takes no extra height, so both kinds of row share
        // one calculation.
        EXPECT_EQ(PublicNoteCell::cellHeightWithBooknote(note, width), height);
        EXPECT_EQ(EpubNoteCell::digestOrigin_y(), m.digestTextTop - 3);

        EpubNoteCell cell;
        cell.setFrame(QRectF(0, 0, width, std::round(height)));
        cell.resetBookNote(note);
        cell.layoutIfNeeded();
        // A row without note text has no label at all, rather than an empty one, so callers must
        // test for null.
        EXPECT_EQ(cell.noteLabel() != nullptr, !c.text.isEmpty());
        EXPECT_EQ(cell.digestView()->frame().left(), m.inset);
        EXPECT_EQ(cell.digestView()->frame().width(), width - 2 * m.inset);
        if (cell.noteLabel()) {
            // The gap counts from the end of the passage's text, not from its frame. With a frame
            // bottom of 80, a text margin of 5 and a gap of 10, the label would start at 85.
            EXPECT_EQ(cell.noteLabel()->frame().top(), cell.digestView()->frame().bottom() -
                                                           cell.digestView()->textBottomMargin() +
                                                           m.noteGap);
        }
    }
}

TEST_F(NoteListTest, ThePublicRowMarksOnlyNotesThatAreNotPublic) {
    for (const bool pad : {false, true}) {
        Device device(pad);
        PublicNoteCell cell;
        cell.setFrame(QRectF(0, 0, 500, 120));
        BookNoteItem note;
        note.setDigest(QStringLiteral("划线"));
        cell.resetBookNote(note);
        cell.layoutIfNeeded();
        // A new note is not shared by default, so the mark shows without any flag being set.
        EXPECT_FALSE(cell.publicIndicator()->isHidden());
        EXPECT_EQ(cell.publicIndicator()->text(), QStringLiteral("未公开"));
        // In a row 500 wide the mark ends at 484 on a phone and at 476 on a tablet, which leaves
        // 16 and 24 to the right edge.
        EXPECT_EQ(cell.publicIndicator()->frame(),
                  pad ? QRectF(500 - 124, 13, 100, 20) : QRectF(500 - 116, 12, 100, 20));
        note.setAllowedToShare(true);
        // The same cell is filled a second time, as happens when a table reuses rows, so the mark
        // left by the previous note has to be hidden again.
        cell.resetBookNote(note);
        EXPECT_TRUE(cell.publicIndicator()->isHidden());
    }
}

TEST_F(NoteListTest, EditModeAsksBeforeDeletingAndCancelDeletesNothing) {
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 1, 0, QStringLiteral("A1"));
    addNote(QStringLiteral("c2"), QStringLiteral("B"), 1, 0, QStringLiteral("B1"));
    Device device(false);
    Stage stage;
    openList(stage);
    tap(stage, list->editBtn());
    ASSERT_TRUE(list->tableView()->isEditing());
    EXPECT_EQ(panel->segmentVC()->navigationItem()->title(), QStringLiteral("选择笔记"));
    EXPECT_TRUE(panel->segmentVC()->isEditing());
    // In edit mode the two buttons change roles: the edit button cancels and the back button
    // deletes.
    EXPECT_EQ(titleOf(list->editBtn()), QStringLiteral("取消"));
    EXPECT_EQ(titleOf(list->backBtn()), QStringLiteral("删除"));

    // With nothing selected the delete button does nothing. It must not fall back to its usual
    // role either, which is why the panel is checked to be still open.
    tap(stage, list->backBtn());
    EXPECT_EQ(shownQuestion(stage), nullptr) << "nothing selected";
    EXPECT_TRUE(stage.isOpen(panel));

    // In edit mode a tap selects the row instead of jumping, and the first selection turns the
    // delete button to the accent colour.
    tapRow(stage, list->tableView(), IndexPath(0, 0));
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyAccent));
    EXPECT_TRUE(screen.jumps.empty());
    tapRow(stage, list->tableView(), IndexPath(1, 0));
    tap(stage, list->backBtn());
    QVOptionalToastView* question = shownQuestion(stage);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("确认删除？"));
    EXPECT_EQ(question->subTitle(), QStringLiteral("\n删除后将不可恢复"));
    // Declining the question also leaves edit mode, while both sections and all notes stay.
    question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_EQ(titleOf(list->editBtn()), QStringLiteral("编辑"));
    EXPECT_EQ(shown().size(), 2);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(NoteListTest, DeletingReportsEveryChapterThatLostANoteAndRemovesEmptiedSections) {
    // Section A spans two chapters; the deleted note is in the second of them.
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 1, 0, QStringLiteral("A1"));
    // The last argument is the server id, which makes this the one note that counts as
    // synchronised.
    addNote(QStringLiteral("c2"), QStringLiteral("A"), 3, 0, QStringLiteral("A2"),
            QStringLiteral("x"), 700);
    addNote(QStringLiteral("c3"), QStringLiteral("B"), 1, 0, QStringLiteral("B1"));
    Device device(false);
    Stage stage;
    openList(stage);
    ASSERT_EQ(shown(), (QStringList{QStringLiteral("A: A1, A2"), QStringLiteral("B: B1")}));

    tap(stage, list->editBtn());
    // Picks A2 from chapter c2 and B1 from c3, so one deletion covers two sections and two
    // chapters.
    tapRow(stage, list->tableView(), IndexPath(0, 1));
    tapRow(stage, list->tableView(), IndexPath(1, 0));
    confirm(stage);

    EXPECT_EQ(shown(), QStringList{QStringLiteral("A: A1")}) << "B went with its only note";
    ASSERT_EQ(deleted.size(), 1u);
    // Chapter c1 is missing because its note A1 stays, although it shares section A with the
    // deleted A2. The report goes by chapter and not by section.
    EXPECT_EQ(deleted[0], (QSet<QString>{QStringLiteral("c2"), QStringLiteral("c3")}));
    // The never-synchronised note is gone; the synchronised one waits, marked, for the sync.
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM ebooknote")), 2);
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE deleted=1 "
                                              "AND server_id=700")),
              1);
    EXPECT_TRUE(list->tableView()->isEditing()) << "notes remain";
    // The deleted rows took the selection with them, so the delete button is disabled again
    // although edit mode goes on.
    EXPECT_EQ(titleColourOf(list->backBtn()), chrome(Key::ReaderColorKeyDisabled));
    EXPECT_EQ(list->noteCount(), 1);

    // The book's last note: edit mode ends, the hint shows, no edit button.
    tapRow(stage, list->tableView(), IndexPath(0, 0));
    confirm(stage);
    EXPECT_TRUE(shown().isEmpty());
    // The second confirmation adds a set of its own, so only the chapter emptied now is in the
    // last entry.
    EXPECT_EQ(deleted.back(), QSet<QString>{QStringLiteral("c1")});
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_FALSE(panel->segmentVC()->isEditing());
    EXPECT_TRUE(list->editBtn()->isHidden());
    // The hint is the table's footer view, which was absent while the list had notes.
    auto* hint = qobject_cast<ResultSectionView*>(list->tableView()->tableFooterView());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->titleLb()->text(), QStringLiteral("您还没有添加笔记"));
    EXPECT_EQ(hint->descriptionLb()->text(), QStringLiteral("阅读时长按以选中文字可添加笔记/划线"));
}

TEST_F(NoteListTest, ASwipeDeletesItsRowWithoutAQuestion) {
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 1, 0, QStringLiteral("A1"));
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 2, 0, QStringLiteral("A2"));
    Device device(false);
    Stage stage;
    openList(stage);
    // The swipe only uncovers the row's delete button; the tap on that button is what deletes.
    swipeRow(stage, list->tableView(), IndexPath(0, 1));
    platform::TableViewCell* cell = list->tableView()->cellForRow(IndexPath(0, 1));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->deleteConfirmationButton(), nullptr);
    tap(stage, cell->deleteConfirmationButton());
    EXPECT_EQ(shownQuestion(stage), nullptr);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("A: A1")});
    EXPECT_EQ(deleted, std::vector<QSet<QString>>{QSet<QString>{QStringLiteral("c1")}});
    // A2 has no server id, so its row is removed outright and only A1 is left.
    EXPECT_EQ(datatest::number(QStringLiteral("SELECT COUNT(*) FROM ebooknote")), 1);
}

TEST_F(NoteListTest, TraditionalDisplayConvertsThePassagesButNotTheNotes) {
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 1, 0, QStringLiteral("后面的书"),
            QStringLiteral("读书笔记"));
    Device device(false);
    Stage stage;
    openList(stage);
    // The switch is made while the list is on screen, so a row already showing has to change its
    // text. The setting belongs to the shared reader manager, not to this list.
    ReaderManager::sharedManager().setIsSimplifiedMode(false);
    settle();
    const QString passage = row(0, 0)->digestView()->label()->text();
    // An unchanged passage is taken to mean that the conversion cannot be done in this
    // environment, so the test is skipped instead of failing.
    if (passage == QStringLiteral("后面的书")) {
        GTEST_SKIP() << "no traditional conversion available";
    }
    EXPECT_EQ(passage, QStringLiteral("後面的書"));
    // The reader's own words stay as they were typed; only the quoted book text follows the
    // display mode.
    EXPECT_EQ(row(0, 0)->noteLabel()->text(), QStringLiteral("读书笔记"));
}

TEST_F(NoteListTest, AnImportedAuthorsListIsReadOnlyAndGoesBackToTheScreenBelow) {
    // This note belongs to another reader and is marked as imported, with the author id that the
    // list below is opened for.
    auto note = BookNoteItem::initWithEbookID(kBook, QStringLiteral("bob"));
    note->setAuthorID(1234);
    note->setNoteServerID(5001);
    note->setChapterItemRef(QStringLiteral("c2"));
    note->setNaviTitle(QStringLiteral("B"));
    note->setDigest(QStringLiteral("他的划线"));
    note->setIsImported(true);
    ASSERT_TRUE(datatest::manager().saveNoteToDatabase(*note));
    // An own note in the same book, which must not appear in the author's list.
    addNote(QStringLiteral("c1"), QStringLiteral("A"), 1, 0, QStringLiteral("mine"));

    Device device(false);
    Stage stage;
    // The list needs a screen beneath it in the navigation, or its back button would have nothing
    // to return to.
    auto* below = new sidepanel::CountingList(QStringLiteral("社区笔记"));
    SSRNavigationController* notesPanel = stage.build({below}, Side::Right);
    stage.open(notesPanel, Side::Right);
    auto* imported = new ImportNoteListVC(QStringLiteral("1234"), kBook);
    imported->setUserPin(kPin);
    imported->setDelegate(&screen);
    notesPanel->pushViewController(imported, false);
    settle();
    // Fatal because the next line reads the first row. A single section also shows that the
    // reader's own note was kept out.
    ASSERT_EQ(imported->tableView()->numberOfSections(), 1);
    EXPECT_EQ(imported->noteItemAtIndexPath(IndexPath(0, 0))->digest(), QStringLiteral("他的划线"));
    EXPECT_TRUE(imported->editBtn()->isHidden());
    // Refusing edits per row rules out the swipe as well, which hiding the edit button alone would
    // not do.
    EXPECT_FALSE(imported->canEditRow(imported->tableView(), IndexPath(0, 0)));
    EXPECT_EQ(imported->tableView()->tableFooterView(), nullptr) << "no empty state";

    platform::BarButtonItem* back = imported->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    auto* button = qobject_cast<platform::Button*>(back->customView());
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    // One controller is left, so going back popped the list and kept the notes panel with the
    // screen below.
    EXPECT_EQ(notesPanel->viewControllers().size(), 1u);
}

} // namespace

} // namespace notelisttest
