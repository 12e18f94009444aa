/*
 * Shows the shared menu over a text view in a window and checks which items appear, where the bar
 * and its arrow land, and how pages and taps behave. MenuFixture builds the window, two
 * responders, the item list and a log of notifications. A test makes the text view first responder
 * and sets a target before showing the menu, because the items are filtered through the responder
 * chain. The menu controller is shared between tests, so each fixture sets the items again. After
 * a tap, settle() has to run before the outcome is read.
 */
#include "platform/views/MenuController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

namespace menucontrollertest {

namespace {

using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::MenuController;
using platform::MenuItem;
using platform::View;

// A text view stand-in: can become first responder and performs the actions it lists.
class SelectableView : public View, public platform::MenuResponder {
public:
    using View::View;
    // Tests change this list while running, which alters what the menu may offer the next time it
    // asks.
    QStringList allowed;
    QStringList performed;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const QString& action, QObject*) override {
        return allowed.contains(action);
    }
    void performAction(const QString& action, QObject*) override { performed << action; }
};

// The text view lies inside this controller's view, so the controller is asked further along the
// responder chain. It takes a single action, which shows that the search goes past the first
// responder.
class NoteController : public LoggingController, public platform::MenuResponder {
public:
    using LoggingController::LoggingController;
    QStringList performed;
    bool canPerformAction(const QString& action, QObject*) override {
        return action == QStringLiteral("note:");
    }
    void performAction(const QString& action, QObject*) override { performed << action; }
};

// Members are initialised in the order they stand: the window needs the root. The notification
// handlers capture this object, so it must not be copied or moved.
struct MenuFixture {
    NoteController* root = new NoteController(QStringLiteral("R"), nullptr);
    std::unique_ptr<platform::Window> window = showWindow(root);
    SelectableView* text = new SelectableView(QRectF(20, 200, 335, 300));
    QStringList notifications;

    MenuFixture() {
        root->view()->addSubview(text);
        text->allowed = {QStringLiteral("copy:"), QStringLiteral("highlight:")};
        for (const char* name :
             {MenuController::kWillShowMenuNotification, MenuController::kDidShowMenuNotification,
              MenuController::kWillHideMenuNotification,
              MenuController::kDidHideMenuNotification}) {
            // One observer for each name, all writing to the same list, so the list also records
            // the order between the four kinds.
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromUtf8(name), nullptr,
                [this, name](const platform::Notification&) {
                    notifications << QString::fromUtf8(name);
                },
                root);
        }
        // Nobody in the fixture performs "share:", so that item is there to be filtered out.
        MenuController::sharedMenuController().setMenuItems(
            {{QStringLiteral("Copy"), QStringLiteral("copy:")},
             {QStringLiteral("Share"), QStringLiteral("share:")},
             {QStringLiteral("Note"), QStringLiteral("note:")},
             {QStringLiteral("Highlight"), QStringLiteral("highlight:")}});
    }
};

TEST(MenuControllerTest, ShowsWhatTheResponderChainCanDoAboveTheTarget) {
    MenuFixture f;
    ASSERT_TRUE(f.text->becomeFirstResponder());
    MenuController& menu = MenuController::sharedMenuController();
    menu.setTargetRect(QRectF(100, 50, 80, 20), f.text);
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    std::vector<QString> titles;
    for (const MenuItem& item : menu.visibleItems()) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Copy", "Note", "Highlight"}))
        << "Share has no responder; Note comes from the controller";
    const QRectF frame = menu.menuFrame();
    // The target's top is 200 + 50 = 250 in the window, and the bar ends one gap above it. Its
    // centre is 20 + 100 + 40 = 160.
    EXPECT_DOUBLE_EQ(frame.bottom(), 250 - MenuController::kArrowGap);
    EXPECT_NEAR(frame.center().x(), 160, 0.01);
    EXPECT_EQ(f.notifications, QStringList({MenuController::kWillShowMenuNotification,
                                            MenuController::kDidShowMenuNotification}));

    platform::EventInjector touches(f.window.get());
    platform::Button* note = menu.itemButtons()[1];
    // The injector taps in window coordinates, which is what converting to a null view gives.
    touches.tap(note->convertRectToView(note->bounds(), nullptr).center());
    settle();
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(f.root->performed, QStringList({"note:"}));
    EXPECT_TRUE(f.text->performed.isEmpty());
    // Two notifications from showing and two from hiding, so the tap closed the menu exactly once.
    EXPECT_EQ(f.notifications.size(), 4);
}

TEST(MenuControllerTest, GoesBelowATargetAtTheTopAndNeedsAResponder) {
    MenuFixture f;
    MenuController& menu = MenuController::sharedMenuController();
    menu.setTargetRect(QRectF(10, 0, 50, 20), f.text);
    f.text->resignFirstResponder();
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible()) << "nothing can perform without a first responder";
    f.text->becomeFirstResponder();
    // The target was set before this move, yet the bar is expected by the new place: 30 + 20 = 50
    // plus the gap. The rectangle therefore belongs to the view and is converted when the menu is
    // shown.
    f.text->setFrame(QRectF(20, 30, 335, 300));
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_DOUBLE_EQ(menu.menuFrame().top(), 50 + MenuController::kArrowGap);
    f.text->allowed.clear();
    // Asks the responders again while the menu is open; without this call the emptied list would
    // not be noticed here.
    menu.update();
    EXPECT_EQ(menu.visibleItems().size(), 1u) << "only the controller's item is left";
    menu.setMenuVisible(false);
    EXPECT_FALSE(menu.isMenuVisible());
}

} // namespace

namespace {

TEST(MenuControllerTest, TheArrowPointsAtTheTargetFromEitherSide) {
    MenuFixture f;
    ASSERT_TRUE(f.text->becomeFirstResponder());
    MenuController& menu = MenuController::sharedMenuController();
    // With the text view at (20, 200), the second target is centred at x = 20 - 15 + 5 = 10 and
    // the third begins at y = 200 - 170 = 30, too near the top for a bar above it.
    const struct {
        QRectF target; // in the text view
        bool up;
    } cases[] = {
        {QRectF(100, 50, 80, 20), false}, // room above: arrow down at the selection
        {QRectF(-15, 50, 10, 20), false}, // near the left edge: the arrow keeps off the corner
        {QRectF(10, -170, 50, 20), true}, // at the top: below, arrow up
    };
    for (const auto& c : cases) {
        menu.setTargetRect(c.target, f.text);
        menu.setMenuVisible(true);
        ASSERT_TRUE(menu.isMenuVisible());
        const QRectF target = f.text->convertRectToView(c.target, nullptr);
        EXPECT_EQ(menu.arrowPointsUp(), c.up);
        const QPointF tip = menu.arrowTip();
        const QRectF bar = menu.menuFrame();
        EXPECT_NEAR(tip.y(),
                    c.up ? bar.top() - MenuController::kArrowHeight
                         : bar.bottom() + MenuController::kArrowHeight,
                    1);
        // The tip follows the target's centre but stays at least 17 points from the bar's left
        // end. In the second row the centre at 10 is the smaller value, so the limit decides.
        EXPECT_NEAR(tip.x(), std::max(target.center().x(), bar.left() + 8 + 9), 0.01);
        // Hides the menu so that the next row is placed from scratch.
        menu.setMenuVisible(false);
    }
}

TEST(MenuControllerTest, ItemsThatDoNotFitGoOnPages) {
    MenuFixture f;
    ASSERT_TRUE(f.text->becomeFirstResponder());
    std::vector<MenuItem> items;
    for (int i = 0; i < 12; ++i) {
        const QString action = QStringLiteral("item%1:").arg(i);
        // Each new action is also allowed, otherwise the filter would drop the items and there
        // would be nothing to page.
        f.text->allowed << action;
        items.push_back({QStringLiteral("Item number %1").arg(i), action});
    }
    MenuController& menu = MenuController::sharedMenuController();
    menu.setMenuItems(items);
    menu.setTargetRect(QRectF(100, 50, 80, 20), f.text);
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    // At least three pages are needed: one in the middle with both page buttons, and a page before
    // the last that is not the first.
    ASSERT_GT(menu.pageCount(), 2);
    EXPECT_EQ(menu.previousPageButton(), nullptr);
    ASSERT_NE(menu.nextPageButton(), nullptr);

    // Every page fits the screen, and together they hold every item once, in order.
    platform::EventInjector touches(f.window.get());
    QStringList seen;
    for (int page = 0; page < menu.pageCount(); ++page) {
        ASSERT_EQ(menu.currentPage(), page);
        EXPECT_LE(menu.menuFrame().width(), 375 - 2 * MenuController::kScreenMargin);
        EXPECT_GE(menu.menuFrame().left(), MenuController::kScreenMargin);
        EXPECT_EQ(menu.previousPageButton() != nullptr, page > 0);
        EXPECT_EQ(menu.nextPageButton() != nullptr, page + 1 < menu.pageCount());
        // The buttons are fetched anew on every page, since each page has its own.
        for (platform::Button* button : menu.itemButtons()) {
            seen << button->titleForState(0);
        }
        // The last page has no next button, so the loop ends there without a tap and the step back
        // below starts from it.
        if (platform::Button* next = menu.nextPageButton()) {
            touches.tap(next->convertRectToView(next->bounds(), nullptr).center());
            settle();
            ASSERT_TRUE(menu.isMenuVisible()) << "turning a page keeps the menu";
        }
    }
    // Must stop the test on a mismatch, as the loop below indexes all twelve.
    ASSERT_EQ(seen.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(seen[i], QStringLiteral("Item number %1").arg(i));
    }
    platform::Button* back = menu.previousPageButton();
    ASSERT_NE(back, nullptr);
    touches.tap(back->convertRectToView(back->bounds(), nullptr).center());
    settle();
    // Pages count from 0, so the last is pageCount() - 1 and one step back is pageCount() - 2.
    EXPECT_EQ(menu.currentPage(), menu.pageCount() - 2);

    // An item on a later page still performs.
    platform::Button* item = menu.itemButtons().front();
    // Read before the tap, because the button need not outlive the closing menu.
    const QString title = item->titleForState(0);
    touches.tap(item->convertRectToView(item->bounds(), nullptr).center());
    settle();
    EXPECT_FALSE(menu.isMenuVisible());
    ASSERT_EQ(f.text->performed.size(), 1);
    // Takes the number out of the action: "item7:" loses its first four letters and its colon,
    // leaving "7", which must match the title that was tapped.
    EXPECT_EQ(QStringLiteral("Item number %1").arg(f.text->performed[0].mid(4).chopped(1)), title);
}

} // namespace

} // namespace menucontrollertest
