/*
 * Drives a sheet that slides over a host controller's screen, from presentation to dismissal. Each
 * test builds a Stage, presents on its host and moves a test clock with advance() to look at the
 * animation half way and at rest. Stage also listens for the shown and hidden notifications, whose
 * object is compared with the host. The presenter's functions are static and find a presentation
 * by its host, or by a controller inside the sheet.
 */
#include "platform/components/SemiModalPresenter.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Geometry.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace semimodalpresentertest {

namespace {

using platform::NotificationCenter;
using platform::SemiModalPresenter;
using platform::View;
using platform::ViewController;

// Moves the test clock without waiting, then lets the events that have come due run. Without the
// second step animations and their completions would not be seen.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// A host screen in a window, a sheet controller with a child inside it, and the events heard.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    std::unique_ptr<ViewController> host = std::make_unique<ViewController>();
    // QPointer turns null when the controller is deleted. Nothing in Stage deletes these two.
    QPointer<ViewController> sheet = new ViewController();
    QPointer<ViewController> inner = new ViewController();
    std::vector<const void*> shown;
    std::vector<const void*> hidden;
    std::shared_ptr<NotificationCenter::ObserverToken> showToken;
    std::shared_ptr<NotificationCenter::ObserverToken> hideToken;

    Stage() {
        window->makeKeyAndVisible();
        window->addSubview(host->view());
        sheet->setPreferredContentSize(QSizeF(375, 300));
        // The usual containment order: add the child, add its view, then tell it that the move is
        // done. The parent link made here is what lets a dismissal from `inner` find the sheet.
        sheet->addChildViewController(inner);
        sheet->view()->addSubview(inner->view());
        inner->didMoveToParentViewController(sheet);
        // The callbacks capture `this`, so a Stage must stay where it was built. The tokens are
        // declared after the lists and therefore go before them.
        showToken = NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(SemiModalPresenter::kSemiModalDidShowNotification), nullptr,
            [this](const platform::Notification& n) { shown.push_back(n.object.identity()); });
        hideToken = NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(SemiModalPresenter::kSemiModalDidHideNotification), nullptr,
            [this](const platform::Notification& n) { hidden.push_back(n.object.identity()); });
    }
};

TEST(SemiModalPresenterTest, TheSheetRisesFromTheBottomAndTellsWhenItRests) {
    Stage s;
    bool done = false;
    ASSERT_TRUE(SemiModalPresenter::presentSemiViewController(s.host.get(), s.sheet, {},
                                                              [&] { done = true; }));
    EXPECT_EQ(SemiModalPresenter::semiModalViewController(s.host.get()), s.sheet.data());
    EXPECT_EQ(s.sheet->parentViewController(), s.host.get());
    advance(100);
    EXPECT_TRUE(s.shown.empty()) << "not before it rests";
    advance(500);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.shown, (std::vector<const void*>{s.host.get()}));
    const QRectF frame = s.sheet->view()->convertRectToView(s.sheet->view()->bounds(), nullptr);
    // The window is 667 high, so a sheet of 300 rests with its top at 367.
    EXPECT_EQ(frame, QRectF(0, 667 - 300, 375, 300));
    EXPECT_EQ(s.sheet->appearanceState(), ViewController::AppearanceState::Appeared);
    const QMatrix4x4 pushed = SemiModalPresenter::parentPicture(s.host.get())->transform3D();
    EXPECT_NEAR(pushed(0, 0), 0.8, 1e-6) << "the screen behind is pushed back";
}

TEST(SemiModalPresenterTest, AControllerInsideTheSheetDismissesIt) {
    Stage s;
    int dismissBlock = 0;
    SemiModalPresenter::presentSemiViewController(s.host.get(), s.sheet, {}, {},
                                                  [&] { ++dismissBlock; });
    advance(600);
    EXPECT_EQ(SemiModalPresenter::semiModalHost(s.inner), s.host.get());
    bool done = false;
    SemiModalPresenter::dismissSemiModalView(s.inner, [&] { done = true; });
    // A second request while the sheet is leaving must not run the dismiss block again, which is
    // why the count below is exactly 1.
    SemiModalPresenter::dismissSemiModalView(s.inner); // already going: ignored
    advance(100);
    EXPECT_FALSE(done);
    advance(500);
    EXPECT_TRUE(done);
    EXPECT_EQ(dismissBlock, 1);
    EXPECT_EQ(s.hidden, (std::vector<const void*>{s.host.get()}));
    EXPECT_FALSE(SemiModalPresenter::isPresentingSemiModal(s.host.get()));
    EXPECT_EQ(s.window->subviews().size(), 1u) << "only the host's view is left";
    bool atOnce = false;
    // With nothing presented the completion runs inside the call, so a caller waiting for it is
    // not left hanging.
    SemiModalPresenter::dismissSemiModalView(s.host.get(), [&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

TEST(SemiModalPresenterTest, ATapAboveTheSheetDismissesUnlessTurnedOff) {
    for (const bool dismissOnTap : {true, false}) {
        Stage s;
        platform::SemiModalOptions options;
        options.dismissOnTap = dismissOnTap;
        SemiModalPresenter::presentSemiViewController(s.host.get(), s.sheet, options);
        advance(600);
        platform::EventInjector touch(s.window.get());
        // The sheet starts at 367, so y = 100 is above it and y = 600 on it. The second tap shows
        // that touching the sheet itself does not dismiss it.
        touch.tap(QPointF(180, 100));
        advance(600);
        EXPECT_EQ(SemiModalPresenter::isPresentingSemiModal(s.host.get()), !dismissOnTap);
        touch.tap(QPointF(180, 600)); // on the sheet
        advance(600);
        EXPECT_EQ(SemiModalPresenter::isPresentingSemiModal(s.host.get()), !dismissOnTap);
    }
}

TEST(SemiModalPresenterTest, RefusesASecondSheetAHostWithoutWindowAndNothing) {
    Stage s;
    ASSERT_TRUE(SemiModalPresenter::presentSemiViewController(s.host.get(), s.sheet));
    // Stays owned by its unique_ptr, as each attempt to present it is refused.
    auto other = std::make_unique<ViewController>();
    EXPECT_FALSE(SemiModalPresenter::presentSemiViewController(s.host.get(), other.get()));
    ViewController loose;
    // Loads the view, so that the window is the one thing this host lacks.
    loose.view();
    EXPECT_FALSE(SemiModalPresenter::presentSemiViewController(&loose, other.get()));
    EXPECT_FALSE(SemiModalPresenter::presentSemiViewController(s.host.get(), nullptr));
    EXPECT_FALSE(SemiModalPresenter::presentSemiView(&loose, nullptr));
}

TEST(SemiModalPresenterTest, TheFlipStyleTiltsTheScreenOnTheWay) {
    Stage s;
    ASSERT_TRUE(SemiModalPresenter::presentModalControllerInFlipStyle(s.host.get(), s.sheet));
    // Stops in mid-animation. The presentation transform is the value on its way, and a tilt in
    // depth makes it non-affine; at rest it is affine again.
    advance(125);
    View* picture = SemiModalPresenter::parentPicture(s.host.get());
    EXPECT_FALSE(platform::geometry::isAffine(picture->presentationTransform3D()))
        << "tilted in depth half way";
    advance(500);
    EXPECT_TRUE(platform::geometry::isAffine(picture->presentationTransform3D()));
    EXPECT_EQ(s.shown.size(), 1u);
}

TEST(SemiModalPresenterTest, ABareViewSheetGoesWithItsHost) {
    Stage s;
    QPointer<View> bare = new View(QRectF(0, 0, 375, 200));
    ASSERT_TRUE(SemiModalPresenter::presentSemiView(s.host.get(), bare));
    advance(600);
    EXPECT_EQ(SemiModalPresenter::sheetView(s.host.get()), bare.data());
    EXPECT_EQ(bare->frame(), QRectF(0, 467, 375, 200));
    // Destroying the host while the sheet is up must also delete the bare view and clear the
    // window. Running the events lets any deferred deletion finish before the checks.
    s.host.reset();
    testsupport::processEvents();
    EXPECT_TRUE(bare.isNull());
    EXPECT_TRUE(s.window->subviews().empty());
}

} // namespace

} // namespace semimodalpresentertest
