/*
 * Drives a navigation controller that lets the user drag the top page to the right to go back,
 * with a picture of the earlier screen showing beneath it. Pictures are added on first appearing
 * and on pushes, and are dropped as pages are popped, so the list must keep step with the stack.
 * Injected touches cover when a drag may start and when a release pops; direct calls cover the
 * animated step back and the shading. settle() runs animations to their end, so checks made before
 * it see a step under way and checks after it see the final state.
 */
#include "src/app/NKNavigationController.h"

#include "tests/app/ShellTestSupport.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/View.h"

#include <gtest/gtest.h>

namespace nknavigationcontrollertest {

namespace {

using platform::EventInjector;
using platform::ViewController;
using shelltest::page;
using shelltest::settle;

// A page that says whether the drag-back may start over it.
class GuardedPage : public ViewController, public NKNavigationControllerDelegate {
public:
    explicit GuardedPage(bool allows)
        : allows_(allows) {}
    // This page always gives a definite answer, yes or no. A plain page doesn't implement the
    // interface at all, and dragging is then allowed.
    std::optional<bool> canDragBackInThisView() const override { return allows_; }

private:
    bool allows_;
};

// A drag-back navigation controller filling a key window, root A with B pushed over it.
struct DragStack {
    // The order of these members matters: the navigation is built from a, the window from the
    // navigation and the injector from the window. They are destroyed in reverse, so the injector
    // goes before the window it points to.
    ViewController* a = page("A");
    ViewController* b = page("B");
    NKNavigationController* navigation = new NKNavigationController(a);
    std::unique_ptr<platform::Window> window = shelltest::showWindow(navigation);
    EventInjector touches{window.get()};

    explicit DragStack(ViewController* top = nullptr) {
        // The default B was already made by its member initialiser and hasn't been pushed yet, so
        // nothing else holds it. It is deleted here before the given page takes its place.
        if (top) {
            delete b;
            b = top;
        }
        navigation->pushViewController(b, false);
        settle();
    }
    qreal topX() { return navigation->currentTopView()->frame().x(); }
    qreal width() { return window->frame().width(); }
};

TEST(NKNavigationControllerTest, TakesAPictureWhenItFirstAppearsAndOneForEveryPush) {
    DragStack s;
    // One picture on appearing, one for the push of B.
    EXPECT_EQ(s.navigation->screenShotsList().size(), 2u);
    EXPECT_FALSE(s.navigation->interactivePopGestureRecognizer()->isEnabled());
    ASSERT_NE(s.navigation->leftShadowView(), nullptr);
    // The shadow lies just outside the page's left edge, from -kShadowWidth to 0. It is out of
    // sight at rest and comes into view as the page moves right.
    EXPECT_EQ(s.navigation->leftShadowView()->frame(),
              QRectF(-NKNavigationController::kShadowWidth, 0, NKNavigationController::kShadowWidth,
                     s.window->frame().height()));
    EXPECT_DOUBLE_EQ(s.navigation->leftShadowView()->alpha(), NKNavigationController::kRestShade);
    const platform::Image& picture = s.navigation->screenShotsList().back();
    EXPECT_EQ(picture.size(), s.window->frame().size());
    EXPECT_EQ(picture.scale(), platform::DeviceProfile::current().scale());
    s.navigation->popViewControllerAnimated(false);
    EXPECT_EQ(s.navigation->screenShotsList().size(), 1u);
}

struct ReleaseCase {
    const char* name;
    qreal distance;
    bool pops;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in
// failures. Without it the struct would be printed as raw bytes.
void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class NKNavigationReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(NKNavigationReleaseTest, PopsOnlyBeyondFiftyPoints) {
    const ReleaseCase& c = GetParam();
    DragStack s;
    const int id = s.touches.touchDown(QPointF(100, 300));
    s.touches.touchMove(id, QPointF(130, 300));
    ASSERT_TRUE(s.navigation->isMoving());
    // Distances count from the point the controller recorded, not from the touch at 100. With the
    // row of 51, the finger goes to start.x() + 51, the page stands at 51 and the release pops; at
    // exactly 50 it slides back.
    const QPointF start = s.navigation->startTouch();
    ASSERT_FALSE(s.navigation->backgroundView()->isHidden());
    // The page goes to 20 first in every row. In the row with no distance the finger then returns
    // to the start, so the page must follow it back to 0 and the release must not pop.
    s.touches.touchMove(id, QPointF(start.x() + 20, 300));
    EXPECT_DOUBLE_EQ(s.topX(), 20);
    s.touches.touchMove(id, QPointF(start.x() + c.distance, 300));
    EXPECT_DOUBLE_EQ(s.topX(), c.distance);
    s.touches.touchUp(id);
    settle();
    EXPECT_EQ(s.navigation->topViewController(), c.pops ? s.a : s.b);
    // Zero is right for both outcomes: the view that was moved is put back in place whether B
    // stays or A takes over. The number of pictures tells them apart, since a pop drops one.
    EXPECT_DOUBLE_EQ(s.topX(), 0);
    EXPECT_FALSE(s.navigation->isMoving());
    EXPECT_TRUE(s.navigation->backgroundView()->isHidden());
    EXPECT_EQ(s.navigation->screenShotsList().size(), c.pops ? 1u : 2u);
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters,
// digits or underscores. The rows 51 and 50 stand on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Releases, NKNavigationReleaseTest,
                         ::testing::Values(ReleaseCase{"FiftyOnePoints", 51, true},
                                           ReleaseCase{"FiftyPoints", 50, false},
                                           ReleaseCase{"HalfTheWidth", 187, true},
                                           ReleaseCase{"NoDistance", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    const char* name;
    QPointF to;
    // 0: a plain page, 1: a page that refuses, 2: a page that allows.
    int page;
    bool starts;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class NKNavigationStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(NKNavigationStartTest, StartsOnlyForAHorizontalDragToTheRightThatThePageAllows) {
    const StartCase& c = GetParam();
    // With 0 the stack keeps its plain B. With 1 or 2 a guarded page becomes s.b, so the last
    // check holds for whichever page was pushed.
    DragStack s(c.page == 0 ? nullptr : new GuardedPage(c.page == 2));
    const int id = s.touches.touchDown(QPointF(100, 300));
    s.touches.touchMove(id, c.to);
    // A second step, still measured from the touch at (100, 300). MostlyRight ends 35 right and 15
    // down, Vertical 15 right and 105 down, and ToTheLeft 55 to the left, so none of them changes
    // its kind of direction.
    s.touches.touchMove(id, c.to + QPointF(5, 5));
    EXPECT_EQ(s.navigation->isMoving(), c.starts);
    EXPECT_EQ(s.topX() > 0, c.starts);
    s.touches.touchUp(id);
    settle();
    EXPECT_DOUBLE_EQ(s.topX(), 0);
    // Even a drag that starts ends at most 35 points from the touch, short of the fifty needed, so
    // B stays on top in every row.
    EXPECT_EQ(s.navigation->topViewController(), s.b);
}

INSTANTIATE_TEST_SUITE_P(Starts, NKNavigationStartTest,
                         ::testing::Values(StartCase{"Vertical", QPointF(110, 400), 0, false},
                                           StartCase{"ToTheLeft", QPointF(40, 300), 0, false},
                                           StartCase{"MostlyRight", QPointF(130, 310), 0, true},
                                           StartCase{"PageRefuses", QPointF(130, 300), 1, false},
                                           StartCase{"PageAllows", QPointF(130, 300), 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NKNavigationControllerTest, NothingDragsAtTheRoot) {
    NKNavigationController* navigation = new NKNavigationController(page("A"));
    auto window = shelltest::showWindow(navigation);
    EventInjector touches(window.get());
    // A drag of 200 points would be far enough to pop if there were a page to go back to. With
    // only the root in the stack it must not start, and no background view is created.
    touches.drag(QPointF(100, 300), QPointF(300, 300));
    settle();
    EXPECT_FALSE(navigation->isMoving());
    EXPECT_EQ(navigation->backgroundView(), nullptr);
    EXPECT_DOUBLE_EQ(navigation->currentTopView()->frame().x(), 0);
}

TEST(NKNavigationControllerTest, ShadingGoesFromATenthAtRestToNoneAtTheRightEdge) {
    DragStack s;
    // Begins a step back so that the mask exists and can be read. There is no settle() after it,
    // because the finished step would pop the page and hide the layers.
    s.navigation->backToPreviousWithAnimation();
    const struct {
        float x;
        qreal placed;
        qreal shade;
    } cases[] = {
        {0, 0, 0.1},
        {-20, 0, 0.1},
        {float(s.width() / 2), s.width() / 2, 0.05},
        {float(s.width()), s.width(), 0},
        {float(s.width() + 80), s.width(), 0},
    };
    for (const auto& c : cases) {
        // The place is held between 0 and the width, and the shade is 0.1 * (1 - x / width). Half
        // the width gives 0.05; -20 counts as 0 and gives 0.1; 80 beyond the width counts as the
        // width and gives 0.
        s.navigation->moveViewWithX(c.x);
        EXPECT_DOUBLE_EQ(s.topX(), c.placed) << c.x;
        EXPECT_NEAR(s.navigation->blackMask()->alpha(), c.shade, 1e-9) << c.x;
        EXPECT_NEAR(s.navigation->leftShadowView()->alpha(), c.shade, 1e-9) << c.x;
    }
}

TEST(NKNavigationControllerTest, BackStepSlidesThePageOutOverThePicture) {
    DragStack s;
    s.navigation->backToPreviousWithAnimation();
    EXPECT_TRUE(s.navigation->isMoving());
    EXPECT_FALSE(s.navigation->backgroundView()->isHidden());
    ASSERT_NE(s.navigation->lastScreenShotView(), nullptr);
    EXPECT_EQ(s.navigation->lastScreenShotView()->image(), s.navigation->screenShotsList().back());
    // A second step while one runs does nothing.
    s.navigation->backToPreviousWithAnimation();
    // Looks in the middle of the slide, where presentationFrame gives the place the page has on
    // screen at that moment. The page must be on its way out but not yet popped.
    shelltest::advance(150);
    EXPECT_GT(s.navigation->currentTopView()->presentationFrame().x(), 1);
    settle();
    EXPECT_EQ(s.navigation->topViewController(), s.a);
    EXPECT_EQ(s.navigation->viewControllers().size(), 1u);
    EXPECT_DOUBLE_EQ(s.topX(), 0);
    EXPECT_FALSE(s.navigation->isMoving());
    EXPECT_TRUE(s.navigation->backgroundView()->isHidden());
}

TEST(NKNavigationControllerTest, WithoutDragBackPushesTakeNoPictureAndBackIsAPlainPop) {
    ViewController* a = page("A");
    NKNavigationController* navigation = new NKNavigationController(a);
    // Turned off before the window is shown, so not even the first appearance adds a picture.
    // Going back then has no picture to slide over and uses the navigation's ordinary animated
    // pop, which is why isTransitioning() is true and no background view appears.
    navigation->setCanDragBack(false);
    auto window = shelltest::showWindow(navigation);
    EXPECT_TRUE(navigation->screenShotsList().empty());
    navigation->pushViewController(page("B"), false);
    settle();
    EXPECT_TRUE(navigation->screenShotsList().empty());
    navigation->backToPreviousWithAnimation();
    EXPECT_TRUE(navigation->isTransitioning());
    settle();
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(navigation->backgroundView(), nullptr);
    EventInjector touches(window.get());
    navigation->pushViewController(page("C"), false);
    settle();
    touches.drag(QPointF(100, 300), QPointF(300, 300));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST(NKNavigationControllerTest, PopToRootEmptiesThePicturesAndTheNextAppearanceTakesOne) {
    DragStack s;
    s.navigation->pushViewController(page("C"), false);
    settle();
    // One picture for appearing and one each for B and C. Going to the root clears all three,
    // including the one from appearing. Only when the cover is dismissed, and the navigation
    // appears again, is a new one taken.
    EXPECT_EQ(s.navigation->screenShotsList().size(), 3u);
    s.navigation->popToRootViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(s.navigation->screenShotsList().empty());
    ViewController* cover = page("Cover");
    ASSERT_TRUE(s.navigation->presentViewController(cover, false));
    settle();
    EXPECT_TRUE(s.navigation->screenShotsList().empty());
    s.navigation->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(s.navigation->screenShotsList().size(), 1u);
}

// The colour in the middle of a picture.
QColor middleOf(const platform::Image& picture) {
    // Reads the underlying image in its own pixels, so the picture's scale plays no part. The
    // middle is away from the bars and shadows at the edges and shows the page's background.
    const QImage& pixels = picture.qimage();
    return pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
}

TEST(NKNavigationControllerTest, ThePictureOwedSinceAppearingShowsTheScreenAPageWasPushedFrom) {
    // Pushed with the drag-back on: the push's picture serves for both.
    {
        ViewController* a = page("A");
        NKNavigationController* navigation = new NKNavigationController(a);
        auto window = shelltest::showWindow(navigation);
        // The colour is set after the window is shown, yet both pictures must come out red. The
        // picture for appearing is therefore taken no earlier than this, and before the blue page
        // covers the screen.
        a->view()->setBackgroundColor(Qt::red);
        ViewController* b = page("B");
        b->view()->setBackgroundColor(Qt::blue);
        navigation->pushViewController(b, false);
        settle();
        ASSERT_EQ(navigation->screenShotsList().size(), 2u);
        for (const platform::Image& picture : navigation->screenShotsList()) {
            EXPECT_EQ(middleOf(picture), QColor(Qt::red));
        }
    }
    // Pushed with the drag-back off, turned on later: the drag shows the screen before the push.
    {
        ViewController* a = page("A");
        NKNavigationController* navigation = new NKNavigationController(a);
        auto window = shelltest::showWindow(navigation);
        a->view()->setBackgroundColor(Qt::red);
        navigation->setCanDragBack(false);
        ViewController* b = page("B");
        b->view()->setBackgroundColor(Qt::blue);
        navigation->pushViewController(b, false);
        settle();
        // Nothing was pictured for the push itself, so the step back relies on the picture still
        // owed from appearing. It must show red A and not blue B, which is on screen now. The pop
        // uses it up, and the list ends empty.
        navigation->setCanDragBack(true);
        navigation->backToPreviousWithAnimation();
        ASSERT_NE(navigation->lastScreenShotView(), nullptr);
        EXPECT_EQ(middleOf(navigation->lastScreenShotView()->image()), QColor(Qt::red));
        settle();
        EXPECT_EQ(navigation->topViewController(), a);
        EXPECT_TRUE(navigation->screenShotsList().empty());
    }
}

TEST(NKNavigationControllerTest, MovesTheViewThatTheRootPresents) {
    ViewController* root = page("Root");
    auto window = shelltest::showWindow(root);
    NKNavigationController* navigation = new NKNavigationController(page("A"));
    ASSERT_TRUE(root->presentViewController(navigation, false));
    settle();
    // Inside a presented navigation the view to move is its own. Moving by 40 must shift that view
    // alone; the presenting root stays at 0 behind it.
    EXPECT_EQ(navigation->currentTopView(), navigation->view());
    navigation->pushViewController(page("B"), false);
    settle();
    navigation->moveViewWithX(40);
    EXPECT_DOUBLE_EQ(navigation->view()->frame().x(), 40);
    EXPECT_DOUBLE_EQ(root->view()->frame().x(), 0);
}

} // namespace

} // namespace nknavigationcontrollertest
