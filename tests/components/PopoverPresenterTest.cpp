/*
 * Checks where a popover is placed, how it fades, who gets the touches around it and when its
 * delegate is told. The stage holds a window, an anchor view and a presenter with content of known
 * size. Its show() moves the anchor, presents the popover and runs the clock 300 ms, so frames are
 * read after the appearance has ended. The recorder counts questions and dismissals apart, which
 * separates a touch outside from a dismissal by code. Stopping the clock partway lets a test look
 * at a fade while it runs.
 */
#include "platform/components/PopoverPresenter.h"

#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace popoverpresentertest {

namespace {

using platform::EventInjector;
using platform::PopoverPresentationController;
using platform::PopoverPresenter;
using platform::View;

// Events are processed after the clock has moved, so that what came due in the meantime is carried
// out before the next check.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

struct Recorder : platform::PopoverPresenterDelegate {
    // The answer to the next question. A refusal shows as asked going up while dismissed stays the
    // same.
    bool allow = true;
    int asked = 0;
    int dismissed = 0;
    bool popoverControllerShouldDismissPopover(PopoverPresenter*) override {
        ++asked;
        return allow;
    }
    void popoverControllerDidDismissPopover(PopoverPresenter*) override { ++dismissed; }
};

// A page with an anchor, and a popover of 200 x 100 content.
struct Stage {
    // Declared before the popover, so the popover is destroyed while the window still exists.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    View* anchor = new View(QRectF(150, 40, 60, 30));
    std::unique_ptr<PopoverPresenter> popover;
    Recorder recorder;

    Stage() {
        window->makeKeyAndVisible();
        window->addSubview(anchor);
        auto* content = new platform::ViewController();
        // The panel's size follows from this, so it is set before anything is presented.
        content->setPreferredContentSize(QSizeF(200, 100));
        popover = std::make_unique<PopoverPresenter>(content);
        popover->setDelegate(&recorder);
    }
    void show(const QRectF& anchorFrame, unsigned directions) {
        anchor->setFrame(anchorFrame);
        // The rectangle is in the anchor's own coordinates, so its bounds cover the whole anchor
        // wherever the frame was put.
        popover->presentPopoverFromRect(anchor->bounds(), anchor, directions, true);
        advance(300);
    }
};

TEST(PopoverPresenterTest, TakesTheFirstPermittedSideWithRoomAndPointsAtTheAnchor) {
    struct Case {
        QRectF anchor;
        unsigned directions;
        unsigned expected;
    };
    // A direction names where the arrow points, so ArrowUp puts the panel below the anchor. The
    // anchor at y 40 has too little room above it and gets ArrowUp. At y 600 there is too little
    // room below, so ArrowUp is passed over for ArrowDown even where both are permitted. The last
    // two cases permit one side each.
    const Case cases[] = {
        {QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny,
         PopoverPresentationController::ArrowUp},
        {QRectF(150, 600, 60, 30), PopoverPresentationController::ArrowAny,
         PopoverPresentationController::ArrowDown},
        {QRectF(150, 600, 60, 30),
         PopoverPresentationController::ArrowUp | PopoverPresentationController::ArrowDown,
         PopoverPresentationController::ArrowDown},
        {QRectF(20, 300, 40, 40), PopoverPresentationController::ArrowLeft,
         PopoverPresentationController::ArrowLeft},
        {QRectF(300, 300, 40, 40), PopoverPresentationController::ArrowRight,
         PopoverPresentationController::ArrowRight},
    };
    for (const Case& c : cases) {
        // A new stage for each case, so no popover or anchor position carries over from the one
        // before.
        Stage s;
        s.show(c.anchor, c.directions);
        ASSERT_TRUE(s.popover->isPopoverVisible());
        EXPECT_EQ(s.popover->arrowDirection(), c.expected);
        const QRectF panel = s.popover->panelFrameInWindow();
        const QRectF content = s.popover->contentFrameInWindow();
        EXPECT_EQ(content.size(), QSizeF(200, 100));
        EXPECT_TRUE(panel.contains(content));
        const QPointF tip = s.popover->arrowTipInWindow();
        switch (c.expected) {
        case PopoverPresentationController::ArrowUp:
            // For the first case the tip is at (180, 70): the middle of an anchor from x 150 to
            // 210, at its lower edge of 40 + 30. The panel begins at that same height because its
            // frame includes the arrow.
            EXPECT_EQ(tip, QPointF(c.anchor.center().x(), c.anchor.bottom()));
            EXPECT_DOUBLE_EQ(panel.top(), c.anchor.bottom());
            break;
        case PopoverPresentationController::ArrowDown:
            EXPECT_DOUBLE_EQ(panel.bottom(), c.anchor.top());
            break;
        case PopoverPresentationController::ArrowLeft:
            EXPECT_DOUBLE_EQ(panel.left(), c.anchor.right());
            break;
        // ArrowRight is the only expected value left in the table.
        default:
            EXPECT_DOUBLE_EQ(panel.right(), c.anchor.left());
            break;
        }
    }
}

TEST(PopoverPresenterTest, StaysInsideTheWindowMarginsNearAnEdge) {
    // Centred on its anchor, the 200-point panel would span -85 to 115 in the first case and 255
    // to 455 in the second. It has to be moved inward to stay between 10 and 365 in a window 375
    // wide.
    for (const qreal x : {0.0, 340.0}) {
        Stage s;
        s.show(QRectF(x, 40, 30, 30), PopoverPresentationController::ArrowUp);
        const QRectF panel = s.popover->panelFrameInWindow();
        EXPECT_GE(panel.left(), 10 - 1e-9);
        EXPECT_LE(panel.right(), 365 + 1e-9);
        // The tip keeps a corner radius plus half the arrow's base away from the panel's sides, so
        // that the base does not run into a rounded corner. Near an edge this may pull the tip
        // away from the anchor's middle.
        const qreal inset =
            s.popover->appearance().outerCornerRadius + s.popover->appearance().arrowBase / 2;
        EXPECT_GE(s.popover->arrowTipInWindow().x(), panel.left() + inset - 1e-9);
        EXPECT_LE(s.popover->arrowTipInWindow().x(), panel.right() - inset + 1e-9);
    }
}

TEST(PopoverPresenterTest, ANewContentSizeWhileShownPlacesThePanelAgain) {
    Stage s;
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowUp);
    const QPointF tip = s.popover->arrowTipInWindow();
    // Kept from before the change, to show that this same view is resized and stays in the window.
    View* contentView = s.popover->contentViewController()->view();
    s.popover->setPopoverContentSize(QSizeF(260, 60));
    EXPECT_TRUE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.popover->contentFrameInWindow().size(), QSizeF(260, 60));
    EXPECT_EQ(contentView->bounds().size(), QSizeF(260, 60));
    EXPECT_TRUE(contentView->window() != nullptr) << "the content stays shown";
    EXPECT_EQ(s.popover->arrowDirection(), unsigned(PopoverPresentationController::ArrowUp));
    EXPECT_EQ(s.popover->arrowTipInWindow(), tip) << "it points at the same anchor";
    // Without animation the popover is hidden at once, so the next size change meets a hidden one
    // and must not bring it back.
    s.popover->dismissPopoverAnimated(false);
    s.popover->setPopoverContentSize(QSizeF(100, 40));
    EXPECT_FALSE(s.popover->isPopoverVisible()) << "a hidden popover only keeps the size";
}

TEST(PopoverPresenterTest, AppearanceSetsTheArrowAndInsets) {
    Stage s;
    platform::PopoverAppearance look = s.popover->appearance();
    look.arrowBase = 12;
    look.arrowHeight = 6;
    look.outerCornerRadius = 2;
    look.contentInsets = platform::EdgeInsets(3, 0, 3, 0);
    // Set before presenting, so the first placement already uses these measures.
    s.popover->setAppearance(look);
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowUp);
    // The height is 100 of content, 3 + 3 of insets and 6 of arrow, 112 in all. The width stays at
    // 200 because the side insets are 0.
    EXPECT_EQ(s.popover->panelFrameInWindow().size(), QSizeF(200, 100 + 6 + 6));
    // The anchor ends at 70, then come the arrow's 6 and the top inset of 3, so the content starts
    // at 79.
    EXPECT_DOUBLE_EQ(s.popover->contentFrameInWindow().top(), 70 + 6 + 3);
    PopoverPresenter::defaultAppearance().arrowHeight = 20;
    PopoverPresenter later(new platform::ViewController());
    EXPECT_DOUBLE_EQ(later.appearance().arrowHeight, 20) << "new popovers take the default";
    // The default is shared by the whole process. Left at 20, the arrow height would reach the
    // popovers of later tests.
    PopoverPresenter::defaultAppearance() = platform::PopoverAppearance();
}

TEST(PopoverPresenterTest, ATouchOutsideAsksTheDelegateThenFadesOut) {
    Stage s;
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny);
    EventInjector touch(s.window.get());
    s.recorder.allow = false;
    // This point is far below the panel, which hangs under the anchor near the top of the window.
    touch.tap(QPointF(30, 600));
    EXPECT_EQ(s.recorder.asked, 1);
    EXPECT_TRUE(s.popover->isPopoverVisible());
    touch.tap(s.popover->panelFrameInWindow().topLeft() + QPointF(4, 20));
    EXPECT_EQ(s.recorder.asked, 1) << "a touch on the panel is the panel's";
    s.recorder.allow = true;
    touch.tap(QPointF(30, 600));
    // The popover stops counting as visible when the fade begins, although its overlay is removed
    // only when the fade ends.
    EXPECT_FALSE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.recorder.dismissed, 0) << "told once the fade ended";
    advance(300);
    EXPECT_EQ(s.recorder.dismissed, 1);
    EXPECT_EQ(s.popover->overlayView(), nullptr);
    // The presenter still holds the content controller, but its view has been taken out of the
    // removed overlay.
    EXPECT_EQ(s.popover->contentViewController()->view()->superview(), nullptr);
}

TEST(PopoverPresenterTest, PassThroughViewsGetTheirTouches) {
    Stage s;
    struct Counter : View {
        using View::View;
        // Counts the touches that reach the view itself, which shows that the overlay let them
        // through.
        int touches = 0;
        void touchesEnded(const platform::TouchSet&, platform::Event*) override { ++touches; }
    };
    auto* button = new Counter(QRectF(10, 600, 80, 40));
    s.window->addSubview(button);
    s.popover->setPassthroughViews({button});
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny);
    EventInjector touch(s.window.get());
    // Lies within the button, which covers x 10 to 90 and y 600 to 640. Without the pass-through
    // entry a tap beside the panel would put the question to the delegate.
    touch.tap(QPointF(50, 620));
    EXPECT_EQ(button->touches, 1);
    EXPECT_TRUE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.recorder.asked, 0);
}

TEST(PopoverPresenterTest, DismissingFromCodeSkipsTheDelegateAndHonoursTheFadeTime) {
    Stage s;
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny);
    EXPECT_EQ(s.popover->contentViewController()->appearanceState(),
              platform::ViewController::AppearanceState::Appeared);
    // The duration is in seconds: after 500 ms the fade is still running with the overlay in
    // place, and after 1100 ms it is over.
    s.popover->setFadeOutDuration(1);
    bool done = false;
    s.popover->dismissPopoverAnimated(true, [&] { done = true; });
    advance(500);
    EXPECT_FALSE(done);
    EXPECT_NE(s.popover->overlayView(), nullptr);
    advance(600);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.popover->overlayView(), nullptr);
    // The caller learns of the end through its completion, so the delegate is not told of a
    // dismissal that code asked for.
    EXPECT_EQ(s.recorder.dismissed, 0);
    EXPECT_EQ(s.popover->contentViewController()->appearanceState(),
              platform::ViewController::AppearanceState::Disappeared);
    bool again = false;
    s.popover->dismissPopoverAnimated(false, [&] { again = true; });
    EXPECT_TRUE(again) << "nothing shown: the completion runs at once";
}

TEST(PopoverPresenterTest, NothingIsShownWithoutAWindowOrTwice) {
    Stage s;
    // This view was never added to a window, so the popover has nowhere to appear and the call
    // changes nothing.
    View loose(QRectF(0, 0, 10, 10));
    s.popover->presentPopoverFromRect(loose.bounds(), &loose,
                                      PopoverPresentationController::ArrowAny, false);
    EXPECT_FALSE(s.popover->isPopoverVisible());
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny);
    View* overlay = s.popover->overlayView();
    s.popover->presentPopoverFromRect(s.anchor->bounds(), s.anchor,
                                      PopoverPresentationController::ArrowAny, false);
    // The same overlay pointer shows that the second call was ignored and did not build the
    // popover again.
    EXPECT_EQ(s.popover->overlayView(), overlay);
}

TEST(PopoverPresenterTest, TheOverlayHandlerReplacesTheDismissal) {
    Stage s;
    s.show(QRectF(150, 40, 60, 30), PopoverPresentationController::ArrowAny);
    int handled = 0;
    // Set while the popover is already shown, and it still applies to the next touch.
    s.popover->setOverlayTouchHandler([&] { ++handled; });
    EventInjector touch(s.window.get());
    touch.tap(QPointF(30, 600));
    EXPECT_EQ(handled, 1);
    // With a handler in place the popover neither asks nor closes on its own, so closing it is up
    // to the handler.
    EXPECT_TRUE(s.popover->isPopoverVisible());
    EXPECT_EQ(s.recorder.asked, 0);
}

} // namespace

} // namespace popoverpresentertest
