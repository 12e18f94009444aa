/*
 * Checks a container that slides its root screen aside to uncover a panel on the left or right.
 * Stage puts the container in a window and records the delegate calls as text, so tests can
 * compare their order as well as their content. Animated changes report "will" at once and "did"
 * after advance() has run the animation; changes without animation report both before the call
 * returns. A closed panel stays with its side until it is unloaded.
 */
#include "platform/components/SidePanelController.h"

#include "platform/views/EventInjector.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace sidepanelcontrollertest {

namespace {

using platform::EventInjector;
using platform::SidePanelController;
using platform::ViewController;
using Side = SidePanelController::Side;

// Steps the test clock and then handles the events due, so 400 ms of animation take no real time.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Writes each call as "event:title". A finished pop also names the closed panel, as in
// "didPop:root/catalogue", with nothing after the slash when there is none.
struct Recorder : platform::SidePanelControllerDelegate {
    QStringList events;
    QPointer<ViewController> popped;
    void sidePanelControllerWillPushController(SidePanelController*, ViewController* c) override {
        events << QStringLiteral("willPush:") + c->title();
    }
    void sidePanelControllerDidPushController(SidePanelController*, ViewController* c) override {
        events << QStringLiteral("didPush:") + c->title();
    }
    void sidePanelControllerWillPopToController(SidePanelController*, ViewController* r) override {
        events << QStringLiteral("willPop:") + r->title();
    }
    void sidePanelControllerDidPopToController(SidePanelController*, ViewController* r,
                                               ViewController* p) override {
        events << QStringLiteral("didPop:") + r->title() + QLatin1Char('/') +
                      (p ? p->title() : QString());
        popped = p;
    }
};

// Returns a controller without an owner. The title is what identifies it in the recorded events.
ViewController* titled(const char* title) {
    auto* controller = new ViewController();
    controller->setTitle(QString::fromUtf8(title));
    return controller;
}

struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<ViewController> root = titled("root");
    QPointer<ViewController> catalogue = titled("catalogue");
    QPointer<ViewController> notes = titled("notes");
    // Declared after `root`, which it is built from; members are initialised in the order they are
    // declared.
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>(root);
    Recorder recorder;

    Stage() {
        window->makeKeyAndVisible();
        window->addSubview(container->view());
        // Takes the container through its appearance by hand, since it is put into the window as a
        // plain view. The tests later read the appearance states of its panels.
        container->beginAppearanceTransition(true, false);
        container->endAppearanceTransition();
        container->setDelegate(&recorder);
    }
    QRectF rootFrame() const { return root->view()->frame(); }
};

TEST(SidePanelControllerTest, PushingSlidesTheRootAsideAndReportsAroundIt) {
    struct Case {
        Side side;
        unsigned options;
        QRectF rootOpen;
        QRectF panel;
    };
    // The 60 points kept for the root leave 375 - 60 = 315 to slide, to the right for a left panel
    // and to the left for a right one. By default the panel is as wide as the screen and partly
    // covered by the root. With resizing it is 315 wide, so a right panel starts at x = 60.
    const Case cases[] = {
        {Side::Left, SidePanelController::OptionsDefault, QRectF(315, 0, 375, 667),
         QRectF(0, 0, 375, 667)},
        {Side::Right, SidePanelController::OptionsDefault, QRectF(-315, 0, 375, 667),
         QRectF(0, 0, 375, 667)},
        {Side::Left, SidePanelController::OptionResizeSideView, QRectF(315, 0, 375, 667),
         QRectF(0, 0, 315, 667)},
        {Side::Right, SidePanelController::OptionResizeSideView, QRectF(-315, 0, 375, 667),
         QRectF(60, 0, 315, 667)},
    };
    for (const Case& c : cases) {
        Stage s;
        s.container->setOptions(c.options);
        s.container->pushViewController(s.catalogue, c.side, 60, true);
        // The opened side is already known while the root is still moving, but "didPush" has to
        // wait for the end of the animation.
        EXPECT_EQ(s.recorder.events, QStringList{QStringLiteral("willPush:catalogue")});
        EXPECT_EQ(s.container->sideOfOpenedController(), c.side);
        advance(400);
        EXPECT_EQ(s.recorder.events.last(), QStringLiteral("didPush:catalogue"));
        EXPECT_EQ(s.rootFrame(), c.rootOpen);
        EXPECT_EQ(s.catalogue->view()->frame(), c.panel);
        EXPECT_FALSE(s.catalogue->view()->isHidden());
        EXPECT_EQ(s.container->controllerForSide(c.side), s.catalogue.data());
        EXPECT_EQ(s.catalogue->appearanceState(), ViewController::AppearanceState::Appeared);
    }
}

TEST(SidePanelControllerTest, PoppingSlidesBackAndNamesTheClosedPanel) {
    Stage s;
    // Keeping 0 points slides the root off completely. Without animation the push is over on
    // return, so its events can be cleared straight away.
    s.container->pushViewController(s.catalogue, Side::Left, 0, false);
    s.recorder.events.clear();
    bool done = false;
    s.container->popViewControllerAnimated(true, [&] { done = true; });
    EXPECT_EQ(s.recorder.events, QStringList{QStringLiteral("willPop:root")});
    advance(400);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.recorder.events.last(), QStringLiteral("didPop:root/catalogue"));
    EXPECT_EQ(s.rootFrame(), QRectF(0, 0, 375, 667));
    // Closing hides the panel's view but keeps its controller, which can be opened again later.
    EXPECT_TRUE(s.catalogue->view()->isHidden());
    EXPECT_EQ(s.container->sideOfOpenedController(), Side::None);
    EXPECT_EQ(s.container->controllerForSide(Side::Left), s.catalogue.data()) << "kept";
    EXPECT_EQ(s.catalogue->appearanceState(), ViewController::AppearanceState::Disappeared);
    bool again = false;
    // With nothing open there is no animation to wait for, yet the completion must still run.
    s.container->popViewControllerAnimated(true, [&] { again = true; });
    EXPECT_TRUE(again) << "nothing open: at once";
}

TEST(SidePanelControllerTest, ATapOnTheVisibleStripClosesOnlyWithTheOption) {
    for (const bool tapToClose : {true, false}) {
        Stage s;
        s.container->setOptions(tapToClose ? SidePanelController::OptionTapToClose
                                           : SidePanelController::OptionNone);
        s.container->pushViewController(s.catalogue, Side::Left, 80, false);
        EventInjector touch(s.window.get());
        // The root has moved 375 - 80 = 295 points, so x = 340 falls on the strip that still
        // shows, from 295 to 375.
        touch.tap(QPointF(340, 300));
        advance(400);
        EXPECT_EQ(s.container->sideOfOpenedController(), tapToClose ? Side::None : Side::Left);
    }
}

TEST(SidePanelControllerTest, DraggingTheRootBackClosesPastAThird) {
    struct Case {
        qreal drag;
        bool closes;
    };
    // The root rests at -(375 - 100) = -275. A drag of 60 is under a third of that distance, about
    // 92, so the root springs back; 200 is well past it and closes the panel.
    const Case cases[] = {{60, false}, {200, true}};
    for (const Case& c : cases) {
        Stage s;
        s.container->pushViewController(s.notes, Side::Right, 100, false);
        EventInjector touch(s.window.get());
        // Starts at x = 50, on the part of the root still visible between 0 and 100.
        touch.drag(QPointF(50, 300), QPointF(50 + c.drag, 300));
        advance(400);
        EXPECT_EQ(s.container->sideOfOpenedController(), c.closes ? Side::None : Side::Right);
        EXPECT_EQ(s.rootFrame().left(), c.closes ? 0 : -275);
    }
}

TEST(SidePanelControllerTest, PreloadedPanelsAreReusedAndUnloadingClosesFirst) {
    Stage s;
    // Preloading adopts the controller and its view but keeps the view hidden and the side closed.
    s.container->preloadViewController(s.catalogue, Side::Left);
    s.container->preloadViewController(s.notes, Side::Right);
    EXPECT_TRUE(s.catalogue->view()->isHidden());
    EXPECT_EQ(s.catalogue->parentViewController(), s.container.get());
    s.container->pushOldViewControllerOnDirection(Side::Left, 0, false);
    EXPECT_EQ(s.container->sideOfOpenedController(), Side::Left);
    s.recorder.events.clear();
    // Opening the other side first closes the open one completely, so both pop events come before
    // the first push event. Nothing is animated, so all four are there without advancing the
    // clock.
    s.container->pushViewController(s.notes, Side::Right, 0, false);
    EXPECT_EQ(s.recorder.events,
              (QStringList{QStringLiteral("willPop:root"), QStringLiteral("didPop:root/catalogue"),
                           QStringLiteral("willPush:notes"), QStringLiteral("didPush:notes")}));
    s.recorder.events.clear();
    // Unloading an open side closes it first, so the delegate still hears of the pop. After that
    // the container gives up the controller, which is left without a parent.
    s.container->unloadViewControllerForSide(Side::Right);
    EXPECT_EQ(s.recorder.events.last(), QStringLiteral("didPop:root/notes"));
    EXPECT_EQ(s.container->controllerForSide(Side::Right), nullptr);
    EXPECT_EQ(s.container->sideOfOpenedController(), Side::None);
    EXPECT_EQ(s.notes->parentViewController(), nullptr);
    s.container->pushOldViewControllerOnDirection(Side::Right, 0, false);
    EXPECT_EQ(s.container->sideOfOpenedController(), Side::None) << "nothing left to push";
}

TEST(SidePanelControllerTest, ControllersFindTheirContainer) {
    Stage s;
    auto* child = new ViewController();
    s.root->addChildViewController(child);
    // The search climbs the parents, here from child to root to container. It counts the starting
    // controller itself, so the container finds itself, and it ends with null when no parent is
    // left.
    EXPECT_EQ(SidePanelController::revealSideViewController(child), s.container.get());
    EXPECT_EQ(SidePanelController::revealSideViewController(s.container.get()), s.container.get());
    ViewController loose;
    EXPECT_EQ(SidePanelController::revealSideViewController(&loose), nullptr);
}

} // namespace

} // namespace sidepanelcontrollertest
