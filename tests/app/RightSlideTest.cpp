/*
 * Checks the side panels that RXRightSlide opens over a page. A phone page inside a navigation
 * controller is simply pushed; a presented host without one gets a panel, a navigation controller
 * that slides in over a mask, and later pages are pushed into it. The panel, its mask, the
 * animating flag and the observer are kept per host and read through RightSlide_Property, while
 * each page in the panel knows its host through RXRightSlideChild. Since the slides are animated,
 * tests look at the starting state straight after a call and at the result after settle(). Sizes
 * depend on the device type, so most tests pick a device before building their host.
 */
#include "src/app/RXRightSlide.h"

#include "src/app/ChildVCDirection.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXADDCorners.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/RightSlideChild.h"
#include "src/app/RightSlideObserver.h"
#include "src/app/RightSlide_Property.h"
#include "src/app/SlideNaviController.h"
#include "src/util/QEBConstants.h"
#include "tests/app/ShellTestSupport.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Control.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace rightslidetest {

namespace {

using platform::NavigationController;
using platform::View;
using platform::ViewController;
using shelltest::page;
using shelltest::settle;

// A host that writes down what it is told about its panels.
class ObservingHost : public ViewController, public RightSlideObserver {
public:
    // Notifications in the order received, each with the page's title. Some tests add entries of
    // their own from completions, to fix the order between the two.
    QStringList log;
    void onWillRevealSlideVC(ViewController* p) override {
        log << QStringLiteral("willReveal ") + name(p);
    }
    void onWillHideSlideVC(ViewController* p) override {
        log << QStringLiteral("willHide ") + name(p);
    }
    void onDidHideSlideVC(ViewController* p) override {
        log << QStringLiteral("didHide ") + name(p);
    }

private:
    // Accepts a missing page, so that a notification without one appears in the log instead of
    // crashing the test.
    static QString name(ViewController* p) { return p ? p->title() : QStringLiteral("none"); }
};

// A page asking for its own panel width.
class WidePage : public ViewController, public RightSlideChild {
public:
    explicit WidePage(double width)
        : width_(width) {}
    // Used in place of the usual page width while this page is on top of the panel.
    double requireWidth() const override { return width_; }

private:
    double width_;
};

// The device profile for a case (the layout sizes follow it), put back afterwards.
class DeviceCase {
public:
    explicit DeviceCase(const char* name)
        : override_(QString::fromLatin1(name)) {
        // The device type keeps its first answer, so it is cleared once the override is in place.
        // Without this, sizes would follow the type of an earlier case.
        QEBConstants::forgetDeviceType();
    }
    // Runs before override_ is destroyed: the type is forgotten first, then the old profile
    // returns, and the next query classifies that one.
    ~DeviceCase() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// A window whose root presents `host` full screen: the host of panels without navigation.
struct PresentedHost {
    // Members are initialised in the order they are declared, and the window is built from root,
    // so root has to come first.
    ViewController* root = page("Root");
    std::unique_ptr<platform::Window> window = shelltest::showWindow(root);
    ObservingHost* host = new ObservingHost;

    PresentedHost() {
        host->setTitle(QStringLiteral("Host"));
        // Presented without animation and then settled, so a test starts with the host fully on
        // screen.
        root->presentViewController(host, false);
        settle();
    }
    // Null while the host has no panel, and again once a closed panel has been removed. panelX()
    // therefore needs an open or moving panel.
    NavigationController* panel() const { return RightSlide_Property::slideNaviVC(*host); }
    View* mask() const { return RightSlide_Property::slideMaskView(*host); }
    // Where the panel is drawn now (the model value is already the animation's end).
    qreal panelX() const { return panel()->view()->presentationFrame().x(); }
};

// With a navigation controller on a phone, no panel is made: no host is recorded on the page, the
// observer hears nothing and the reveal completion is not run. Hiding from the third page goes
// straight back to the root, not one page back.
TEST(RightSlideTest, PhoneRevealPushesAndHidePopsToTheRootAtOnce) {
    DeviceCase phone("phone");
    auto* root = new ObservingHost;
    root->setTitle(QStringLiteral("Root"));
    auto* navigation = new NKNavigationController(root);
    auto window = shelltest::showWindow(navigation);
    int revealed = 0;
    RXRightSlide::revealSlideVC(*root, page("A"), [&] { ++revealed; });
    settle();
    ViewController* a = navigation->topViewController();
    ASSERT_EQ(a->title(), QStringLiteral("A"));
    RXRightSlide::revealSlideVC(*a, page("B"));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(revealed, 0);
    EXPECT_EQ(RightSlide_Property::slideNaviVC(*root), nullptr);
    EXPECT_EQ(RXRightSlideChild::slideParentVC(*a), nullptr);

    int hidden = 0;
    RXRightSlide::hideSlideVCAnimated(*navigation->topViewController(), true, [&] { ++hidden; });
    // Checked before settle(), so the hide completion has run within the call and does not wait
    // for the pop.
    EXPECT_EQ(hidden, 1);
    settle();
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewController*>{root});
    EXPECT_TRUE(root->log.isEmpty());
}

// The first group of checks sees the moment the slide begins: the panel is already set up and
// linked to its host, but is drawn just beyond the right edge under a transparent mask.
TEST(RightSlideTest, APresentedControllerWithoutNavigationGetsAPanelOfThePageWidth) {
    DeviceCase phone("phone");
    PresentedHost s;
    ViewController* a = page("A");
    int revealed = 0;
    RXRightSlide::revealSlideVC(*s.host, a, [&] { ++revealed; });
    ASSERT_NE(s.panel(), nullptr);
    auto* panel = qobject_cast<SlideNaviController*>(s.panel());
    ASSERT_NE(panel, nullptr);
    const qreal width = QEBConstants::slidePageWidth();
    EXPECT_EQ(width, platform::DeviceProfile::current().applicationFrame().width());
    EXPECT_EQ(panel->view()->presentationFrame(),
              QRectF(s.host->view()->bounds().width(), 0, width, s.host->view()->frame().height()));
    EXPECT_TRUE(panel->canDragBack());
    EXPECT_EQ(panel->slideParentVC(), s.host);
    EXPECT_EQ(panel->viewControllers(), std::vector<ViewController*>{a});
    EXPECT_EQ(RXRightSlideChild::slideParentVC(*a), s.host);
    EXPECT_TRUE(RightSlide_Property::isAnimating(*s.host));
    EXPECT_EQ(RightSlide_Property::rsObserver(*s.host), s.host);
    EXPECT_DOUBLE_EQ(s.mask()->presentationAlpha(), 0);
    EXPECT_EQ(s.mask()->superview(), s.host->view());
    // The page counts as revealed only when the slide has ended; until then the host reports none.
    EXPECT_EQ(RXRightSlide::currentRevealVC(*s.host), nullptr);

    // A second reveal while the panel slides in is dropped with its completion.
    int second = 0;
    RXRightSlide::revealSlideVC(*s.host, page("B"), [&] { ++second; });
    settle();
    // On this phone the panel is as wide as the host, so its resting x is 0.
    EXPECT_DOUBLE_EQ(s.panelX(), s.host->view()->bounds().width() - width);
    EXPECT_DOUBLE_EQ(s.mask()->alpha(), 1);
    EXPECT_EQ(RXRightSlide::currentRevealVC(*s.host), a);
    EXPECT_FALSE(RightSlide_Property::isAnimating(*s.host));
    EXPECT_EQ(revealed, 1);
    EXPECT_EQ(second, 0);
    // B was dropped, not queued: it does not turn up in the panel after the first slide has ended.
    EXPECT_EQ(panel->viewControllers(), std::vector<ViewController*>{a});
    EXPECT_TRUE(a->isAppeared());
    EXPECT_EQ(s.host->log, QStringList{QStringLiteral("willReveal A")});
}

// A reveal from the host while its panel is open pushes into that panel. Its completion is not run
// and the observer gets no willReveal for B, yet the hide notifications name B, because they
// report the page on top.
TEST(RightSlideTest, OpenPanelPushesOtherPagesAndTheMaskClosesIt) {
    DeviceCase phone("phone");
    PresentedHost s;
    ViewController* a = page("A");
    RXRightSlide::revealSlideVC(*s.host, a);
    settle();
    int completions = 0;
    RXRightSlide::revealSlideVC(*s.host, page("B"), [&] { ++completions; });
    settle();
    // Becomes null when the panel is deleted, so the test can tell a panel the host has let go of
    // from one that is really gone.
    QPointer<NavigationController> panel = s.panel();
    ASSERT_EQ(panel->viewControllers().size(), 2u);
    EXPECT_EQ(RXRightSlide::currentRevealVC(*s.host)->title(), QStringLiteral("B"));
    EXPECT_EQ(completions, 0);

    // On a phone the panel covers the whole width: the mask's action closes it.
    RightSlide_Property::onTapOnMaskView(*s.host);
    settle();
    EXPECT_EQ(s.panel(), nullptr);
    EXPECT_EQ(s.mask(), nullptr);
    EXPECT_EQ(RXRightSlide::currentRevealVC(*s.host), nullptr);
    EXPECT_EQ(RightSlide_Property::rsObserver(*s.host), nullptr);
    EXPECT_FALSE(RightSlide_Property::isAnimating(*s.host));
    // The host no longer refers to the panel here; one more pass lets the object itself be deleted
    // before that is checked.
    settle();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(s.host->log,
              (QStringList{QStringLiteral("willReveal A"), QStringLiteral("willHide B"),
                           QStringLiteral("didHide B")}));
}

// The completions write into the observer's log, so a single list fixes the whole order: the
// reveal's completion follows willReveal, and the hide's completion comes before didHide. The
// second hide adds another willHide, but its completion never runs.
TEST(RightSlideTest, TheObserverIsToldInOrderAroundTheCompletion) {
    DeviceCase tablet("tablet");
    PresentedHost s;
    RXRightSlide::revealSlideVC(*s.host, page("A"),
                                [&] { s.host->log << QStringLiteral("shown"); });
    settle();
    RXRightSlide::hideSlideVCAnimated(*s.host, true,
                                      [&] { s.host->log << QStringLiteral("hidden"); });
    // A hide while the panel slides out is dropped (the observer has heard of it already).
    RXRightSlide::hideSlideVCAnimated(*s.host, true,
                                      [&] { s.host->log << QStringLiteral("again"); });
    settle();
    EXPECT_EQ(s.host->log, (QStringList{QStringLiteral("willReveal A"), QStringLiteral("shown"),
                                        QStringLiteral("willHide A"), QStringLiteral("willHide A"),
                                        QStringLiteral("hidden"), QStringLiteral("didHide A")}));
}

// The panel covers x from 256 to 768, so a tap at x = 100 lands on the mask beside it.
TEST(RightSlideTest, ATapOnATabletPanelsMaskSlidesItOut) {
    DeviceCase tablet("tablet");
    PresentedHost s;
    RXRightSlide::revealSlideVC(*s.host, page("A"));
    settle();
    const qreal width = QEBConstants::slidePageWidth();
    EXPECT_EQ(width, 512);
    EXPECT_DOUBLE_EQ(s.panelX(), 768 - width);
    // A tablet panel cannot be dragged back, unlike the phone panel above.
    EXPECT_FALSE(qobject_cast<NKNavigationController*>(s.panel())->canDragBack());
    platform::EventInjector touches(s.window.get());
    touches.tap(QPointF(100, 500));
    // Stops part-way through the slide-out, to show that the tap starts an animation and does not
    // remove the panel at once.
    shelltest::advance(150);
    EXPECT_TRUE(RightSlide_Property::isAnimating(*s.host));
    settle();
    EXPECT_EQ(s.panel(), nullptr);
    EXPECT_EQ(s.host->log,
              (QStringList{QStringLiteral("willReveal A"), QStringLiteral("willHide A"),
                           QStringLiteral("didHide A")}));
}

struct DirectionCase {
    const char* device;
    bool fromLeft;
};

// Adds nothing of its own; a separate fixture is needed so that the parameterised test can be run
// for each direction case.
class RightSlideDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// The panel starts fully outside its edge and returns there. On a 768 point wide tablet with a 512
// point panel, x goes from 768 to 256 when it comes from the right, and from -512 to 0 when it
// comes from the left.
TEST_P(RightSlideDirectionTest, SlidesInAndOutAtItsEdge) {
    DeviceCase device(GetParam().device);
    const bool fromLeft = GetParam().fromLeft;
    PresentedHost s;
    const qreal width = QEBConstants::slidePageWidth();
    const qreal hostWidth = s.host->view()->bounds().width();
    RXRightSlide::revealSlideVC(*s.host, page("A"), fromLeft);
    EXPECT_DOUBLE_EQ(s.panelX(), fromLeft ? -width : hostWidth);
    // The direction is stored on the panel, with true meaning left, so the hide below needs no
    // direction argument to leave by the same edge.
    EXPECT_EQ(ChildVCDirection::slideDirection(*s.panel()), fromLeft);
    settle();
    EXPECT_DOUBLE_EQ(s.panelX(), fromLeft ? 0 : hostWidth - width);
    // Keeps the panel reachable during the slide-out and shows if it is deleted before the
    // animation has ended.
    QPointer<NavigationController> panel = s.panel();
    RXRightSlide::hideSlideVCAnimated(*s.host, true);
    // The slide-out's end.
    EXPECT_DOUBLE_EQ(panel->view()->frame().x(), fromLeft ? -width : hostWidth);
    shelltest::advance(150);
    ASSERT_FALSE(panel.isNull());
    // The drawn position must have left the resting one by more than a point. The absolute value
    // covers both directions, since x falls on the left and grows on the right.
    EXPECT_GT(std::abs(panel->view()->presentationFrame().x() - (fromLeft ? 0 : hostWidth - width)),
              1);
    settle();
    EXPECT_EQ(s.panel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RightSlideDirectionTest,
    ::testing::Values(DirectionCase{"phone", false}, DirectionCase{"phone", true},
                      DirectionCase{"tablet", false}, DirectionCase{"tablet", true}),
    [](const auto& info) {
        // Test names must be unique and free of punctuation, so the two parameters are run
        // together, as in "phoneFromLeft".
        return std::string(info.param.device) + (info.param.fromLeft ? "FromLeft" : "FromRight");
    });

// Going from 512 to 600 points moves the left side from 256 to 168 while the right side stays at
// 768; popping the wide page undoes it.
TEST(RightSlideTest, AWidthChangeKeepsTheRightEdge) {
    DeviceCase tablet("tablet");
    PresentedHost s;
    ViewController* a = page("A");
    RXRightSlide::revealSlideVC(*s.host, a);
    settle();
    // A page revealed from a page of the panel is pushed inside it and asks for 600 points.
    RXRightSlide::revealSlideVC(*a, new WidePage(600));
    settle();
    ASSERT_EQ(s.panel()->viewControllers().size(), 2u);
    const QRectF wide = s.panel()->view()->frame();
    EXPECT_DOUBLE_EQ(wide.width(), 600);
    EXPECT_DOUBLE_EQ(wide.right(), 768);
    // The page below asks for no width of its own, so the panel returns to the default for the
    // device.
    s.panel()->popViewControllerAnimated(false);
    settle();
    const QRectF back = s.panel()->view()->frame();
    EXPECT_DOUBLE_EQ(back.width(), 512);
    EXPECT_DOUBLE_EQ(back.right(), 768);
    EXPECT_DOUBLE_EQ(back.y(), wide.y());
}

TEST(RightSlideTest, ATabletPanelCentresTheHudOverItselfUntilItCloses) {
    DeviceCase tablet("tablet");
    PresentedHost s;
    RXRightSlide::revealSlideVC(*s.host, page("A"));
    settle();
    // The panel's middle lies at 256 + 256 = 512 and the screen's at 384, so the HUD is shifted
    // right by 128 points.
    EXPECT_DOUBLE_EQ(platform::ProgressHud::defaultStyle().offsetFromCenter.x(),
                     (768 - 512 + 256) - 384);
    // Hidden without animation and checked without settling: the offset and the panel must both be
    // reset before the call returns, or later HUDs would appear off centre.
    RXRightSlide::hideSlideVCAnimated(*s.host, false);
    EXPECT_EQ(platform::ProgressHud::defaultStyle().offsetFromCenter, QPointF());
    EXPECT_EQ(s.panel(), nullptr);
}

struct ItemCase {
    const char* device;
    bool secondPage;
    // 0: none, 1: close, 2: back.
    int item;
};

// Lets the item test run once for each combination of device and place in the panel.
class RightSlideItemTest : public ::testing::TestWithParam<ItemCase> {};

// A panel's first page gets a close item on a tablet and none on a phone, while a second page gets
// a back item on both. The kind of item is told from what pressing it does.
TEST_P(RightSlideItemTest, PagesGetTheCloseOrBackItemTheirPlaceNeeds) {
    const ItemCase& c = GetParam();
    DeviceCase device(c.device);
    PresentedHost s;
    ViewController* a = page("A");
    RXRightSlide::revealSlideVC(*s.host, a);
    settle();
    ViewController* shown = a;
    // Revealing from a page that is already in the panel pushes the new one on top of it, which
    // makes it the second page.
    if (c.secondPage) {
        shown = page("B");
        RXRightSlide::revealSlideVC(*a, shown);
        settle();
    }
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*shown);
    platform::BarButtonItem* item = shown->navigationItem()->leftBarButtonItem();
    EXPECT_EQ(item != nullptr, c.item != 0);
    if (!item) {
        return;
    }
    auto* button = qobject_cast<platform::Control*>(item->customView());
    ASSERT_NE(button, nullptr);
    // Sends the button's action directly, so the outcome does not depend on where the item is laid
    // out.
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    // Close removes the whole panel; back leaves it open with just the first page.
    if (c.item == 1) {
        EXPECT_EQ(s.panel(), nullptr);
    } else {
        EXPECT_EQ(s.panel()->viewControllers(), std::vector<ViewController*>{a});
    }
}

INSTANTIATE_TEST_SUITE_P(Items, RightSlideItemTest,
                         ::testing::Values(ItemCase{"tablet", false, 1},
                                           ItemCase{"phone", false, 0}, ItemCase{"tablet", true, 2},
                                           ItemCase{"phone", true, 2}),
                         [](const auto& info) {
                             // Joined from the two parameters to make a unique name such as
                             // "tabletRoot".
                             return std::string(info.param.device) +
                                    (info.param.secondPage ? "Second" : "Root");
                         });

// A page holds its host weakly and can still be closed when the host is gone: it is popped if it
// sits in a navigation controller, and dismissed if it was presented.
TEST(RightSlideTest, APageWhoseHostWentClosesByPoppingOrDismissing) {
    DeviceCase phone("phone");
    ViewController* root = page("Root");
    auto* navigation = new NKNavigationController(root);
    auto window = shelltest::showWindow(navigation);
    ViewController* a = page("A");
    navigation->pushViewController(a, false);
    settle();
    {
        auto* goneHost = new ViewController;
        RXRightSlideChild::setSlideParentVC(*a, goneHost);
        EXPECT_EQ(RXRightSlideChild::slideParentVC(*a), goneHost);
        // Deleting the host has to clear the link by itself, so that the page sees null afterwards
        // and not a dangling pointer.
        delete goneHost;
    }
    EXPECT_EQ(RXRightSlideChild::slideParentVC(*a), nullptr);
    RXRightSlideChild::closeSlideVC(*a);
    settle();
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewController*>{root});

    ViewController* presented = page("Presented");
    ASSERT_TRUE(navigation->presentViewController(presented, false));
    settle();
    RXRightSlideChild::closeSlideVC(*presented);
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

// A second call with unchanged bounds keeps the existing mask; once the width goes from 200 to
// 300, the old path no longer fits and a new mask is made.
TEST(RightSlideTest, CornersAreMaskedOncePerBounds) {
    View view(QRectF(0, 0, 200, 100));
    RXADDCorners::addMaskTo(view, View::TopLeftCorner | View::TopRightCorner);
    auto* mask = qobject_cast<platform::ShapeLayer*>(view.maskView());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->path().boundingRect(), view.bounds());
    // The bottom corners stay square, so a point one unit in from the bottom left is inside the
    // path, while one very close to the top left corner falls outside its curve.
    EXPECT_TRUE(mask->path().contains(QPointF(1, 99)));
    EXPECT_FALSE(mask->path().contains(QPointF(0.3, 0.3)));
    QPointer<platform::ShapeLayer> first(mask);
    RXADDCorners::addMaskTo(view, View::TopLeftCorner | View::TopRightCorner);
    EXPECT_EQ(view.maskView(), first.data());
    view.setFrame(QRectF(0, 0, 300, 100));
    RXADDCorners::addMaskTo(view, View::TopLeftCorner | View::TopRightCorner);
    // Must come before the comparison: first turns null if the old mask was deleted, and the check
    // is meant to find a new mask, not a missing one.
    ASSERT_NE(view.maskView(), nullptr);
    EXPECT_NE(view.maskView(), first.data());
}

// A navigation delegate someone else installs on a panel.
class OuterDelegate : public platform::NavigationControllerDelegate {
public:
    // Records both stages of a page change with the page's title, so the order of the calls can be
    // compared.
    QStringList log;
    void navigationControllerWillShowViewController(NavigationController*, ViewController* p,
                                                    bool) override {
        log << QStringLiteral("will ") + p->title();
    }
    void navigationControllerDidShowViewController(NavigationController*, ViewController* p,
                                                   bool) override {
        log << QStringLiteral("did ") + p->title();
    }
};

// Setting a delegate on a panel does not replace the panel's own handling. The panel stays its own
// delegate, keeps the other one as outerDelegate() and passes the navigation calls on to it.
TEST(RightSlideTest, APanelStaysItsOwnDelegateAndTellsAnotherAfterItself) {
    DeviceCase tablet("tablet");
    PresentedHost s;
    ViewController* a = page("A");
    RXRightSlide::revealSlideVC(*s.host, a);
    settle();
    auto* panel = qobject_cast<SlideNaviController*>(s.panel());
    ASSERT_NE(panel, nullptr);
    OuterDelegate outer;
    panel->setDelegate(&outer);
    // The cast picks the delegate part of the panel, so that both sides have the same pointer
    // type.
    EXPECT_EQ(panel->delegate(), static_cast<platform::NavigationControllerDelegate*>(panel));
    EXPECT_EQ(panel->outerDelegate(), &outer);
    ViewController* b = page("B");
    RXRightSlide::revealSlideVC(*a, b);
    settle();
    // The outer delegate was set after A had been shown, so it hears of B alone.
    EXPECT_EQ(outer.log, (QStringList{QStringLiteral("will B"), QStringLiteral("did B")}));
    // Pages inside take the panel's host and lay out under opaque bars from the bottom edge.
    EXPECT_EQ(RXRightSlideChild::slideParentVC(*b), s.host);
    EXPECT_EQ(b->edgesForExtendedLayout(), ViewController::EdgeBottom);
    EXPECT_TRUE(b->extendedLayoutIncludesOpaqueBars());
    // On a tablet the panel's top corners are rounded.
    auto* corners = qobject_cast<platform::ShapeLayer*>(panel->view()->maskView());
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(corners->path().boundingRect(), panel->view()->bounds());
    EXPECT_EQ(panel->view()->backgroundColor(), QColor(252, 252, 252));
    // outer is a local declared after the host and is destroyed before it, so it has to be
    // detached while the panel may still call it.
    panel->setDelegate(nullptr);
}

// A null page is ignored before anything is set up. The animating flag must stay clear as well,
// since a host left marked as animating would drop later reveals.
TEST(RightSlideTest, RevealingNothingDoesNothing) {
    PresentedHost s;
    RXRightSlide::revealSlideVC(*s.host, nullptr);
    EXPECT_EQ(s.panel(), nullptr);
    EXPECT_FALSE(RightSlide_Property::isAnimating(*s.host));
}

} // namespace

} // namespace rightslidetest
