// The shelf tab root on a phone: its top bar, the two drop-down menus with their rows, check
// mark and close items, the rows' actions (the shelf's commands, the library pages the later
// subsystems install), the dimmed area, the shell's "已购" request, the sign-in button, the
// page view and the top bar coming back when editing ends.

#include "tests/bookshelf/ShelfTabRootSupport.h"

#include "src/account/AccountShellManagers.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/QVTeamInfoModel.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

namespace shelftabroottest {

namespace {

using shelftest::ShownRoot;
using shelftest::TabRootTest;
using shelftest::text;

using ShelfTabRootTest = TabRootTest;

// Builds an expected row or event list from UTF-8 literals. Comparing whole lists checks order and
// length as well as the texts.
QStringList titles(std::initializer_list<const char*> utf8) {
    QStringList list;
    for (const char* title : utf8) {
        list << text(title);
    }
    return list;
}

// Reads the defaults directly instead of asking BookShelfDisplayMode, whose cached title could
// hide whether a choice was really written.
QString storedMode() {
    return platform::UserDefaults::standard().stringForKey(
        text(BookShelfDisplayMode::kSelectedMenuKey));
}

TEST_F(ShelfTabRootTest, ThePhoneBarHasTheAddAndMenuButtonsUnderTheShelfTitle) {
    ShownRoot shown;
    EXPECT_EQ(shown.root->title(), text("书架"));
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftItem());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());
    EXPECT_FALSE(shown.root->leftItem()
                     ->customView()
                     ->imageForState(platform::Control::StateNormal)
                     .isNull())
        << "Btn_Bar_Add";
    EXPECT_FALSE(shown.root->rightItem()
                     ->customView()
                     ->imageForState(platform::Control::StateNormal)
                     .isNull())
        << "Btn_Bar_Menu";
    // The menu controller is null until a menu is first opened, which is why menuShown() tests the
    // pointer before asking for the view.
    EXPECT_EQ(shown.menu(), nullptr) << "made on the first opening";
}

TEST_F(ShelfTabRootTest, EachMenuShowsItsRowsAndSwapsTheBarForItsCloseItem) {
    ShownRoot shown;
    // tapItem sends a tap to the item's own view and fails if that view is missing, so each tap
    // here also proves that the item is in the bar at that moment.
    shown.tapItem(shown.root->leftItem());
    ASSERT_TRUE(shown.menuShown());
    EXPECT_EQ(shown.menu()->view()->alpha(), 1);
    EXPECT_EQ(shown.menu()->view()->superview(), shown.navigation->view())
        << "over the whole tab interface";
    EXPECT_EQ(shown.shownRows(),
              titles({"已购", "Zest", "借阅", "云盘", "Wi-Fi上传", "大家最近都在读"}));
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftCloseItem());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), nullptr);
    // The phone's rows are 44 high, against 48 in the tablet popover: 6 rows make 264 here, and
    // the 5 rows of the tools menu make 220 below.
    EXPECT_EQ(shown.menu()->popoverHeight(), 6 * 44);

    shown.tapItem(shown.root->leftCloseItem());
    EXPECT_FALSE(shown.menuShown());
    // Closing keeps the menu controller and its view, faded to 0 and hidden, so later steps may
    // still read them.
    EXPECT_EQ(shown.menu()->view()->alpha(), 0);
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftItem());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());

    shown.tapItem(shown.root->rightItem());
    ASSERT_TRUE(shown.menuShown());
    EXPECT_EQ(shown.shownRows(), titles({"整理", "搜索", "封面模式", "按名称排序", "按时间排序"}));
    EXPECT_EQ(shown.bar().leftBarButtonItem(), nullptr);
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightCloseItem());
    EXPECT_EQ(shown.menu()->popoverHeight(), 5 * 44);
    shown.tapItem(shown.root->rightCloseItem());
    EXPECT_FALSE(shown.menuShown());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());
    // Both menus were opened and closed through their close items without choosing a row, and
    // neither may leave an event behind.
    EXPECT_TRUE(menuEvents().isEmpty());
}

TEST_F(ShelfTabRootTest, TheCheckMarkAndTheWholeSeparatorsFollowTheStoredMode) {
    ShownRoot shown;
    shown.root->openMenu(BookShelfMenuVC::ShelfToolsMenu);
    ShownRoot::settle(300);
    const QStringList rows = shown.shownRows();
    for (int row = 0; row < rows.size(); ++row) {
        BookShelfMenuCell* cell = shown.rowCell(row);
        // Nothing has been chosen yet, so the mark is expected on the cover mode row, the mode a
        // fresh reader starts with.
        const bool chosen = rows[row] == text("封面模式");
        EXPECT_EQ(cell->showCheckMark(), chosen) << rows[row].toStdString();
        EXPECT_EQ(!cell->checkMarkView()->isHidden(), chosen) << rows[row].toStdString();
        // Of the five rows just the last, at index 4, has a separator across the whole width; the
        // head line belongs to the first row.
        EXPECT_EQ(cell->showWholeSeparatorLine(), rows[row] == text("按时间排序"));
        EXPECT_EQ(cell->drawHeadLine(), row == 0);
    }
    BookShelfMenuCell* cover = shown.rowCell(2);
    // The mark's right edge stays 32 short of the cell's: in a cell 320 wide it would end at 288.
    // The ordinary separator uses the same 32 as its inset, while the last row's inset is 0.
    EXPECT_EQ(cover->checkMarkView()->frame().right(), cover->bounds().width() - 32);
    EXPECT_EQ(cover->separatorLineInset(), 32);
    EXPECT_EQ(shown.rowCell(4)->separatorLineInset(), 0);

    // Some other text is stored: no row carries the mark.
    platform::UserDefaults::standard().setString(text("列表"),
                                                 text(BookShelfDisplayMode::kSelectedMenuKey));
    // Changing the defaults alone would leave the cached title at the old mode, so the setter is
    // called as well. The new text equals none of the five row titles, which leaves no row to
    // mark.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(text("列表"));
    shown.root->openMenu(BookShelfMenuVC::ShelfToolsMenu);
    for (int row = 0; row < 5; ++row) {
        EXPECT_FALSE(shown.rowCell(row)->showCheckMark());
    }
}

// Follows one choice through all it touches: the stored title, the display mode number, the
// shelf's grid flag, the closed menu, the restored bar, the reported event and the check mark.
TEST_F(ShelfTabRootTest, ChoosingADisplayModeStoresItMovesTheMarkAndTellsTheShelf) {
    ShownRoot shown;
    LocalBooksVC* shelf = shown.root->localBooksVC();
    EXPECT_TRUE(shelf->gridModeSelected());
    shown.tapItem(shown.root->rightItem());
    shown.tapRow(text("按时间排序"));
    EXPECT_EQ(storedMode(), text("按时间排序"));
    // The sort-by-time title corresponds to display mode 1, so the title and the number have to
    // change together.
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedDisplayMode(), 1);
    EXPECT_FALSE(shelf->gridModeSelected());
    EXPECT_FALSE(shown.menuShown());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());
    EXPECT_EQ(menuEvents(), titles({"按时间排序"}));
    // The menu is already closed here, yet its table can still be read: the mark has moved from
    // row 2, the cover mode, to row 4, sorting by time, without another opening.
    EXPECT_TRUE(shown.rowCell(4)->showCheckMark());
    EXPECT_FALSE(shown.rowCell(2)->showCheckMark());

    // Going back to the cover mode shows that the grid flag is turned on by its row as well as off
    // by the others.
    shown.tapItem(shown.root->rightItem());
    shown.tapRow(text("封面模式"));
    EXPECT_EQ(storedMode(), text("封面模式"));
    EXPECT_TRUE(shelf->gridModeSelected());
}

TEST_F(ShelfTabRootTest, ChoosingTheCurrentModeWritesNothingButStillRunsTheRow) {
    ShownRoot shown;
    LocalBooksVC* shelf = shown.root->localBooksVC();
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedMenu(), text("封面模式"));
    // Calls the shelf's handler directly, which takes the shelf out of grid mode while the
    // selected title stays at the cover mode. The grid flag can then be true at the end just
    // because the tapped row ran its handler.
    shelf->onNameSortModePressed();
    // A value put behind the cached title shows whether the choice writes.
    platform::UserDefaults::standard().setString(text("marker"),
                                                 text(BookShelfDisplayMode::kSelectedMenuKey));
    shown.tapItem(shown.root->rightItem());
    shown.tapRow(text("封面模式"));
    // Had the choice been written, the cover mode title would have replaced the marker.
    EXPECT_EQ(storedMode(), text("marker"));
    EXPECT_TRUE(shelf->gridModeSelected()) << "the shelf's handler still runs";
    EXPECT_EQ(menuEvents(), titles({"封面模式"}));
}

TEST_F(ShelfTabRootTest, OrganiseAndSearchLeaveTheModeAndEditingEndsWithTheNormalBar) {
    ShownRoot shown;
    LocalBooksVC* shelf = shown.root->localBooksVC();
    shown.tapItem(shown.root->rightItem());
    shown.tapRow(text("搜索"));
    // The search page comes over the shelf; back from it, the tools menu opens again.
    ShownRoot::settle(500);
    // Asserted because the pop below makes sense just when a page lies over the shelf, and the
    // next tapItem needs the root's own bar back on screen.
    ASSERT_NE(shown.navigation->topViewController(), shown.root);
    shown.navigation->popViewControllerAnimated(false);
    ShownRoot::settle(300);
    shown.tapItem(shown.root->rightItem());
    shown.tapRow(text("整理"));
    EXPECT_TRUE(shelf->isEditing());
    // Searching and organising are commands, not display modes: both report an event, but the
    // stored title must stay as it was.
    EXPECT_EQ(storedMode(), text("封面模式"));
    EXPECT_EQ(menuEvents(), titles({"搜索", "整理"}));
    EXPECT_NE(shown.root->title(), text("书架"));
    // While editing, the shelf has its own title and right button in place of the root's normal
    // ones.
    EXPECT_NE(shown.bar().rightBarButtonItem(), shown.root->rightItem());

    // Ending the edit must bring back the title and both buttons, although no menu is closed at
    // this point.
    shelf->onEditDonePressed();
    ShownRoot::settle(300);
    EXPECT_EQ(shown.root->title(), text("书架"));
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftItem());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());
}

TEST_F(ShelfTabRootTest, TheAddBookTileOpensTheLibraryMenuThroughTheMetaObject) {
    ShownRoot shown;
    // The method is looked up by its name at run time. Renaming it or making it no longer
    // invokable would still compile, and would show up here as invokeMethod returning false.
    ASSERT_TRUE(QMetaObject::invokeMethod(shown.root, "OnTabLeftBar"));
    ShownRoot::settle(300);
    ASSERT_TRUE(shown.menuShown());
    EXPECT_EQ(shown.menu()->optionsArray().first(), text("已购"));
}

TEST_F(ShelfTabRootTest, TheLastLibraryRowNeedsBothEnterpriseConditions) {
    const struct {
        bool company;
        bool teamEdition;
        const char* lastRow;
    } cases[] = {{false, false, "大家最近都在读"},
                 {true, false, "大家最近都在读"},
                 {false, true, "大家最近都在读"},
                 {true, true, "团队阅读记录"}};
    // One root serves all four cases, so rows built once with the menu controller and then kept
    // would fail from the case where both flags are true.
    ShownRoot shown;
    for (const auto& c : cases) {
        // A fresh model in each pass keeps the company flag from carrying over. Both the flag and
        // the edition are set before openMenu, since the rows are chosen there.
        auto team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(c.company);
        AppManager::sharedManager().setTeamInfo(team);
        AppManager::sharedManager().setCurrentIsTeamVesion(c.teamEdition);
        // The rows follow the edition at the moment of opening.
        shown.root->openMenu(BookShelfMenuVC::LibraryMenu);
        ShownRoot::settle(300);
        EXPECT_EQ(shown.shownRows().size(), 6);
        EXPECT_EQ(shown.shownRows().last(), text(c.lastRow)) << c.company << c.teamEdition;
        // The last row changes its title but not its place: at index 5 of 6 it keeps the whole
        // separator under either text.
        EXPECT_TRUE(shown.rowCell(5)->showWholeSeparatorLine());
        shown.root->closeMenu();
        ShownRoot::settle(300);
    }
    // The edition is put back while the root is still alive; TearDown resets the manager after the
    // root has been destroyed.
    AppManager::sharedManager().setCurrentIsTeamVesion(false);
}

TEST_F(ShelfTabRootTest, ATapOnTheDimmedAreaClosesWithoutAnActionOrEvent) {
    ShownRoot shown;
    LocalBooksVC* shelf = shown.root->localBooksVC();
    shown.tapItem(shown.root->rightItem());
    ASSERT_TRUE(shown.menuShown());
    const QRectF table = shown.menu()->tableView()->frame();
    // Picks a point 100 below the table's bottom edge, inside the menu's view but off its rows.
    // The null target converts it to window coordinates, which the injector needs because it taps
    // on the window.
    const QPointF below = shown.menu()->view()->convertPointToView(
        QPointF(table.center().x(), table.bottom() + 100), nullptr);
    platform::EventInjector(&shown.window).tap(below);
    ShownRoot::settle(300);
    EXPECT_FALSE(shown.menuShown());
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftItem());
    EXPECT_EQ(shown.bar().rightBarButtonItem(), shown.root->rightItem());
    // No event, no editing and an unchanged mode together show that the tap closed the menu
    // without falling through to a row's action.
    EXPECT_TRUE(menuEvents().isEmpty());
    EXPECT_FALSE(shelf->isEditing());
    EXPECT_EQ(storedMode(), text("封面模式"));
}

// Makes the library pages with the type asked for, and counts them.
class LibraryPages : public ScreenFactory {
public:
    std::unique_ptr<platform::ViewController> makeYunPanVC() override { return page("云盘"); }
    std::unique_ptr<platform::ViewController> makeBoughtEbooksVC() override { return page("已购"); }
    // Type 1 asks for the team's list and other values for the reader's own. The two get different
    // names so that a test can tell which type was passed.
    std::unique_ptr<platform::ViewController> makeZestReadBooksVC(int type) override {
        return page(type == 1 ? "zest-team" : "zest");
    }
    std::unique_ptr<platform::ViewController> makeBorrowBooksVC() override { return page("借阅"); }
    // Names in the order the pages were made, one entry for each call. Tests compare the whole
    // list, so a page made twice fails as surely as a wrong one.
    QStringList made;

private:
    // The name goes into the list and also onto the controller as its object name, which lets a
    // test recognise the page on top of the navigation stack without knowing its class. Ownership
    // passes to the caller.
    std::unique_ptr<platform::ViewController> page(const char* name) {
        made << text(name);
        auto controller = std::make_unique<platform::ViewController>();
        controller->setObjectName(text(name));
        return controller;
    }
};

TEST_F(ShelfTabRootTest, LibraryRowsRevealTheirPagesOnceTheirSubsystemMakesThem) {
    const struct {
        const char* row;
        const char* page;
        // The shell's own factory makes the page (the card-read lists).
        bool byDefault;
    } cases[] = {{"已购", "已购", false},
                 {"Zest", "zest", true},
                 {"借阅", "借阅", false},
                 {"云盘", "云盘", false},
                 {"团队阅读记录", "zest-team", true}};
    for (const auto& c : cases) {
        // A new root for each row starts with the shelf alone on the navigation stack.
        ShownRoot shown;
        // Without a page the row only closes the menu.
        ScreenFactory::install(nullptr);
        // The factory was reset just before because the previous pass left its LibraryPages
        // installed, which would supply a page where none is expected.
        shown.root->openMenu(BookShelfMenuVC::LibraryMenu);
        ShownRoot::settle(300);
        // Hands the title straight to the root instead of tapping a row. The team row is absent
        // from the menu unless both enterprise conditions hold, so tapRow would not find it here.
        shown.root->onDidSelectMenu(text(c.row));
        ShownRoot::settle(600);
        EXPECT_FALSE(shown.menuShown());
        if (c.byDefault) {
            EXPECT_NE(shown.navigation->topViewController(), shown.root) << c.row;
            // The default factory has already pushed a page for this row; it is popped so that the
            // second half starts from the shelf again.
            shown.navigation->popToRootViewControllerAnimated(false);
            ShownRoot::settle(600);
        } else {
            EXPECT_EQ(shown.navigation->topViewController(), shown.root) << c.row;
        }

        auto pages = std::make_shared<LibraryPages>();
        ScreenFactory::install(pages);
        // The same row runs again with the menu already closed, so the page must not depend on a
        // menu being open.
        shown.root->onDidSelectMenu(text(c.row));
        ShownRoot::settle(600);
        // Exactly one page is made for one request. The team row, for instance, calls
        // makeZestReadBooksVC with type 1 and leaves just "zest-team" in the list.
        EXPECT_EQ(pages->made, QStringList{text(c.page)});
        ASSERT_NE(shown.navigation->topViewController(), nullptr);
        EXPECT_EQ(shown.navigation->topViewController()->objectName(), text(c.page)) << c.row;
    }
}

TEST_F(ShelfTabRootTest, TheShellsBoughtRequestClosesAnOpenMenuFirst) {
    ShownRoot shown;
    auto pages = std::make_shared<LibraryPages>();
    ScreenFactory::install(pages);
    shown.tapItem(shown.root->leftItem());
    ASSERT_TRUE(shown.menuShown());
    // Enters through the shell's side, with the root passed as the target, while the library menu
    // is still open over the bar.
    AccountShellManagers().onDidSelectMenu(shown.root, text("已购"));
    ShownRoot::settle(600);
    EXPECT_FALSE(shown.menuShown());
    EXPECT_EQ(shown.bar().leftBarButtonItem(), shown.root->leftItem());
    EXPECT_EQ(pages->made, QStringList{text("已购")});
    EXPECT_EQ(shown.navigation->topViewController()->objectName(), text("已购"));
    // Events belong to taps on menu rows; a request passed to the root from outside opens the same
    // page without reporting one.
    EXPECT_TRUE(menuEvents().isEmpty()) << "not a row chosen in the menu";
}

TEST_F(ShelfTabRootTest, AClosingRequestWithNoMenuOpenLeavesTheEditingBar) {
    ShownRoot shown;
    shown.root->localBooksVC()->onEditPressed();
    ShownRoot::settle(300);
    // Remembered so that the check after the request can demand the very same item, not merely one
    // that differs from the normal button.
    platform::BarButtonItem* editingRight = shown.bar().rightBarButtonItem();
    ASSERT_NE(editingRight, shown.root->rightItem());
    // This request normally closes the menu and restores the bar. With no menu open the restoring
    // must be skipped, or the normal buttons would replace the editing ones while the shelf is
    // still being edited.
    shown.root->onDidSelectMenu(text("已购"));
    EXPECT_EQ(shown.bar().rightBarButtonItem(), editingRight);
    EXPECT_NE(shown.bar().leftBarButtonItem(), shown.root->leftItem());
}

// The points manager's side: the sign-in button and today's check.
class SigningManagers : public ShellManagers {
public:
    // Answers from a plain flag, so a case can close the sign-in before the root appears.
    bool canSign() const override { return open; }
    platform::View* signBtn() const override { return button; }
    void checkTodayCanSignIfNeeded() override { ++checks; }
    bool open = true;
    // A QPointer becomes null when its object is destroyed, so the manager does not keep a
    // dangling pointer if the button goes away with the view it was put on.
    QPointer<platform::View> button = new platform::Button();
    int checks = 0;
};

TEST_F(ShelfTabRootTest, AnOpenSignInPutsTheButtonOnTheShelfOnce) {
    auto managers = std::make_shared<SigningManagers>();
    // Starts invisible, so the alpha of 1 found later must have been set when the button was
    // placed.
    managers->button->setAlpha(0);
    // Installed before the root is made, because the root asks the managers while it appears,
    // which happens inside ShownRoot's constructor.
    ShellManagers::install(managers);
    ShownRoot shown;
    platform::View* shelfView = shown.root->localBooksVC()->view();
    EXPECT_EQ(managers->button->superview(), shelfView);
    EXPECT_EQ(managers->button->alpha(), 1);
    EXPECT_GE(managers->checks, 1) << "asked as the root appears";

    // A value that placing the button would overwrite with 1. If it is still 0.5 after the second
    // notification, the button was left alone.
    managers->button->setAlpha(0.5);
    platform::NotificationCenter::defaultCenter().post(
        text(BookShelfVC2::kAddSignViewNotification));
    ShownRoot::settle(200);
    EXPECT_EQ(managers->button->superview(), shelfView);
    EXPECT_EQ(managers->button->alpha(), 0.5) << "already there: nothing changes";
}

TEST_F(ShelfTabRootTest, AClosedSignInPostsNothingAndTheShelfStaysBare) {
    auto managers = std::make_shared<SigningManagers>();
    managers->open = false;
    ShellManagers::install(managers);
    ShownRoot shown;
    EXPECT_EQ(managers->button->superview(), nullptr);
    // The button was never given a superview that could own it, so the case deletes it itself.
    delete managers->button;
}

TEST_F(ShelfTabRootTest, ThePageViewRunsWhileTheRootIsShownAndTheShelfAppearsWithIt) {
    ShownRoot shown;
    // A function rather than a saved list, so that each check reads the records as they are then.
    // SetUp cleared them, so the count starts with this root.
    const auto records = [] { return platform::AnalyticsClient::pageViews().records(); };
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().kind, platform::AnalyticsClient::Record::Kind::PageBegin);
    EXPECT_EQ(records().first().name, text("书架_iOS"));
    EXPECT_TRUE(shown.root->localBooksVC()->isAppeared());

    // Covering the root with another page ends its page view and makes the shelf inside it
    // disappear too. The second record must therefore be the matching end, not another begin.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    ShownRoot::settle(300);
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records().last().kind, platform::AnalyticsClient::Record::Kind::PageEnd);
    EXPECT_FALSE(shown.root->localBooksVC()->isAppeared());
}

} // namespace

} // namespace shelftabroottest
