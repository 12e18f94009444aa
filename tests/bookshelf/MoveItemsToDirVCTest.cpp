// The move screen: its title and rows, which rows can be chosen, the choices reaching the
// delegate only once the screen has closed, the new-folder name without its spaces, and cancel
// while the name is being typed.

#include "tests/support/TestEnvironment.h"

#include "src/app/PortraitNavigationController.h"
#include "src/controller/bookshelf/MoveItemsToDirVC.h"
#include "src/controller/bookshelf/MoveItemsToDirectoryDelegate.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/NaviBarItem.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TextField.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

namespace moveitemstodirvctest {

namespace {

using platform::IndexPath;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What the shelf hears, and when.
class RecordingShelf : public QObject, public MoveItemsToDirectoryDelegate {
public:
    // A call becomes one string of the folder's name, its dbID and the number of books, so
    // folder(3, "散文") with two books is recorded as "dir:散文:3:2". Comparing whole strings checks
    // all three values at once.
    void moveItemsToDirectory(const std::shared_ptr<BookshelfDirItem>& directory,
                              const Items& bookItems) override {
        calls << QStringLiteral("dir:%1:%2:%3")
                     .arg(directory->dirName())
                     .arg(directory->dbID())
                     .arg(bookItems.size());
    }
    void moveItemsToShelf(const Items& bookItems) override {
        calls << QStringLiteral("shelf:%1").arg(bookItems.size());
    }
    // Calls are kept in the order they arrive, so comparing with a one-entry list proves both what
    // was heard and that nothing else was heard before or after it.
    QStringList calls;
};

// The id given here tells a folder already on the shelf from one made out of a typed name: the
// latter is expected with the id 0 further down.
std::shared_ptr<BookshelfDirItem> folder(quint64 id, const char* name) {
    auto dir = std::make_shared<BookshelfDirItem>();
    dir->setDbID(id);
    dir->setDirName(text(name));
    return dir;
}

// The books are left blank because only their number is looked at. It gives the 2 in the screen's
// title and at the end of each expected call.
MoveItemsToDirVC::Items twoBooks() {
    return {std::make_shared<BookshelfItem>(), std::make_shared<BookshelfItem>()};
}

// The move screen presented as the shelf presents it, over a window's root.
struct ShownMoveScreen {
    // The window needs its root before that root can present anything, and the delegate is set
    // before the screen is shown. The presentation is not animated, and the closing settle lets
    // what it has queued run before a case looks at the rows.
    explicit ShownMoveScreen(MoveItemsToDirVC::DirItems folders) {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        screen = new MoveItemsToDirVC(std::move(folders), twoBooks());
        screen->setActionDelegate(&shelf);
        auto* navigation = new PortraitNavigationController(screen);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        EXPECT_TRUE(root.presentViewController(navigation, false));
        settle(100);
    }
    // Members are destroyed in reverse order, so root goes before window. Taking root out of the
    // window first keeps the window from referring to a controller that is already gone.
    ~ShownMoveScreen() { window.setRootViewController(nullptr); }

    // The first round of events lets queued work start its timers, the clock is then moved
    // forward, and the second round delivers what has come due. Without the first round, a timer
    // not yet started would miss the advance.
    static void settle(qint64 ms) {
        testsupport::processEvents();
        testsupport::testClock().advance(ms);
        testsupport::processEvents();
    }
    bool presented() const { return root.presentedViewController() != nullptr; }
    platform::TableView* table() const { return screen->tableView(); }
    // The table is laid out first, since a row's cell may not have been made before that. The
    // result can be null for a row without a cell, which tapRow checks.
    platform::TableViewCell* cell(int section, int row) const {
        table()->layoutIfNeeded();
        return table()->cellForRow(IndexPath(section, row));
    }
    // Events are processed after the tap but the clock is not advanced, so a close begun by the
    // tap is still under way on return. An ASSERT here leaves only this helper, not the case that
    // called it.
    void tapRow(int section, int row) {
        platform::TableViewCell* shownCell = cell(section, row);
        ASSERT_NE(shownCell, nullptr);
        platform::EventInjector(&window).tapView(shownCell);
        testsupport::processEvents();
    }
    // Types `name` into the new-folder field, leaving it editing.
    platform::TextField* type(const QString& name) {
        // The field belongs to a table row, so the table is laid out before the field is asked
        // for. The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function
        // that returns a value.
        table()->layoutIfNeeded();
        platform::TextField* field = screen->nameField();
        EXPECT_NE(field, nullptr);
        EXPECT_TRUE(field->becomeFirstResponder());
        field->insertText(name);
        return field;
    }

    platform::Window window;
    platform::ViewController root;
    RecordingShelf shelf;
    // The pointer clears itself when the screen is destroyed. Once a close has run, the cases
    // therefore ask root and the shelf for the outcome and no longer touch the screen.
    QPointer<MoveItemsToDirVC> screen;
};

TEST(MoveItemsToDirVCTest, TheScreenListsTheShelfTheFoldersAndTheNewFolderRow) {
    ShownMoveScreen shown({folder(3, "散文"), folder(4, "小说")});
    EXPECT_EQ(shown.screen->title(), text("已选择 2 本"));
    auto* cancel = qobject_cast<NaviBarItem*>(shown.screen->navigationItem()->leftBarButtonItem());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->customView()->titleForState(platform::Control::StateNormal), text("取消"));
    platform::TableView* table = shown.table();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 1);
    // Four rows are the title row, the two folders and the new-folder row. The section's title is
    // a row of its own, so folder number i, counted from 0, is at row i + 1.
    EXPECT_EQ(table->numberOfRows(1), 4);
    EXPECT_EQ(table->contentInset().top, 30);
    EXPECT_EQ(shown.cell(0, 0)->textLabel()->text(), text("移动到书架"));
    EXPECT_NE(qobject_cast<FakeSectionTitleView*>(shown.cell(1, 0)), nullptr);
    EXPECT_EQ(shown.cell(1, 0)->textLabel()->text(), text("移动到文件夹"));
    EXPECT_EQ(shown.cell(1, 1)->textLabel()->text(), text("散文"));
    EXPECT_EQ(shown.cell(1, 2)->textLabel()->text(), text("小说"));
    EXPECT_TRUE(shown.cell(1, 1)->accessoryView()->isHidden());
    platform::TextField* field = shown.screen->nameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->tag(), 777);
    EXPECT_EQ(field->placeholder(), text("新建文件夹"));
    // With two folders the new-folder row is the last one, row 3, and the field must sit in that
    // very cell.
    EXPECT_EQ(field->superview(), shown.cell(1, 3)->contentView());
    EXPECT_EQ(field->returnKeyType(), platform::TextField::ReturnKeyType::Done);
}

TEST(MoveItemsToDirVCTest, WithNoFoldersTheSecondSectionHasOnlyItsTitleAndTheNewFolder) {
    ShownMoveScreen shown({});
    // Without folders only the title row 0 and the new-folder row 1 are left, so the name field
    // moves up to row 1.
    EXPECT_EQ(shown.table()->numberOfRows(1), 2);
    EXPECT_NE(shown.screen->nameField(), nullptr);
    EXPECT_EQ(shown.screen->nameField()->superview(), shown.cell(1, 1)->contentView());
}

TEST(MoveItemsToDirVCTest, OnlyTheShelfAndTheFoldersCanBeChosen) {
    ShownMoveScreen shown({folder(3, "散文")});
    const struct {
        int section;
        // With a single folder the second section has the title at row 0, the folder at row 1 and
        // the new-folder row at row 2.
        int row;
        bool choosable;
    } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {1, 2, false}};
    for (const auto& c : cases) {
        // willSelectRow refuses a row by returning an invalid path, which is asked directly here
        // and then confirmed with real taps below.
        const IndexPath path(c.section, c.row);
        EXPECT_EQ(shown.screen->willSelectRow(shown.table(), path).isValid(), c.choosable)
            << c.section << "," << c.row;
    }
    // Taps on the title row and on the new-folder row choose nothing.
    shown.tapRow(1, 0);
    shown.tapRow(1, 2);
    // This is as long as the cases below give a close to finish, so a close wrongly begun by one
    // of the taps would show in the next checks.
    ShownMoveScreen::settle(1000);
    EXPECT_TRUE(shown.presented());
    EXPECT_TRUE(shown.shelf.calls.isEmpty());
    EXPECT_FALSE(shown.table()->indexPathForSelectedRow().isValid());
}

TEST(MoveItemsToDirVCTest, AChoiceReachesTheShelfOnlyOnceTheScreenHasClosed) {
    const struct {
        int section;
        int row;
        const char* call;
    } cases[] = {{0, 0, "shelf:2"}, {1, 1, "dir:散文:3:2"}, {1, 2, "dir:小说:4:2"}};
    for (const auto& c : cases) {
        // A choice closes the screen, so each case needs a new one with its own empty shelf.
        ShownMoveScreen shown({folder(3, "散文"), folder(4, "小说")});
        shown.tapRow(c.section, c.row);
        EXPECT_TRUE(shown.shelf.calls.isEmpty()) << "not while the screen closes";
        ShownMoveScreen::settle(1000);
        EXPECT_FALSE(shown.presented());
        // The id and the name together show that the row was matched to the right folder: row 1
        // gives 散文 with 3, row 2 gives 小说 with 4.
        EXPECT_EQ(shown.shelf.calls, QStringList{text(c.call)});
        // Nothing more comes later.
        ShownMoveScreen::settle(1000);
        EXPECT_EQ(shown.shelf.calls.size(), 1);
    }
}

TEST(MoveItemsToDirVCTest, TheNewFolderNameLosesEverySpace) {
    const struct {
        const char* typed;
        // Spaces go from the middle as well as from the ends, so "  新 文件夹 " becomes "新文件夹". A name
        // of spaces alone ends up empty and counts the same as no name. The 0 in the expected
        // calls is the dbID of the new folder.
        const char* call; // nullptr: nothing moves and the screen stays
    } cases[] = {{"a b", "dir:ab:0:2"},
                 {"  新 文件夹 ", "dir:新文件夹:0:2"},
                 {"   ", nullptr},
                 {"", nullptr}};
    for (const auto& c : cases) {
        ShownMoveScreen shown({folder(3, "散文")});
        // The screen also holds a folder, so a call carrying the id 3 would show that the typed
        // name had been mixed up with it.
        platform::TextField* field = shown.type(text(c.typed));
        // The Done key ends the editing.
        EXPECT_TRUE(shown.screen->textFieldShouldReturn(field));
        EXPECT_FALSE(field->isEditing());
        ShownMoveScreen::settle(1000);
        if (c.call) {
            EXPECT_FALSE(shown.presented()) << c.typed;
            EXPECT_EQ(shown.shelf.calls, QStringList{text(c.call)});
        } else {
            EXPECT_TRUE(shown.presented()) << c.typed;
            EXPECT_TRUE(shown.shelf.calls.isEmpty()) << c.typed;
        }
    }
}

TEST(MoveItemsToDirVCTest, CancelWhileTypingOnlyEndsTheEditing) {
    {
        ShownMoveScreen shown({folder(3, "散文")});
        // An empty string starts the editing without entering anything, so ending it finds no name
        // and moves nothing.
        platform::TextField* field = shown.type(QString());
        shown.screen->cancel();
        ShownMoveScreen::settle(1000);
        EXPECT_FALSE(field->isEditing());
        EXPECT_TRUE(shown.presented()) << "the first cancel only ends the editing";
        // The field is no longer editing at this point, so this second cancel closes the screen,
        // and still without a call to the shelf.
        shown.screen->cancel();
        ShownMoveScreen::settle(1000);
        EXPECT_FALSE(shown.presented());
        EXPECT_TRUE(shown.shelf.calls.isEmpty());
    }
    {
        // A typed name moves the items, as the Done key would.
        ShownMoveScreen shown({folder(3, "散文")});
        shown.type(text("a b"));
        // One cancel is enough here: it ends the editing, and the end of the editing takes the
        // typed name as the choice, which closes the screen.
        shown.screen->cancel();
        ShownMoveScreen::settle(1000);
        EXPECT_FALSE(shown.presented());
        EXPECT_EQ(shown.shelf.calls, QStringList{text("dir:ab:0:2")});
    }
}

TEST(MoveItemsToDirVCTest, OnlyTheFirstChoiceMovesTheItems) {
    // A folder tapped while a name is typed: the closing screen ends the editing too.
    ShownMoveScreen shown({folder(3, "散文")});
    // The typed name would by itself give "dir:新:0:2". The exact list below fails if that call
    // arrives as well as, or instead of, the tapped folder's.
    shown.type(text("新"));
    shown.tapRow(1, 1);
    ShownMoveScreen::settle(1000);
    EXPECT_FALSE(shown.presented());
    EXPECT_EQ(shown.shelf.calls, QStringList{text("dir:散文:3:2")});
}

TEST(MoveItemsToDirVCTest, AShelfGoneBeforeTheScreenClosedHearsNothing) {
    ShownMoveScreen shown({folder(3, "散文")});
    // This shelf lives on the heap so that it can be destroyed at a chosen moment. It replaces the
    // fixture's own shelf, which must therefore stay silent too.
    auto* gone = new RecordingShelf;
    shown.screen->setActionDelegate(gone);
    shown.tapRow(0, 0);
    // The deletion falls between the tap and the end of the close, which is when the choice is
    // still waiting to be reported. The screen must notice that its delegate is gone and close
    // normally.
    delete gone;
    ShownMoveScreen::settle(1000);
    EXPECT_FALSE(shown.presented());
    EXPECT_TRUE(shown.shelf.calls.isEmpty());
}

} // namespace

} // namespace moveitemstodirvctest
