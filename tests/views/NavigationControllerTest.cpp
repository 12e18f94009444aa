/*
 * Drives a navigation controller in a window through pushes, pops, replaced stacks, bar taps and
 * edge drags, and checks the calls made and the state left behind. The controllers and the
 * delegate write into one shared log, so the order between them is checked as well as the calls
 * themselves. Each test builds its own Stack, brings it to the wanted state, and calls settle() to
 * let animations and postponed work finish. Tests that compare the log clear it after that, so
 * that it holds just the calls of the step under test.
 */
#include "platform/views/NavigationController.h"

#include "platform/views/Screen.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace navigationcontrollertest {

namespace {

using controllertest::joined;
using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::BarButtonItem;
using platform::EventInjector;
using platform::NavigationBar;
using platform::NavigationController;
using platform::View;
using platform::ViewController;

// Adds the navigation controller's announcements to the log the controllers use, marked with
// "nav:" to tell them from the controllers' own entries. It does not own the list, which has to
// outlive it.
class LoggingDelegate : public platform::NavigationControllerDelegate {
public:
    explicit LoggingDelegate(QStringList* log)
        : log_(log) {}
    void navigationControllerWillShowViewController(NavigationController*,
                                                    ViewController* controller, bool) override {
        *log_ << QStringLiteral("nav:willShow(%1)").arg(controller->title());
    }
    void navigationControllerDidShowViewController(NavigationController*,
                                                   ViewController* controller, bool) override {
        *log_ << QStringLiteral("nav:didShow(%1)").arg(controller->title());
    }

private:
    QStringList* log_;
};

// A navigation controller on screen with root A, and controllers B, C, D waiting.
struct Stack {
    // Declared first and so destroyed last: the delegate and the controllers hold its address and
    // may still write to it while the window is taken down.
    QStringList log;
    LoggingDelegate delegate{&log};
    LoggingController* a = new LoggingController(QStringLiteral("A"), &log);
    LoggingController* b = new LoggingController(QStringLiteral("B"), &log);
    LoggingController* c = new LoggingController(QStringLiteral("C"), &log);
    LoggingController* d = new LoggingController(QStringLiteral("D"), &log);
    NavigationController* navigation = new NavigationController(a);
    std::unique_ptr<platform::Window> window;
    // Made from window.get() in the constructor, so it has to stay declared after the window.
    EventInjector touches;

    Stack()
        : window(showWindow(navigation))
        , touches(window.get()) {
        // Set once the window is shown, so the delegate does not hear of anything announced before
        // that.
        navigation->setDelegate(&delegate);
        for (LoggingController* waiting : {b, c, d}) {
            // The keeper is declared further down but is already built when the constructor's body
            // runs. Being the last member it is destroyed first, and deletes those controllers
            // that are still its children.
            waiting->setParent(&keeper);
        }
    }
    // Keeps the waiting controllers alive until a stack takes them.
    QObject keeper;
};

// One change of the stack with the calls expected from it, split at the moment the operation
// returns. A change that is not animated makes its calls before returning, so its second part is
// empty. The last field lists the titles left in the stack, from the root up.
struct OperationCase {
    const char* name;
    // Builds the stack before the log is cleared.
    std::function<void(Stack&)> setUp;
    std::function<void(Stack&)> operation;
    const char* untilAnimation;
    const char* afterAnimation;
    std::vector<QString> stack;
};

// GoogleTest finds this by the argument's type, so it must stay in the type's namespace. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}

// Carries just the parameter; the Stack is built in the test's body.
class NavigationControllerOrderTest : public ::testing::TestWithParam<OperationCase> {};

// Runs one case in two halves, comparing the log when the operation returns and again after
// settling, then checks that the stack, the parents, the top view and the bar agree with each
// other.
TEST_P(NavigationControllerOrderTest, CallsTheLifeCycleInOrder) {
    const OperationCase& c = GetParam();
    Stack s;
    c.setUp(s);
    // Settled before clearing, otherwise late calls from the set-up would be counted as the
    // operation's.
    settle();
    s.log.clear();
    c.operation(s);
    // Nothing has let the animation run yet, so these are the calls made inside the operation
    // itself.
    EXPECT_EQ(joined(s.log), c.untilAnimation);
    // Cleared so that the second comparison holds just what the end of the animation adds.
    s.log.clear();
    settle();
    EXPECT_EQ(joined(s.log), c.afterAnimation);
    std::vector<QString> titles;
    for (ViewController* controller : s.navigation->viewControllers()) {
        titles.push_back(controller->title());
        // Every controller left in the stack, covered or not, must have the navigation controller
        // as its parent.
        EXPECT_EQ(controller->parentViewController(), s.navigation);
    }
    EXPECT_EQ(titles, c.stack);
    ViewController* top = s.navigation->topViewController();
    EXPECT_TRUE(top->isAppeared());
    EXPECT_TRUE(top->view()->isDescendantOfView(s.navigation->view()));
    // Checked after settling, since the view may be anywhere on its way while the animation runs.
    EXPECT_EQ(top->view()->frame(), s.navigation->contentFrameFor(top));
    EXPECT_EQ(s.navigation->navigationBar()->topItem(), top->navigationItem());
}

// The expected logs share a pattern: willMove comes before the appearance calls, didMove after
// them, and the delegate's willShow and didShow close the two halves. An animated change is cut
// right after willShow. A controller leaving the stack gets both move calls with nil.
INSTANTIATE_TEST_SUITE_P(
    Operations, NavigationControllerOrderTest,
    ::testing::Values(
        OperationCase{"PushAnimated",
                      [](Stack&) {},
                      [](Stack& s) { s.navigation->pushViewController(s.b, true); },
                      "B:willMove B:load A:willDisappear B:willAppear nav:willShow(B)",
                      "A:didDisappear B:didAppear B:didMove nav:didShow(B)",
                      {"A", "B"}},
        OperationCase{"PushAtOnce",
                      [](Stack&) {},
                      [](Stack& s) { s.navigation->pushViewController(s.b, false); },
                      "B:willMove B:load A:willDisappear B:willAppear nav:willShow(B) "
                      "A:didDisappear B:didAppear B:didMove nav:didShow(B)",
                      "",
                      {"A", "B"}},
        OperationCase{"PopAnimated",
                      [](Stack& s) { s.navigation->pushViewController(s.b, false); },
                      [](Stack& s) { s.navigation->popViewControllerAnimated(true); },
                      "B:willMove(nil) B:willDisappear A:willAppear nav:willShow(A)",
                      "B:didDisappear A:didAppear B:didMove(nil) nav:didShow(A)",
                      {"A"}},
        OperationCase{"PopToRoot",
                      [](Stack& s) {
                          // Leaves A, B, C with C showing. Popping to the root then takes two
                          // away, but B was covered, so it gets the move calls and no appearance
                          // calls.
                          s.navigation->pushViewController(s.b, false);
                          s.navigation->pushViewController(s.c, false);
                      },
                      [](Stack& s) { s.navigation->popToRootViewControllerAnimated(true); },
                      "B:willMove(nil) C:willMove(nil) C:willDisappear A:willAppear "
                      "nav:willShow(A)",
                      "C:didDisappear A:didAppear B:didMove(nil) C:didMove(nil) nav:didShow(A)",
                      {"A"}},
        OperationCase{"PopToAController",
                      [](Stack& s) {
                          // Leaves A, B, C, D. Popping to B removes C and D, both told of the move
                          // from the lower to the higher, while D, the visible one, also gets
                          // willDisappear and didDisappear.
                          s.navigation->pushViewController(s.b, false);
                          s.navigation->pushViewController(s.c, false);
                          s.navigation->pushViewController(s.d, false);
                      },
                      [](Stack& s) { s.navigation->popToViewController(s.b, false); },
                      "C:willMove(nil) D:willMove(nil) D:willDisappear B:willAppear "
                      "nav:willShow(B) D:didDisappear B:didAppear C:didMove(nil) "
                      "D:didMove(nil) nav:didShow(B)",
                      "",
                      {"A", "B"}},
        OperationCase{"SetTheStack",
                      [](Stack& s) { s.navigation->pushViewController(s.b, false); },
                      [](Stack& s) {
                          // From A, B to A, D: A stays and is not called at all, D is told it
                          // moves in before B is told it leaves, and the visible change goes from
                          // B straight to D.
                          s.navigation->setViewControllers({s.a, s.d}, false);
                      },
                      "D:willMove D:load B:willMove(nil) B:willDisappear D:willAppear "
                      "nav:willShow(D) B:didDisappear D:didAppear D:didMove B:didMove(nil) "
                      "nav:didShow(D)",
                      "",
                      {"A", "D"}},
        OperationCase{"PushWhilePushing",
                      [](Stack&) {},
                      [](Stack& s) {
                          // The second push comes while the first is still animating. The first is
                          // then brought to its end, up to nav:didShow(B), before C gets its first
                          // call, so the two changes never interleave and just the end of the
                          // second is left for later.
                          s.navigation->pushViewController(s.b, true);
                          s.navigation->pushViewController(s.c, true);
                      },
                      "B:willMove B:load A:willDisappear B:willAppear nav:willShow(B) "
                      "A:didDisappear B:didAppear B:didMove nav:didShow(B) C:willMove C:load "
                      "B:willDisappear C:willAppear nav:willShow(C)",
                      "B:didDisappear C:didAppear C:didMove nav:didShow(C)",
                      {"A", "B", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused calls report it by their result: false for a push, null for a single pop, an empty list
// for the others. They must leave the stack as it was, which the final count of 2, A and B,
// confirms.
TEST(NavigationControllerTest, RefusesWhatCannotBePushedOrPopped) {
    Stack s;
    EXPECT_FALSE(s.navigation->pushViewController(nullptr, false));
    EXPECT_FALSE(s.navigation->pushViewController(s.a, false)) << "already in the stack";
    // A navigation controller cannot be pushed into another. As the push is refused, this local
    // object is not taken over and is destroyed with the scope.
    NavigationController other;
    EXPECT_FALSE(s.navigation->pushViewController(&other, false));
    EXPECT_EQ(s.navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
    // B has not been pushed at this point, so there is nothing to pop to.
    EXPECT_TRUE(s.navigation->popToViewController(s.b, false).empty());
    EXPECT_TRUE(s.navigation->popToRootViewControllerAnimated(false).empty());
    ASSERT_TRUE(s.navigation->pushViewController(s.b, false));
    EXPECT_FALSE(s.navigation->pushViewController(s.b, true)) << "pushing twice";
    EXPECT_EQ(s.navigation->viewControllers().size(), 2u);
}

// A popped controller without another owner is deleted, but not before the event loop runs again,
// so the returned pointer can be used until then.
TEST(NavigationControllerTest, PoppedControllersNobodyHoldsGoAway) {
    Stack s;
    // The QPointer becomes null when the object is deleted, which makes the deletion visible.
    // Unlike B, C and D, this controller is not given to the keeper, which would hold it back.
    QPointer<LoggingController> pushed = new LoggingController(QStringLiteral("E"), nullptr);
    s.navigation->pushViewController(pushed, false);
    EXPECT_EQ(pushed->navigationController(), s.navigation);
    EXPECT_EQ(s.navigation->popViewControllerAnimated(false), pushed.data());
    EXPECT_FALSE(pushed.isNull()) << "the caller may still use it in this turn";
    settle();
    EXPECT_TRUE(pushed.isNull());
}

TEST(NavigationControllerTest, TheBarShowsTheTopItemAndItsBackButtonPops) {
    Stack s;
    NavigationBar* bar = s.navigation->navigationBar();
    // The height of 64 is the 20 points under the status bar and the bar's own kHeight.
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 375, 64)) << "reaches under the status bar";
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("A"));
    EXPECT_EQ(bar->backButton(), nullptr);

    int rightTaps = 0;
    // The list has a real button and a fixed space, to show that both are accepted but just one
    // becomes a view.
    s.b->navigationItem()->setRightBarButtonItems(
        {new BarButtonItem(QStringLiteral("Edit"), BarButtonItem::Style::Plain,
                           [&](BarButtonItem*) { ++rightTaps; }),
         BarButtonItem::fixedSpace(10)});
    // Set on A, not on B: the back button takes its title from the item it leads back to.
    s.a->navigationItem()->setBackBarButtonItem(
        new BarButtonItem(QStringLiteral("Shelf"), BarButtonItem::Style::Plain, {}));
    s.navigation->pushViewController(s.b, false);
    settle();
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_EQ(bar->backButton()->titleForState(0), QStringLiteral("Shelf"));
    // Two items but one view, since the space has none of its own.
    ASSERT_EQ(bar->rightItemViews().size(), 1u);
    View* edit = bar->rightItemViews().front();
    EXPECT_EQ(s.b->navigationItem()->rightBarButtonItem()->view(), edit);
    // The bar starts at the top of the screen, so its buttons must keep clear of the upper 20
    // points as well as of the right margin.
    EXPECT_LE(edit->frame().right(), 375 - NavigationBar::kMargin);
    EXPECT_GE(edit->frame().top(), 20);

    s.touches.tapView(edit);
    settle();
    EXPECT_EQ(rightTaps, 1);

    // Tapping the back button pops B by itself, without a handler set by the test.
    s.touches.tapView(bar->backButton());
    settle();
    EXPECT_EQ(s.navigation->topViewController(), s.a);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("A"));
}

// Follows the layout through four changes in a row, each on top of the last: a prompt, a title
// view, a pushed controller that does not reach under the bar, and a hidden bar.
TEST(NavigationControllerTest, PromptTitleViewAndHiddenBarChangeTheLayout) {
    Stack s;
    NavigationBar* bar = s.navigation->navigationBar();
    s.a->navigationItem()->setPrompt(QStringLiteral("Choose a book"));
    settle();
    EXPECT_EQ(bar->frame().height(), 20 + NavigationBar::kHeight + NavigationBar::kPromptHeight);
    ASSERT_NE(bar->promptLabel(), nullptr);

    // Its frame starts at 0, so the centre of 187.5, half of 375, shows that the bar has moved it.
    auto* titleView = new View(QRectF(0, 0, 120, 30));
    s.a->navigationItem()->setTitleView(titleView);
    settle();
    EXPECT_EQ(bar->titleLabel(), nullptr);
    EXPECT_EQ(titleView->superview(), bar);
    EXPECT_DOUBLE_EQ(titleView->center().x(), 187.5);

    // With no extended edges the view begins below the bar. The prompt belongs to A's item, so
    // with B on top the bar is back to 20 plus kHeight.
    s.b->setEdgesForExtendedLayout(ViewController::EdgeNone);
    s.navigation->pushViewController(s.b, false);
    settle();
    EXPECT_EQ(s.b->view()->frame().top(), 20 + NavigationBar::kHeight);
    s.navigation->setNavigationBarHidden(true);
    settle();
    EXPECT_TRUE(bar->isHidden());
    // Without a bar there is nothing to stay below, so the view fills the whole 375 by 667 despite
    // EdgeNone.
    EXPECT_EQ(s.b->view()->frame(), QRectF(0, 0, 375, 667));
}

// Refuses each gesture that asks to begin, to show that the drag back respects a delegate.
class VetoDelegate : public platform::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer*) override { return false; }
};

// A level drag from one x to another within a given time, and what should come of it. The log here
// is the complete one after settling, not split as in OperationCase.
struct DragCase {
    const char* name;
    qreal fromX;
    qreal toX;
    qint64 durationMs;
    // 0: nothing set, 1: recogniser disabled, 2: delegate vetoes.
    int block;
    bool pops;
    const char* log;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationControllerDragTest : public ::testing::TestWithParam<DragCase> {};

// Pushes B and drags at a height of 300. Whether the drag pops, is given up or never starts, no
// transition may be left open, and the controller on top must have its full frame and count as
// appeared.
TEST_P(NavigationControllerDragTest, DragsBackFromTheLeftEdge) {
    const DragCase& c = GetParam();
    Stack s;
    s.navigation->pushViewController(s.b, false);
    settle();
    VetoDelegate veto;
    platform::PanGestureRecognizer* pan = s.navigation->interactivePopGestureRecognizer();
    if (c.block == 1) {
        pan->setEnabled(false);
    } else if (c.block == 2) {
        pan->setDelegate(&veto);
    }
    // Cleared after the push and the blocking are done, so an ignored drag is expected to leave it
    // empty.
    s.log.clear();
    s.touches.drag(QPointF(c.fromX, 300), QPointF(c.toX, 300), c.durationMs, 10);
    settle();
    EXPECT_EQ(s.navigation->topViewController(), c.pops ? s.a : s.b);
    EXPECT_EQ(joined(s.log), c.log);
    EXPECT_FALSE(s.navigation->isTransitioning());
    ViewController* top = s.navigation->topViewController();
    EXPECT_EQ(top->view()->frame(), s.navigation->contentFrameFor(top));
    EXPECT_TRUE(top->isAppeared());
}

// The first drag covers 315 of the 375 points in 300 ms and pops. B hears willMove(nil) only after
// the appearance calls have begun, unlike in a plain pop, because the outcome is open until the
// finger lifts. The second covers 55 points in 600 ms and goes back: both controllers get the
// opposite appearance calls, with no move calls and no didShow.
INSTANTIATE_TEST_SUITE_P(
    Drags, NavigationControllerDragTest,
    ::testing::Values(
        DragCase{"FarEnoughPops", 5, 320, 300, 0, true,
                 "B:willDisappear A:willAppear nav:willShow(A) B:willMove(nil) B:didDisappear "
                 "A:didAppear B:didMove(nil) nav:didShow(A)"},
        DragCase{"ShortAndSlowGoesBack", 5, 60, 600, 0, false,
                 "B:willDisappear A:willAppear nav:willShow(A) B:willAppear A:willDisappear "
                 "A:didDisappear B:didAppear"},
        DragCase{"AwayFromTheEdgeDoesNothing", 120, 360, 300, 0, false, ""},
        DragCase{"DisabledDoesNothing", 5, 320, 300, 1, false, ""},
        DragCase{"VetoedDoesNothing", 5, 320, 300, 2, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The same path pops when B is on top; with A alone it must not even start the appearance calls.
TEST(NavigationControllerTest, NoDragBackAtTheRoot) {
    Stack s;
    s.log.clear();
    s.touches.drag(QPointF(5, 300), QPointF(320, 300));
    settle();
    EXPECT_EQ(s.navigation->viewControllers().size(), 1u);
    EXPECT_EQ(joined(s.log), "");
}

TEST(NavigationControllerTest, TheBackButtonShowsADrawnChevronInTheBarsTint) {
    Stack s;
    NavigationBar* bar = s.navigation->navigationBar();
    // Pure red, so that the drawn pixels can be told apart by their channels further down.
    bar->setTintColor(QColor(255, 0, 0));
    s.navigation->pushViewController(s.b, false);
    settle();
    platform::Button* back = bar->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->titleForState(0).contains(QChar(0x2039))) << "no glyph for the chevron";
    const platform::Image chevron = back->imageForState(0);
    ASSERT_FALSE(chevron.isNull());
    // A template picture gives just the shape, and the colour comes from the tint, which the pixel
    // count below confirms.
    EXPECT_TRUE(chevron.isTemplate());
    EXPECT_EQ(chevron.scale(), platform::Screen::mainScreen().scale());
    EXPECT_EQ(chevron.size().height(), NavigationBar::kBackIndicatorSize.height());

    // Drawn in the tint: the chevron's stroke is red on the bar.
    const QImage shot = platform::Screen::mainScreen().snapshot(1);
    // The snapshot has one pixel a point, so this rectangle can be used directly as pixel
    // positions.
    const QRectF box = back->convertRectToView(back->bounds(), nullptr);
    int red = 0;
    for (int y = int(box.top()); y < int(box.bottom()); ++y) {
        // Kept to the leftmost 14 columns, because the title further along takes the same tint and
        // would be counted too.
        for (int x = int(box.left()); x < int(box.left()) + 14; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Adds 1 for a clearly red pixel. Edge pixels mixed with the bar's colour may fall
            // outside the limits, so the test asks for more than 20 and not for an exact number.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_GT(red, 20);
}

} // namespace

} // namespace navigationcontrollertest
