/*
 * Runs view controllers inside test windows and checks their life cycle order, geometry, lifetime,
 * touch handling and rotation. Most tests show a root controller in a window, then present a
 * second controller or add it as a child. Logging controllers and completion handlers can write to
 * one shared string list, so the order between several objects can be compared as a single line;
 * clearing the list separates one step from the next. Animated changes need settle() before their
 * end state is checked, while unanimated ones are mostly checked at once. Frames are those of a
 * 375 by 667 phone unless a device profile override selects the tablet.
 */
#include "platform/views/ViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/PresentationController.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

namespace viewcontrollertest {

namespace {

using controllertest::joined;
using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::EventInjector;
using platform::PopoverPresentationController;
using platform::PresentationController;
using platform::View;
using platform::ViewController;
using Style = ViewController::ModalPresentationStyle;

class PlainView : public View {
public:
    using View::View;
};

// Supplies its own 100 by 50 view instead of the default one and counts both loading hooks, so a
// cached view can be told from a second load.
class CustomViewController : public ViewController {
public:
    int loads = 0;
    int didLoads = 0;

protected:
    void loadView() override {
        ++loads;
        setView(new PlainView(QRectF(0, 0, 100, 50)));
    }
    void viewDidLoad() override { ++didLoads; }
};

TEST(ViewControllerTest, LoadsItsViewOnceOnFirstUse) {
    CustomViewController controller;
    // Has to be asked before view(), because view() is the call that triggers loading.
    EXPECT_FALSE(controller.isViewLoaded());
    View* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    EXPECT_EQ(controller.didLoads, 1);
    EXPECT_EQ(view->frame(), QRectF(0, 0, 100, 50));
    // The lookup also works backwards from a view to its controller, and a null view gives a null
    // controller rather than a crash.
    EXPECT_EQ(ViewController::controllerForView(view), &controller);
    EXPECT_EQ(ViewController::controllerForView(nullptr), nullptr);
}

TEST(ViewControllerTest, TheDefaultViewFillsTheScreenAndTellsAroundLayout) {
    QStringList log;
    LoggingController controller(QStringLiteral("A"), &log);
    EXPECT_EQ(controller.view()->frame(), QRectF(0, 0, 375, 667));
    controller.view()->setNeedsLayout();
    controller.view()->layoutIfNeeded();
    // Only a lower bound is checked, so extra layout passes do not fail the test.
    EXPECT_GE(controller.layoutCount, 1);
}

TEST(ViewControllerTest, TheRootAppearsWithItsWindow) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    EXPECT_EQ(joined(log), "R:load R:willAppear R:didAppear");
    EXPECT_TRUE(root->isAppeared());
    EXPECT_EQ(root->view()->superview(), window.get());
    // The window becomes the QObject parent of its root controller, which is why the tests create
    // roots with a bare new and do not delete them.
    EXPECT_EQ(root->parent(), window.get());
    log.clear();
    // Hiding the window is enough to send the disappear pair; the root controller stays installed.
    window->setHidden(true);
    EXPECT_EQ(joined(log), "R:willDisappear R:didDisappear");
}

// One row of the presentation table: the style and device to use, and the exact log expected while
// presenting and then while dismissing.
struct PresentCase {
    const char* name;
    Style style;
    bool tablet;
    QStringList present;
    QStringList dismiss;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PresentCase. It makes failure messages show the case name instead of a dump of the struct.
void PrintTo(const PresentCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewControllerPresentTest : public ::testing::TestWithParam<PresentCase> {};

// Presents and dismisses one controller with animation. Each half is checked twice: right after
// the call, while the transition is still under way, and again after settle(), when the whole log
// must match the row.
TEST_P(ViewControllerPresentTest, CallsTheLifeCycleInOrder) {
    const PresentCase& c = GetParam();
    // Lives until the end of the test. Being declared before the window, it is also destroyed
    // after it, so the window never outlasts the chosen profile.
    const platform::DeviceProfile::Override profile(c.tablet ? QStringLiteral("tablet")
                                                             : QStringLiteral("phone"));
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    // Drops the root's own load and appear entries, which would otherwise come before the expected
    // list.
    log.clear();
    // QPointer turns null when the controller is deleted, which lets the last check observe the
    // end of its life without touching freed memory.
    QPointer<LoggingController> presented = new LoggingController(QStringLiteral("P"), &log);
    presented->setModalPresentationStyle(c.style);
    // A popover needs something to point at, so its anchor is set before presenting: a 40 by 40
    // area in the root's view.
    if (c.style == Style::Popover) {
        presented->popoverPresentationController()->setSourceView(root->view());
        presented->popoverPresentationController()->setSourceRect(QRectF(10, 30, 40, 40));
    }
    // The completion handler writes to the same log as the controllers, so the comparison also
    // proves that it runs after the last appearance call.
    ASSERT_TRUE(root->presentViewController(presented, true, [&] { log << "completion"; }));
    EXPECT_TRUE(presented->isBeingPresented());
    EXPECT_FALSE(log.contains("P:didAppear")) << "did-appear waits for the animation";
    settle();
    EXPECT_EQ(joined(log), joined(c.present));
    EXPECT_FALSE(presented->isBeingPresented());
    EXPECT_EQ(root->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), root);
    log.clear();
    // Sent to the presented controller itself. It has nothing on top of it, so the call takes that
    // controller away and leaves the root showing.
    presented->dismissViewControllerAnimated(true, [&] { log << "completion"; });
    EXPECT_TRUE(presented->isBeingDismissed());
    settle();
    EXPECT_EQ(joined(log), joined(c.dismiss));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(root->view()->isHidden());
    // Deletion is checked only after another settle(), so the test does not require the controller
    // to be gone by the time the completion handler has run.
    settle();
    EXPECT_TRUE(presented.isNull()) << "a dismissed controller nobody holds goes away";
}

// Order for styles that cover the presenter: the new view loads first, then the two controllers'
// calls interleave, with the outgoing one going first in both the "will" and the "did" step.
// Dismissal mirrors this with the roles swapped.
const QStringList kCoveringPresent{"P:load",         "R:willDisappear", "P:willAppear",
                                   "R:didDisappear", "P:didAppear",     "completion"};
const QStringList kCoveringDismiss{"P:willDisappear", "R:willAppear", "P:didDisappear",
                                   "R:didAppear", "completion"};
// Order for styles that leave the presenter visible. It gets no appearance calls at all, so no
// "R:" entry may show up.
const QStringList kOverPresent{"P:load", "P:willAppear", "P:didAppear", "completion"};
const QStringList kOverDismiss{"P:willDisappear", "P:didDisappear", "completion"};

// FormSheet is listed twice because the device decides its behaviour: on the phone it covers the
// presenter like FullScreen, on the tablet it leaves the presenter on screen. The case names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Styles, ViewControllerPresentTest,
    ::testing::Values(
        PresentCase{"FullScreen", Style::FullScreen, false, kCoveringPresent, kCoveringDismiss},
        PresentCase{"FormSheetOnPhone", Style::FormSheet, false, kCoveringPresent,
                    kCoveringDismiss},
        PresentCase{"FormSheetOnTablet", Style::FormSheet, true, kOverPresent, kOverDismiss},
        PresentCase{"OverCurrentContext", Style::OverCurrentContext, false, kOverPresent,
                    kOverDismiss},
        PresentCase{"SemiModal", Style::SemiModal, false, kOverPresent, kOverDismiss},
        PresentCase{"Popover", Style::Popover, true, kOverPresent, kOverDismiss}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through the refusals: a null controller, the presenter itself, a presenter outside a
// window, and a presenter that is already presenting. A refusal returns false and must not run the
// completion handler.
TEST(ViewControllerTest, RefusesPresentationsThatCannotBeShown) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    bool called = false;
    EXPECT_FALSE(root->presentViewController(nullptr, false));
    EXPECT_FALSE(root->presentViewController(root, false));

    LoggingController offscreen(QStringLiteral("O"), &log);
    auto* orphan = new LoggingController(QStringLiteral("X"), &log, &offscreen);
    EXPECT_FALSE(offscreen.presentViewController(orphan, false, [&] { called = true; }))
        << "a controller whose view is in no window cannot present";

    auto* first = new LoggingController(QStringLiteral("A"), &log);
    ASSERT_TRUE(root->presentViewController(first, false));
    auto* second = new LoggingController(QStringLiteral("B"), &log, root);
    EXPECT_FALSE(root->presentViewController(second, false, [&] { called = true; }))
        << "one presentation per context";
    EXPECT_FALSE(called);
    // The controller refused a moment ago is used again here, so a refusal must leave it fit to be
    // presented by someone else.
    EXPECT_TRUE(first->presentViewController(second, false)) << "the presented one may present";
    EXPECT_EQ(first->presentedViewController(), second);
}

// Builds the chain R, A, B and dismisses from R, which must remove both controllers above it in
// one transition and run the completion handler.
TEST(ViewControllerTest, DismissingFromTheBottomTakesTheWholeChain) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    QPointer<LoggingController> a = new LoggingController(QStringLiteral("A"), &log);
    QPointer<LoggingController> b = new LoggingController(QStringLiteral("B"), &log);
    ASSERT_TRUE(root->presentViewController(a, false));
    ASSERT_TRUE(a->presentViewController(b, false));
    // Lets the two unanimated presentations finish completely, so that nothing left over from them
    // lands in the log after it is cleared.
    settle();
    log.clear();
    bool done = false;
    root->dismissViewControllerAnimated(true, [&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    // A left the screen when B covered it, so only B and R change.
    EXPECT_EQ(joined(log), "B:willDisappear R:willAppear B:didDisappear R:didAppear");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST(ViewControllerTest, DismissWithNothingPresentedStillCompletes) {
    LoggingController lone(QStringLiteral("L"), nullptr);
    bool done = false;
    lone.dismissViewControllerAnimated(true, [&] { done = true; });
    // There is no settle() before this check: with nothing to take away, the handler has to run
    // during the call itself, even though animation was asked for.
    EXPECT_TRUE(done);
}

TEST(ViewControllerTest, FullScreenHidesThePresenterAndTakesTouches) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    auto* presented = new LoggingController(QStringLiteral("P"), &log);
    ASSERT_TRUE(root->presentViewController(presented, false));
    EXPECT_TRUE(root->view()->isHidden());
    // Converting to a null view gives window coordinates, so the check holds however deeply the
    // presented view is nested in containers.
    EXPECT_EQ(presented->view()->convertRectToView(presented->view()->bounds(), nullptr),
              QRectF(0, 0, 375, 667));
    EXPECT_TRUE(presented->view()->isDescendantOfView(window.get()));
}

TEST(ViewControllerTest, FormSheetOnATabletIsCentredOverADimmedScreen) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* sheet = new LoggingController(QStringLiteral("S"), nullptr);
    sheet->setModalPresentationStyle(Style::FormSheet);
    ASSERT_TRUE(root->presentViewController(sheet, false));
    PresentationController* presentation = sheet->presentationController();
    ASSERT_NE(presentation, nullptr);
    // Centred on a 768 by 1024 screen: (768 - 540) / 2 = 114 and (1024 - 620) / 2 = 202.
    EXPECT_EQ(sheet->view()->frame(), QRectF(114, 202, 540, 620));
    ASSERT_NE(presentation->dimmingView(), nullptr);
    EXPECT_DOUBLE_EQ(presentation->dimmingView()->alpha(), ViewController::kDimmingAlpha);
    // The root remains visible behind the dimming, so it still counts as appeared, unlike under a
    // full screen presentation.
    EXPECT_TRUE(root->isAppeared());
    EXPECT_FALSE(presentation->dismissesOnTapOutside());
}

// Answers the dismissal question with a flag the test can flip between taps, and counts how often
// a finished dismissal is reported.
class VetoingPresentationDelegate : public platform::PresentationControllerDelegate {
public:
    bool allow = true;
    int didDismiss = 0;
    bool presentationControllerShouldDismiss(PresentationController*) override { return allow; }
    void presentationControllerDidDismiss(PresentationController*) override { ++didDismiss; }
};

TEST(ViewControllerTest, SemiModalSitsAtTheBottomAndATapAboveDismissesUnlessVetoed) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    QPointer<LoggingController> sheet = new LoggingController(QStringLiteral("S"), &log);
    sheet->setModalPresentationStyle(Style::SemiModal);
    sheet->setPreferredContentSize(QSizeF(0, 200));
    ASSERT_TRUE(root->presentViewController(sheet, true));
    settle();
    // The preferred width of 0 still yields the full screen width of 375, and the height of 200
    // puts the top edge at 667 - 200 = 467.
    EXPECT_EQ(sheet->view()->frame(), QRectF(0, 467, 375, 200));
    VetoingPresentationDelegate delegate;
    delegate.allow = false;
    sheet->presentationController()->setDelegate(&delegate);

    EventInjector touches(window.get());
    // At y = 100 the tap is well above the sheet's top edge at 467, so only the delegate's refusal
    // can keep the sheet up.
    touches.tap(QPointF(180, 100));
    settle();
    EXPECT_EQ(root->presentedViewController(), sheet) << "the delegate kept it";

    delegate.allow = true;
    // The delegate now agrees to a dismissal, so what keeps the sheet is the position of the tap:
    // y = 500 lies between 467 and 667.
    touches.tap(QPointF(180, 500));
    settle();
    EXPECT_EQ(root->presentedViewController(), sheet) << "a tap on the sheet itself keeps it";

    touches.tap(QPointF(180, 100));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The count is 1 after three taps: neither the vetoed tap nor the one on the sheet may report
    // a dismissal.
    EXPECT_EQ(delegate.didDismiss, 1);
}

// Counts the touches that end on it, which shows whether a tap really reached the view beneath the
// popover.
class TouchCountingView : public View {
public:
    using View::View;
    int ended = 0;
    void touchesEnded(const platform::TouchSet&, platform::Event*) override { ++ended; }
};

// Popover counterpart of the vetoing delegate; it also counts the preparation call, which is
// expected once per presentation.
class PopoverDelegate : public platform::PopoverPresentationControllerDelegate {
public:
    bool allow = true;
    int prepared = 0;
    int dismissed = 0;
    void prepareForPopoverPresentation(PopoverPresentationController*) override { ++prepared; }
    bool
    popoverPresentationControllerShouldDismissPopover(PopoverPresentationController*) override {
        return allow;
    }
    void popoverPresentationControllerDidDismissPopover(PopoverPresentationController*) override {
        ++dismissed;
    }
};

TEST(ViewControllerTest, PopoverPointsAtItsAnchorAndLetsPassThroughViewsWork) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* anchor = new TouchCountingView(QRectF(300, 40, 60, 40));
    auto* passthrough = new TouchCountingView(QRectF(0, 900, 200, 100));
    root->view()->addSubview(anchor);
    root->view()->addSubview(passthrough);

    auto* content = new LoggingController(QStringLiteral("C"), nullptr);
    content->setModalPresentationStyle(Style::Popover);
    content->setPreferredContentSize(QSizeF(300, 400));
    PopoverPresentationController* popover = content->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // No source rectangle is set here, so the popover points at the whole anchor view, which spans
    // 300 to 360 across and 40 to 80 down.
    popover->setSourceView(anchor);
    popover->setPermittedArrowDirections(PopoverPresentationController::ArrowUp |
                                         PopoverPresentationController::ArrowDown);
    popover->setPassthroughViews({passthrough});
    PopoverDelegate delegate;
    popover->setPopoverDelegate(&delegate);
    ASSERT_TRUE(root->presentViewController(content, true));
    settle();
    EXPECT_EQ(delegate.prepared, 1);
    EXPECT_EQ(popover->arrowDirection(), PopoverPresentationController::ArrowUp);
    const QRectF panel = popover->frameOfPresentedViewInContainerView();
    // The panel is centred on the anchor, 330 - 300 / 2 = 180, and starts at the anchor's bottom
    // edge, 80. Its height is the content's 400 plus the arrow; the content itself therefore
    // begins one arrow height lower.
    EXPECT_EQ(panel, QRectF(180, 80, 300, 400 + PopoverPresentationController::kArrowHeight));
    EXPECT_EQ(content->view()->convertRectToView(content->view()->bounds(), nullptr),
              QRectF(180, 80 + PopoverPresentationController::kArrowHeight, 300, 400));

    EventInjector touches(window.get());
    // Falls inside the pass-through view, which covers 0 to 200 across and 900 to 1000 down. The
    // tap must be delivered there and must not count as a tap outside the popover.
    touches.tap(QPointF(100, 950));
    settle();
    EXPECT_EQ(passthrough->ended, 1);
    EXPECT_EQ(root->presentedViewController(), content) << "pass-through taps keep the popover";

    delegate.allow = false;
    // x = 600 is to the right of the panel, which ends at 480, and outside the pass-through view,
    // so this is a plain outside tap that the delegate may refuse.
    touches.tap(QPointF(600, 700));
    settle();
    EXPECT_EQ(root->presentedViewController(), content);
    EXPECT_EQ(anchor->ended, 0);

    delegate.allow = true;
    touches.tap(QPointF(600, 700));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(delegate.dismissed, 1);
}

// The anchor spans 900 to 940 on a screen 1024 high, which leaves 84 below it, too little for
// content 300 high. The panel must go above and its arrow must point down.
TEST(ViewControllerTest, PopoverWithoutRoomBelowPointsDown) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* content = new LoggingController(QStringLiteral("C"), nullptr);
    content->setModalPresentationStyle(Style::Popover);
    content->setPreferredContentSize(QSizeF(200, 300));
    PopoverPresentationController* popover = content->popoverPresentationController();
    popover->setSourceView(root->view());
    popover->setSourceRect(QRectF(700, 900, 40, 40));
    ASSERT_TRUE(root->presentViewController(content, false));
    EXPECT_EQ(popover->arrowDirection(), PopoverPresentationController::ArrowDown);
    const QRectF panel = popover->frameOfPresentedViewInContainerView();
    // The panel ends exactly where the anchor starts.
    EXPECT_DOUBLE_EQ(panel.bottom(), 900);
    // Centred on the anchor at x = 720, a 200 wide panel would reach 820, past the screen width of
    // 768, so it has to be shifted left until the margin is kept.
    EXPECT_LE(panel.right(), 768 - PopoverPresentationController::kScreenMargin);
}

TEST(ViewControllerTest, ChildContainmentCallsTheMovesAndForwardsAppearance) {
    QStringList log;
    auto* root = new LoggingController(QStringLiteral("R"), &log);
    auto window = showWindow(root);
    log.clear();
    QPointer<LoggingController> child = new LoggingController(QStringLiteral("C"), &log);
    // Logs "C:willMove" by itself. The matching didMove is left to the container, which sends it
    // once the child's view is in place.
    root->addChildViewController(child);
    // The first use of child->view() loads it, which is why "C:load" comes between the two move
    // entries.
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root);
    // A custom container tells the child when its view comes on screen.
    child->beginAppearanceTransition(true, false);
    child->endAppearanceTransition();
    EXPECT_EQ(child->parentViewController(), root);
    EXPECT_EQ(root->childViewControllers(), std::vector<ViewController*>{child.data()});
    EXPECT_EQ(joined(log), "C:willMove C:load C:didMove C:willAppear C:didAppear");

    log.clear();
    window->setHidden(true);
    // The parent forwards each step to its child right after its own call, so both "will" entries
    // come before the first "did".
    EXPECT_EQ(joined(log), "R:willDisappear C:willDisappear R:didDisappear C:didDisappear");

    log.clear();
    // Removal mirrors adding: the container announces the move to null itself, and
    // removeFromParentViewController() adds the closing didMove. No disappear calls are logged,
    // since the child already got them when the window was hidden.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(joined(log), "C:willMove(nil) C:didMove(nil)");
    EXPECT_TRUE(root->childViewControllers().empty());
    settle();
    EXPECT_TRUE(child.isNull()) << "a removed child nobody claims goes away";
}

TEST(ViewControllerTest, MemoryWarningsReachLoadedControllers) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    // Its view is never asked for, so it stays unloaded and the warning must pass it by.
    LoggingController unloaded(QStringLiteral("U"), nullptr);
    EventInjector::memoryWarning();
    EXPECT_EQ(root->memoryWarnings, 1);
    EXPECT_EQ(unloaded.memoryWarnings, 0);
}

// Asks for a light and hidden status bar, both different from what the application shows once the
// plain root decides again.
class StatusBarController : public LoggingController {
public:
    using LoggingController::LoggingController;
    platform::Application::StatusBarStyle preferredStatusBarStyle() const override {
        return platform::Application::StatusBarStyle::LightContent;
    }
    bool prefersStatusBarHidden() const override { return true; }
};

TEST(ViewControllerTest, ThePresentedControllerDecidesTheStatusBar) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* dark = new StatusBarController(QStringLiteral("D"), nullptr);
    ASSERT_TRUE(root->presentViewController(dark, false));
    platform::Application& application = platform::Application::shared();
    EXPECT_EQ(application.statusBarStyle(), platform::Application::StatusBarStyle::LightContent);
    EXPECT_TRUE(application.isStatusBarHidden());
    // Dismissal hands the decision back to the root, and being unanimated it must take effect
    // before the next line reads the application's state.
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(application.statusBarStyle(), platform::Application::StatusBarStyle::Default);
    EXPECT_FALSE(application.isStatusBarHidden());
}

} // namespace

namespace {

// Keeps a list per controller instead of the shared log, so the test fixes the order of calls
// within one controller but not between parent and child.
class RotationController : public LoggingController {
public:
    using LoggingController::LoggingController;
    QStringList rotations;
    void willRotateToInterfaceOrientation(platform::Application::Orientation, double) override {
        rotations << name() + QStringLiteral(":willRotate");
    }
    void didRotateFromInterfaceOrientation(platform::Application::Orientation) override {
        rotations << name() + QStringLiteral(":didRotate");
    }
};

TEST(ViewControllerTest, RotationReachesTheTreeAndRelaysTheViews) {
    auto* root = new RotationController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* child = new RotationController(QStringLiteral("C"), nullptr);
    // The child is not the window's root, so it can hear of the rotation only through its place in
    // the controller tree.
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root);
    EventInjector::rotate(platform::Application::Orientation::LandscapeLeft);
    settle();
    EXPECT_EQ(root->rotations, QStringList({"R:willRotate", "R:didRotate"}));
    EXPECT_EQ(child->rotations, QStringList({"C:willRotate", "C:didRotate"}));
    // Turning to landscape swaps the sides: the root's view goes from 375 by 667 to 667 by 375.
    EXPECT_EQ(root->view()->frame(), QRectF(0, 0, 667, 375));
    EXPECT_TRUE(root->supportedInterfaceOrientations() & ViewController::MaskLandscapeLeft);
    EXPECT_FALSE(root->supportedInterfaceOrientations() & ViewController::MaskPortraitUpsideDown)
        << "phones do not turn upside down";
}

TEST(ViewControllerTest, ReplacingTheRootMakesTheOldOneDisappear) {
    QStringList log;
    QPointer<LoggingController> first = new LoggingController(QStringLiteral("A"), &log);
    auto window = showWindow(first);
    log.clear();
    auto* second = new LoggingController(QStringLiteral("B"), &log);
    window->setRootViewController(second);
    // The old root finishes disappearing before the new one even loads its view, so the two sets
    // of calls do not interleave as they do in a covering presentation.
    EXPECT_EQ(joined(log), "A:willDisappear A:didDisappear B:load B:willAppear B:didAppear");
    // Has to come before settle(), because the old controller is still alive here and is expected
    // to be deleted afterwards.
    EXPECT_FALSE(first->view()->isDescendantOfView(window.get()));
    settle();
    EXPECT_TRUE(first.isNull()) << "the window owned it and let it go";
}

TEST(ViewControllerTest, OverCurrentContextCoversOnlyTheContextsView) {
    auto* root = new LoggingController(QStringLiteral("R"), nullptr);
    auto window = showWindow(root);
    auto* context = new LoggingController(QStringLiteral("X"), nullptr);
    root->addChildViewController(context);
    // The context fills only the lower part of the screen, from 300 to 300 + 367 = 667, so a card
    // covering the whole screen would fail the frame check below.
    context->view()->setFrame(QRectF(0, 300, 375, 367));
    root->view()->addSubview(context->view());
    context->didMoveToParentViewController(root);
    // Makes this child the place where the card is shown, so the presentation belongs to the child
    // and the root reports nothing presented.
    context->setDefinesPresentationContext(true);
    auto* card = new LoggingController(QStringLiteral("P"), nullptr);
    card->setModalPresentationStyle(Style::OverCurrentContext);
    ASSERT_TRUE(context->presentViewController(card, false));
    EXPECT_EQ(card->presentingViewController(), context);
    EXPECT_EQ(card->view()->convertRectToView(card->view()->bounds(), nullptr),
              QRectF(0, 300, 375, 367));
    EXPECT_FALSE(context->view()->isHidden());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace

} // namespace viewcontrollertest
