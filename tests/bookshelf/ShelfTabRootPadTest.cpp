// The shelf tab root on a tablet: both bar buttons on the right, and each menu a popover
// pointing up at the button that opened it, sized to its rows.

#include "tests/bookshelf/ShelfTabRootSupport.h"

#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "platform/views/PopoverPresentationController.h"

namespace shelftabrootpadtest {

namespace {

using shelftest::ShownRoot;
using shelftest::TabRootTest;
using shelftest::text;

using ShelfTabRootPadTest = TabRootTest;

// The right-hand list runs from the outer edge inwards: rightItem at index 0 is outermost, then a
// fixed space 24 wide, then leftItem. On the phone the same two items sit on opposite sides.
TEST_F(ShelfTabRootPadTest, BothButtonsSitOnTheRightWithTheMenuButtonOutermost) {
    ShownRoot shown("tablet");
    EXPECT_TRUE(shown.bar().leftBarButtonItems().empty());
    const auto right = shown.bar().rightBarButtonItems();
    // Asserted rather than expected, because the checks below index up to right[2] and would read
    // past a shorter list.
    ASSERT_EQ(right.size(), 3u);
    EXPECT_EQ(right[0], shown.root->rightItem());
    EXPECT_EQ(right[1]->systemItem(), platform::BarButtonItem::SystemItem::FixedSpace);
    EXPECT_EQ(right[1]->width(), 24);
    EXPECT_EQ(right[2], shown.root->leftItem());
}

TEST_F(ShelfTabRootPadTest, EachMenuIsAPopoverFromItsButtonSizedToItsRows) {
    ShownRoot shown("tablet");
    const struct {
        int type;
        int rows;
        bool fromAddButton;
    } cases[] = {{BookShelfMenuVC::LibraryMenu, 6, true},
                 {BookShelfMenuVC::ShelfToolsMenu, 5, false}};
    for (const auto& c : cases) {
        shown.root->openMenu(c.type);
        ShownRoot::settle(500);
        BookShelfMenuVC* menu = shown.menu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->presentingViewController(), nullptr) << c.type;
        platform::PopoverPresentationController* popover = menu->popoverPresentationController();
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(popover->barButtonItem(),
                  c.fromAddButton ? static_cast<platform::BarButtonItem*>(shown.root->leftItem())
                                  : shown.root->rightItem());
        EXPECT_EQ(popover->permittedArrowDirections(),
                  platform::PopoverPresentationController::ArrowUp);
        // Height follows the row count at 48 a row: 6 rows give 288 and 5 rows give 240, at a
        // fixed width of 280.
        EXPECT_EQ(menu->preferredContentSize(), QSizeF(280, c.rows * 48));
        EXPECT_EQ(menu->popoverHeight(), c.rows * 48);
        EXPECT_EQ(shown.shownRows().size(), c.rows);
        // The bar keeps its buttons on a tablet.
        EXPECT_EQ(shown.bar().rightBarButtonItems().size(), 3u);

        // The dismissal has to finish before the next pass opens the other menu, hence the settle.
        // The menu pointer is read again afterwards, so the controller must outlive its own
        // closing.
        shown.root->closeMenu();
        ShownRoot::settle(500);
        EXPECT_EQ(menu->presentingViewController(), nullptr) << c.type;
    }
}

TEST_F(ShelfTabRootPadTest, ARowChosenInThePopoverDismissesItAndRuns) {
    ShownRoot shown("tablet");
    shown.root->openMenu(BookShelfMenuVC::ShelfToolsMenu);
    ShownRoot::settle(500);
    shown.tapRow(text("按名称排序"));
    // tapRow already advances the clock by 300; this further 500 lets the popover finish going
    // away before its presenter is checked.
    ShownRoot::settle(500);
    EXPECT_EQ(shown.menu()->presentingViewController(), nullptr);
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedMenu(), text("按名称排序"));
    // Sorting by name is not the grid mode, so a false flag shows the choice reached the shelf
    // itself and not just the stored title.
    EXPECT_FALSE(shown.root->localBooksVC()->gridModeSelected());
    EXPECT_EQ(menuEvents(), QStringList{text("按名称排序")});
}

} // namespace

} // namespace shelftabrootpadtest
