// The community notes segment of the notes panel: the switch and the entry row, the imported
// authors with their note counts, edit mode and the removal of authors (a refused removal
// keeps its author), the notifications it follows and the one it posts, and what its rows
// open, on a phone and a tablet.

#include "notes/ImportNotesManagerVC.h"

#include "data/EBookReadProgress.h"
#include "notes/BookAllNoteAuthorsVC.h"
#include "notes/EbookNoteSyncManager.h"
#include "notes/ImportNoteListVC.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Switch.h"
#include "reader-tools/ReaderListCell.h"
#include "reader-tools/ReaderSwitchCell.h"
#include "reader-tools/ReaderUserCell.h"
#include "reader-tools/SSRNavigationController.h"
#include "tests/data/DataTestSupport.h"
#include "tests/notes/NoteAuthorsSupport.h"
#include "tests/reader-tools/SidePanelSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/RXSectionHeader.h"

#include <gtest/gtest.h>

namespace importnotesmanagertest {

namespace {

using noteauthors::Account;
using noteauthors::importAuthor;
using noteauthors::kReader;
using platform::IndexPath;
using sidepanel::Device;
using sidepanel::settle;
using sidepanel::Side;
using sidepanel::Stage;
using Key = ReaderManager::ReaderColorKey;
using Reach = platform::Reachability::Status;

// The screen under test is opened for kBook. What is stored or posted for kOtherBook is there to
// prove that the screen and the database keep books apart.
constexpr qint64 kBook = 42;
constexpr qint64 kOtherBook = 43;

// Takes a plain char pointer, so it also serves named constants such as kTitle, which
// QStringLiteral cannot take because it needs a literal.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The reader's reading position in the book: the row that keeps the switch's choice.
EBookReadProgress progress(const QString& pin, qint64 bookID) {
    // This row has to be saved before saveViewAllOnlineNotes is called for the same reader and
    // book, since the choice is kept in it.
    EBookReadProgress made;
    made.setUserPin(pin);
    made.setEbookID(bookID);
    made.setChapterItemRef(QStringLiteral("c1"));
    return made;
}

// The segment in an open notes panel.
class Shown {
public:
    // Opens the screen as the one segment of a right-side panel. Anything the screen should find
    // at opening, such as imports, a stored choice or the network state, must be set up before
    // this runs.
    explicit Shown(bool pad = false, qint64 ebookID = kBook)
        : device_(pad) {
        // Made in the body, after device_ in the initializer list, so the stage is built with the
        // phone or tablet choice already in place.
        stage_ = std::make_unique<Stage>();
        screen = new ImportNotesManagerVC(kReader, ebookID);
        screen->navigationItem()->setTitle(utf8(ImportNotesManagerVC::kTitle));
        panel = stage_->build({screen}, Side::Right);
        stage_->open(panel, Side::Right);
    }

    // In edit mode the sections of this table are renumbered: the options section goes away and
    // the authors move from section 1 to section 0. Index paths in the tests depend on that.
    platform::TableView* table() { return screen->tableView(); }
    platform::Window& window() { return stage_->window(); }
    // Sends the tap through the window, as a user's tap would go, then waits so that a pushed
    // screen or a mode change is in place before the test looks at it.
    void tap(const platform::View* view) {
        platform::EventInjector(&stage_->window()).tapView(view);
        settle(500);
    }
    // The section is the one in the table's current mode. If there is no cell, the fatal failure
    // returns from this helper only, and the calling test runs on.
    void tapRow(int section, int row) {
        platform::TableViewCell* cell = table()->cellForRow(IndexPath(section, row));
        ASSERT_NE(cell, nullptr) << section << "/" << row;
        tap(cell);
    }
    // "(none)" means there is no RXSectionHeader at all, while an empty string means the header is
    // there without a title. Tests that expect QString() therefore also check that the view
    // exists.
    QString headerText(int section) {
        auto* header = qobject_cast<RXSectionHeader*>(table()->headerViewForSection(section));
        return header ? header->textLabel()->text() : QStringLiteral("(none)");
    }
    // Keeps a missing footer and an empty one apart in the same way as headerText.
    QString footerText(int section) {
        auto* footer = qobject_cast<RXSectionHeader*>(table()->footerViewForSection(section));
        return footer ? footer->textLabel()->text() : QStringLiteral("(none)");
    }
    // Finds the authors in either mode: section 0 while editing, section 1 otherwise. The result
    // is null if the row has no cell or its cell is of another type.
    ReaderUserCell* authorRow(int row) {
        const int section = table()->isEditing() ? 0 : 1;
        return qobject_cast<ReaderUserCell*>(table()->cellForRow(IndexPath(section, row)));
    }
    // An empty string is the normal text of an author without notes. "(none)" tells a missing row
    // from that.
    QString noteCountText(int row) {
        ReaderUserCell* cell = authorRow(row);
        return cell ? cell->avatarListView()->subLabel()->text() : QStringLiteral("(none)");
    }
    // One button for both directions: it enters edit mode, and while editing it is titled as
    // cancel and leaves the mode again.
    platform::Button* edit() { return screen->editBtn(); }
    // The panel's close button turns into the remove button in edit mode, so tapping it there acts
    // on the selected authors and does not close the panel.
    platform::Button* close() { return screen->backBtn(); }
    platform::ViewController* top() { return panel->topViewController(); }

    // Neither pointer owns its object. Being QPointers, they become null if the screen or the
    // panel is destroyed, and do not dangle.
    QPointer<ImportNotesManagerVC> screen;
    QPointer<SSRNavigationController> panel;

private:
    // Declared before stage_ on purpose: members are destroyed in reverse order, so the stage and
    // its window go first and the device setting outlives them.
    Device device_;
    std::unique_ptr<Stage> stage_;
};

class ImportNotesManagerTest : public readertheme::ReaderThemeTest {
protected:
    // Built before the test body and destroyed after it, so the account outlasts any Shown that a
    // test holds as a local.
    Account account_;
};

// Both sections exist even with nothing imported. The second is just empty, so the options section
// keeps index 0 and the authors keep index 1 whether or not there are authors.
TEST_F(ImportNotesManagerTest, WithoutImportsTheAuthorsSectionIsEmptyAndUntitled) {
    Shown shown;
    platform::TableView* table = shown.table();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(table->numberOfRows(1), 0);
    auto* toggle = qobject_cast<ReaderSwitchCell*>(table->cellForRow(IndexPath(0, 0)));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->textLabel()->text(), utf8("显示所有笔记"));
    EXPECT_FALSE(toggle->swBtn()->isOn());
    auto* entry = qobject_cast<ReaderListCell*>(table->cellForRow(IndexPath(0, 1)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->textLabel()->text(), utf8("导入书友笔记"));
    // Compared with an empty string, not "(none)": the header view is present but has no title.
    EXPECT_EQ(shown.headerText(1), QString());
    EXPECT_EQ(shown.footerText(0), utf8("导入的笔记，将显示在本书的相应页面中。"));
    EXPECT_TRUE(shown.edit()->isHidden());
    EXPECT_EQ(table->backgroundColor(), readertheme::chrome(Key::ReaderColorKeyFill));
}

// Authors 11 and 12 belong to this book and 13 to the other, so two rows are expected. Only 11
// gets notes, which gives one row with a count and one without.
TEST_F(ImportNotesManagerTest, ListsTheImportedAuthorsWithTheirNoteCounts) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    ASSERT_TRUE(importAuthor(kBook, 12, QStringLiteral("乙")));
    ASSERT_TRUE(importAuthor(kOtherBook, 13, QStringLiteral("丙")));
    noteauthors::addNotesOfAuthor(kBook, 11, 3);
    Shown shown;
    ASSERT_EQ(shown.table()->numberOfRows(1), 2);
    EXPECT_EQ(shown.headerText(1), utf8("已导入的笔记"));
    EXPECT_FALSE(shown.edit()->isHidden());
    ASSERT_EQ(shown.screen->importedAuthors().size(), 2u);
    // Indexes start at zero and follow the rows: 11 is at 0 and 12 at 1. Author 13 was imported
    // into the other book and so is not found.
    EXPECT_EQ(shown.screen->idxOfUserList(12), 1);
    EXPECT_EQ(shown.screen->idxOfUserList(13), ImportNotesManagerVC::kNotFound);
    // With two authors the valid rows are 0 and 1. Row 2 is the first one past the end and must
    // give null, not read outside the list.
    EXPECT_EQ(shown.screen->authorAtIndexPath(IndexPath(1, 2)), nullptr);

    struct Row {
        int row;
        QString nickName;
        QString count;
        bool arrow;
    };
    for (const Row& row : {Row{0, QStringLiteral("甲"), utf8("共 3 条笔记"), true},
                           Row{1, QStringLiteral("乙"), QString(), false}}) {
        ReaderUserCell* cell = shown.authorRow(row.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->avatarListView()->titleLabel()->text(), row.nickName);
        EXPECT_EQ(shown.noteCountText(row.row), row.count);
        // The accessory view is expected on both rows. A row without notes hides its arrow and
        // does not drop the view.
        ASSERT_NE(cell->accessoryView(), nullptr);
        EXPECT_EQ(!cell->accessoryView()->isHidden(), row.arrow) << row.row;
    }
}

TEST_F(ImportNotesManagerTest, EditModeShowsOnlyTheAuthorsAndRemovingTheLastEndsIt) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    ASSERT_TRUE(importAuthor(kBook, 12, QStringLiteral("乙")));
    Shown shown;
    // Starts collecting after the imports and the opening, so that what it holds comes from the
    // removals below.
    noteauthors::Posts removals(RXDBManager::kReadImportBooknoteDidRemoveUserNotification);
    shown.tap(shown.edit());
    platform::TableView* table = shown.table();
    ASSERT_TRUE(table->isEditing());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(shown.headerText(0), QString());
    EXPECT_EQ(shown.panel->segmentVC()->title(), utf8("选择用户"));
    EXPECT_TRUE(shown.panel->segmentVC()->isEditing());
    EXPECT_EQ(shown.edit()->currentTitle(), utf8("取消"));
    EXPECT_EQ(shown.close()->currentTitle(), utf8("移除"));
    // The title colour shows whether removing is possible: disabled with no row selected, accent
    // once one is.
    EXPECT_EQ(shown.close()->currentTitleColor(), readertheme::chrome(Key::ReaderColorKeyDisabled));

    // Nothing selected: the remove button does nothing.
    shown.tap(shown.close());
    EXPECT_EQ(shown.screen->importedAuthors().size(), 2u);
    EXPECT_TRUE(removals.received.empty());

    shown.tapRow(0, 0);
    EXPECT_EQ(shown.close()->currentTitleColor(), readertheme::chrome(Key::ReaderColorKeyAccent));
    shown.tapRow(0, 0);
    EXPECT_EQ(shown.close()->currentTitleColor(), readertheme::chrome(Key::ReaderColorKeyDisabled))
        << "deselecting the last selected row";

    // The two taps above selected the row and cleared it again. This third tap selects it once
    // more, so that the remove button has author 11 to act on.
    shown.tapRow(0, 0);
    shown.tap(shown.close());
    ASSERT_EQ(shown.screen->importedAuthors().size(), 1u);
    EXPECT_EQ(shown.screen->importedAuthors()[0]->userID(), 12);
    EXPECT_EQ(removals.received.size(), 1u);
    EXPECT_FALSE(RXDBManager::sharedInstance().hasImportedNoteWithUserPin(kReader, 11, kBook));
    EXPECT_TRUE(table->isEditing()) << "an author remains";
    EXPECT_EQ(table->numberOfRows(0), 1);
    // The removal also clears the selection, so the button is back to disabled although edit mode
    // goes on.
    EXPECT_EQ(shown.close()->currentTitleColor(), readertheme::chrome(Key::ReaderColorKeyDisabled));

    // Author 12 has moved up into row 0 after 11 was removed, so the same index now removes the
    // last author.
    shown.tapRow(0, 0);
    shown.tap(shown.close());
    EXPECT_TRUE(shown.screen->importedAuthors().empty());
    EXPECT_FALSE(table->isEditing()) << "the last author removed";
    EXPECT_TRUE(shown.edit()->isHidden());
    EXPECT_FALSE(shown.panel->segmentVC()->isEditing());
    EXPECT_EQ(shown.edit()->currentTitle(), utf8("编辑"));
    EXPECT_EQ(shown.close()->currentTitle(), utf8(BaseReadSideVC::kCloseTitle));
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(1), 0);
}

// Leaving edit mode by the cancel button must keep the author: the authors section comes back with
// its one row and the edit button stays visible.
TEST_F(ImportNotesManagerTest, CancellingEditModeBringsTheOptionRowsBack) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    Shown shown;
    shown.tap(shown.edit());
    ASSERT_TRUE(shown.table()->isEditing());
    shown.tap(shown.edit());
    EXPECT_FALSE(shown.table()->isEditing());
    EXPECT_EQ(shown.table()->numberOfSections(), 2);
    EXPECT_EQ(shown.table()->numberOfRows(0), 2);
    EXPECT_EQ(shown.table()->numberOfRows(1), 1);
    EXPECT_EQ(shown.edit()->currentTitle(), utf8("编辑"));
    EXPECT_FALSE(shown.edit()->isHidden());
}

TEST_F(ImportNotesManagerTest, ARefusedRemovalKeepsTheAuthorAndSaysSo) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    ASSERT_TRUE(importAuthor(kBook, 12, QStringLiteral("乙")));
    Shown shown;
    // The trigger makes SQLite abort a delete of author 11's row in notesync, while deletes for
    // other authors go through. It is added after the imports and before the removal.
    ASSERT_TRUE(datatest::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON notesync "
                                              "WHEN OLD.target_user_id = 11 BEGIN "
                                              "SELECT RAISE(ABORT, 'refused'); END")));
    shown.tap(shown.edit());
    shown.tapRow(0, 0);
    // Both authors are selected, and the refused one is listed first. The removal must therefore
    // go on to author 12 after 11 has failed.
    shown.tapRow(0, 1);
    shown.tap(shown.close());
    ASSERT_EQ(shown.screen->importedAuthors().size(), 1u);
    EXPECT_EQ(shown.screen->importedAuthors()[0]->userID(), 11) << "the refused one stays";
    EXPECT_EQ(noteauthors::hudStatus(), utf8("移除失败，请稍后重试"));
    EXPECT_TRUE(shown.table()->isEditing());
    EXPECT_EQ(shown.table()->numberOfRows(0), 1);
    // The refused author stays in the list but does not stay selected, so another try needs a new
    // tap on its row.
    EXPECT_TRUE(shown.table()->indexPathsForSelectedRows().empty());
    // The database has to agree with the list: 11 is still imported and 12 is gone.
    EXPECT_TRUE(RXDBManager::sharedInstance().hasImportedNoteWithUserPin(kReader, 11, kBook));
    EXPECT_FALSE(RXDBManager::sharedInstance().hasImportedNoteWithUserPin(kReader, 12, kBook));
}

// The screen is opened before anything is imported, so the row can only come from following the
// import. There is no wait in between: the table must be up to date once importAuthor returns.
TEST_F(ImportNotesManagerTest, FollowsImportsIntoItsBookOnly) {
    Shown shown;
    ASSERT_TRUE(shown.edit()->isHidden());
    ASSERT_TRUE(importAuthor(kOtherBook, 21, QStringLiteral("丙")));
    EXPECT_EQ(shown.table()->numberOfRows(1), 0);
    EXPECT_TRUE(shown.edit()->isHidden());
    ASSERT_TRUE(importAuthor(kBook, 22, QStringLiteral("丁")));
    EXPECT_EQ(shown.table()->numberOfRows(1), 1);
    EXPECT_FALSE(shown.edit()->isHidden());
    EXPECT_EQ(shown.headerText(1), utf8("已导入的笔记"));
}

TEST_F(ImportNotesManagerTest, ASyncOfAListedAuthorCountsItsNotesAgain) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    Shown shown;
    ASSERT_EQ(shown.noteCountText(0), QString());
    // Adding notes to the database is not enough to change the row. The count stays empty until a
    // sync notification names both this book and this author.
    noteauthors::addNotesOfAuthor(kBook, 11, 2);
    // Both ids travel as strings in the user info, so the screen has to convert them before
    // comparing.
    const auto post = [](qint64 ebookID, qint64 author) {
        platform::NotificationCenter::defaultCenter().post(
            utf8(EbookNoteSyncManager::kDidSyncEbookNotesNotification), {},
            {{utf8(EbookNoteSyncManager::kEbookIdKey), QString::number(ebookID)},
             {utf8(EbookNoteSyncManager::kAuthorUidKey), QString::number(author)}});
    };
    // Each of these two posts has one id right and one wrong: a listed author with another book,
    // then this book with an author not listed. Neither may cause a recount.
    post(kOtherBook, 11);
    post(kBook, 99);
    EXPECT_EQ(shown.noteCountText(0), QString()) << "another book, an author not listed";
    post(kBook, 11);
    EXPECT_EQ(shown.noteCountText(0), utf8("共 2 条笔记"));
}

TEST_F(ImportNotesManagerTest, TheSwitchIsStoredPerReaderAndBookAndPostsTheChange) {
    struct Case {
        Reach network;
        bool on;
        bool dialog;
    };
    // Only switching on without Wi-Fi brings up the dialog. Switching on over Wi-Fi and switching
    // off over the mobile network both stay silent, yet the choice is stored and posted in all
    // three cases.
    for (const Case& c :
         {Case{Reach::ReachableViaWiFi, true, false}, Case{Reach::ReachableViaWWAN, true, true},
          Case{Reach::ReachableViaWWAN, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.network) << " on " << c.on);
        RXDBManager::sharedInstance().saveReadProgressToDatabase(progress(kReader, kBook));
        // Stores the opposite of the wanted value, so each case is a real change and also shows
        // that the switch starts from the database.
        RXDBManager::sharedInstance().saveViewAllOnlineNotes(kReader, kBook, !c.on);
        platform::Reachability::shared().setOverride(c.network);
        Shown shown;
        noteauthors::Posts posts(ImportNotesManagerVC::kChangeViewNotesTypeNotification);
        auto* row = qobject_cast<ReaderSwitchCell*>(shown.table()->cellForRow(IndexPath(0, 0)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->swBtn()->isOn(), !c.on) << "read from the database";
        row->swBtn()->setOn(c.on);
        // setOn only puts the switch into its new state here. The ValueChanged event is sent by
        // hand to stand for the user's action.
        row->swBtn()->sendActionsForControlEvents(platform::Control::ValueChanged);
        settle(300);

        EXPECT_EQ(shown.screen->viewAllOnlineNotes(), c.on);
        RXDBManager& database = RXDBManager::sharedInstance();
        EXPECT_EQ(database.viewAllOnlineNotes(kReader, kBook), c.on);
        ASSERT_EQ(posts.received.size(), 1u);
        const platform::Notification& posted = posts.received[0];
        // The notification carries the screen itself as its object, so an observer can tell which
        // screen made the change.
        EXPECT_EQ(posted.object.identity(), shown.screen.data());
        EXPECT_EQ(posted.userInfo.value(utf8(ImportNotesManagerVC::kEbookIDKey)).toLongLong(),
                  kBook);
        EXPECT_EQ(posted.userInfo.value(utf8(ImportNotesManagerVC::kViewOnlineNotesKey)).toBool(),
                  c.on);
        QVOptionalToastView* dialog = noteauthors::shownDialog(shown.window());
        EXPECT_EQ(dialog != nullptr, c.dialog);
        if (dialog) {
            EXPECT_EQ(dialog->title(), utf8("在线查看他人笔记需要网络连接"));
            EXPECT_EQ(dialog->doneTitle(), utf8("知道了"));
            // The dialog is taken down before this case's window goes away, so the next case
            // starts without it.
            dialog->dismiss(false);
            settle();
        }
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    // The other reader gets a row for the same book first, so the false read back below is that
    // reader's own value and not the result of a missing row.
    database.saveReadProgressToDatabase(progress(QStringLiteral("someone"), kBook));
    // The last case left the choice switched off. It is switched on again so that a value leaking
    // to another book or reader would show up as true.
    database.saveViewAllOnlineNotes(kReader, kBook, true);
    EXPECT_FALSE(database.viewAllOnlineNotes(kReader, kOtherBook)) << "per book";
    EXPECT_FALSE(database.viewAllOnlineNotes(QStringLiteral("someone"), kBook)) << "per reader";
}

TEST_F(ImportNotesManagerTest, RowsOpenTheAuthorListAndAnAuthorsNotes) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    ASSERT_TRUE(importAuthor(kBook, 12, QStringLiteral("乙")));
    // Only author 11 gets a note, which makes row 0 of the authors open a list and leaves row 1
    // without one.
    noteauthors::addNotesOfAuthor(kBook, 11, 1);
    Shown shown;
    // Kept for comparison: if the top controller is still this one after a tap, nothing was
    // pushed.
    platform::ViewController* root = shown.top();

    shown.tapRow(0, 0);
    EXPECT_EQ(shown.top(), root) << "the switch row opens nothing";
    shown.tapRow(1, 1);
    EXPECT_EQ(shown.top(), root) << "an author without notes opens nothing";

    shown.tapRow(0, 1);
    auto* authors = qobject_cast<BookAllNoteAuthorsVC*>(shown.top());
    ASSERT_NE(authors, nullptr);
    EXPECT_EQ(authors->ebookID(), kBook);
    // Goes back to the first screen, because the next tap needs the manager's own table on top
    // again.
    shown.panel->popViewControllerAnimated(false);
    settle();

    shown.tapRow(1, 0);
    auto* notes = qobject_cast<ImportNoteListVC*>(shown.top());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->title(), utf8("甲 的笔记"));
}

// In the options section the footer is taller than the default because it holds the hint text. The
// titled authors header is lower than an untitled one: 28 against 32 on a phone, 46 against 48 on
// a tablet.
TEST_F(ImportNotesManagerTest, HeightsFollowTheDevice) {
    ASSERT_TRUE(importAuthor(kBook, 11, QStringLiteral("甲")));
    struct Case {
        bool pad;
        qreal option;
        qreal authorsHeader;
        qreal otherHeader;
        qreal optionsFooter;
        qreal otherFooter;
    };
    for (const Case& c : {Case{false, 44, 28, 32, 44, 32}, Case{true, 48, 46, 48, 62, 48}}) {
        SCOPED_TRACE(c.pad ? "tablet" : "phone");
        // A new screen is opened for each case, since the device is chosen when Shown is built.
        Shown shown(c.pad);
        platform::TableView* table = shown.table();
        EXPECT_EQ(table->rectForRow(IndexPath(0, 0)).height(), c.option);
        EXPECT_EQ(table->rectForRow(IndexPath(1, 0)).height(), ReaderUserCell::cellHeight());
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), c.otherHeader);
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), c.authorsHeader);
        EXPECT_EQ(table->rectForFooterInSection(0).height(), c.optionsFooter);
        EXPECT_EQ(table->rectForFooterInSection(1).height(), c.otherFooter);
        shown.tap(shown.edit());
        // While editing, section 0 holds the authors but has no title, so it takes the plain
        // header and footer heights: 32 and 32 on a phone, not 28 for the header or 44 for the
        // footer.
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), c.otherHeader);
        EXPECT_EQ(table->rectForFooterInSection(0).height(), c.otherFooter);
    }
}

} // namespace

} // namespace importnotesmanagertest
