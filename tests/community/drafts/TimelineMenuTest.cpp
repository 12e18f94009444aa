// The compose menu: its size by device, what a tap on an option or beside them reports, its
// rows' lines, and the menu the factory makes for the community tab.

#include "src/app/ScreenFactory.h"
#include "src/community/posts/TimelineMenuCell.h"
#include "src/community/posts/TimelineMenuVC.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

#include "tests/community/drafts/DraftsTestSupport.h"

#include <gtest/gtest.h>

namespace timelinemenutest {

using draftstest::Device;
using draftstest::settle;
using draftstest::Shown;

// Measures a menu built for each device, then taps it in a window and compares what its handler
// received. The tests reach the rows through this helper, which gives null for a cell of another
// class, so a caller checks the result or relies on the row being there. A Device is set up before
// the menu in each test, because the sizes depend on it. Handlers append to a local list captured
// by reference, which is declared before the object that owns the menu and so outlives it.
TimelineMenuCell* row(TimelineMenuVC& menu, int index) {
    return qobject_cast<TimelineMenuCell*>(
        menu.tableView()->cellForRow(platform::IndexPath(0, index)));
}

TEST(TimelineMenu, SizesFollowTheDevice) {
    // The popover is exactly two rows high: 2 x 44 = 88 on the phone and 2 x 48 = 96 on the
    // tablet.
    const struct {
        const char* device;
        qreal popoverHeight;
        qreal rowHeight;
        bool fullWidth;
        qreal inset;
    } cases[] = {
        {"phone", 88, 44, true, 32},
        {"tablet", 96, 48, false, 24},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.device);
        Device device(one.device);
        TimelineMenuVC menu;
        EXPECT_EQ(menu.popoverHeight(), one.popoverHeight);
        // The same height is also set as a property, which can be read through the base controller
        // type without knowing the menu's class, as the factory test below does.
        EXPECT_EQ(menu.property(ScreenFactory::kPopoverHeightProperty).toDouble(),
                  one.popoverHeight);
        const QRectF frame = menu.view()->frame();
        const QRectF app = platform::Screen::mainScreen().applicationFrame();
        EXPECT_EQ(frame.top(), 64);
        EXPECT_EQ(frame.width(), one.fullWidth ? app.width() : 280);
        EXPECT_EQ(frame.height(), app.height() - 44);
        EXPECT_EQ(menu.tableView()->rowHeight(), one.rowHeight);
        // The table covers just the two rows at the top, while the dim button fills the whole
        // view. What remains below the rows is therefore the area that counts as beside the
        // options.
        EXPECT_EQ(menu.tableView()->frame(), QRectF(0, 0, frame.width(), one.popoverHeight));
        EXPECT_FALSE(menu.tableView()->isScrollEnabled());
        EXPECT_EQ(menu.dimButton()->frame(), menu.view()->bounds());

        // "写书评" above with a line on top, inset at both ends; "随便说说" across the width.
        menu.tableView()->layoutIfNeeded();
        TimelineMenuCell* first = row(menu, 0);
        TimelineMenuCell* last = row(menu, 1);
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->textLabel()->text(), QString::fromUtf8("写书评"));
        EXPECT_TRUE(first->drawHeadLine());
        EXPECT_FALSE(first->showWholeSeparatorLine());
        EXPECT_EQ(first->separatorLineInset(), one.inset);
        EXPECT_EQ(first->separatorLineTailInset(), one.inset);
        EXPECT_EQ(last->textLabel()->text(), QString::fromUtf8("随便说说"));
        EXPECT_FALSE(last->drawHeadLine());
        EXPECT_TRUE(last->showWholeSeparatorLine());
        EXPECT_EQ(last->separatorLineInset(), 0);
        EXPECT_EQ(last->separatorLineTailInset(), 0);
        EXPECT_EQ(last->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
        // The title is centred in its row.
        last->layoutIfNeeded();
        const QRectF title = last->textLabel()->frame();
        // A tolerance of 1 lets a centre that lands on a fraction after rounding still pass.
        EXPECT_NEAR(title.center().x(), last->bounds().center().x(), 1);
        EXPECT_NEAR(title.center().y(), last->bounds().center().y(), 1);
    }
}

TEST(TimelineMenu, ATapReportsTheOptionOrNullBesideThemAndNothingWithoutAHandler) {
    Device phone("phone");
    auto* menu = new TimelineMenuVC();
    QStringList chosen;
    menu->setSelectionHandler([&chosen](const QString& option) { chosen << option; });
    Shown shown(menu);
    platform::EventInjector touch = shown.injector();

    // The rows are tapped in the reverse of their order on screen, so the recorded order shows
    // that each option comes from the row tapped and not from a fixed sequence.
    touch.tapView(row(*menu, 1));
    settle(300);
    touch.tapView(row(*menu, 0));
    settle(300);
    // The dimmed area's centre lies below the two options.
    touch.tapView(menu->dimButton());
    settle(300);
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[0], QString::fromUtf8("随便说说"));
    EXPECT_EQ(chosen[1], QString::fromUtf8("写书评"));
    // Null is checked, not just empty, because null is what tells a tap beside the options from a
    // chosen text.
    EXPECT_TRUE(chosen[2].isNull());
    // The menu neither closes nor changes.
    EXPECT_EQ(shown.top(), menu);
    EXPECT_EQ(menu->optionsArray().size(), 2);

    // An empty handler replaces the old one. Both kinds of tap must then be harmless, and the
    // count staying at 3 shows that the first handler is no longer called.
    menu->setSelectionHandler({});
    touch.tapView(row(*menu, 1));
    touch.tapView(menu->dimButton());
    settle(300);
    EXPECT_EQ(chosen.size(), 3);
}

TEST(TimelineMenu, TheFactoryMakesTheMenuWithTheTabsHandler) {
    Device pad("tablet");
    QStringList chosen;
    std::unique_ptr<platform::ViewController> made = ScreenFactory::shared().makeTimelineMenuVC(
        [&chosen](const QString& option) { chosen << option; });
    // The menu is only borrowed here; the pointer returned by the factory keeps owning it until
    // the test ends.
    auto* menu = qobject_cast<TimelineMenuVC*>(made.get());
    ASSERT_NE(menu, nullptr);
    // A property that was never set also reads as false, so this passes whether the marker is
    // absent or false.
    EXPECT_FALSE(made->property(ScreenFactory::kDefaultMarker).toBool());
    EXPECT_EQ(made->property(ScreenFactory::kPopoverHeightProperty).toDouble(), 96);
    // Called directly, since this menu is in no window that could be tapped. It reports the same
    // null as a tap on the dimmed area.
    menu->OnTabTableViewBlank();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_TRUE(chosen[0].isNull());
}

} // namespace timelinemenutest
