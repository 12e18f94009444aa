/*
 * Tests the action sheet in its two forms, a panel shown in a view and a popover anchored at a
 * point, from showing and layout to presses, button styles and theme colours. Most tests build a
 * Stage, which holds a window, a sheet and a recording delegate, then drive it by direct calls or
 * injected touches. Animations run on the test clock, so a test advances time by hand and then
 * reads frames or the recorded log. The application's interaction pause, the screen orientation
 * and the reader theme are shared by the whole process, so tests must leave them as they found
 * them.
 */
#include "ui/ZMActionSheet.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ScrollView.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ZMActionSheetDelegate.h"
#include "ui/ZMActionSheetLayer.h"
#include "ui/ZMActionSheetSection.h"
#include "ui/ZMActionSheetTriangle.h"
#include "ui/ZMButton.h"

#include <gtest/gtest.h>

namespace zmactionsheettest {

namespace {

using platform::IndexPath;
using Section = ZMActionSheetSection;

// The sheet's tests put the reader theme back when they end.
class ZMActionSheetTest : public readertheme::ReaderThemeTest {};

// Writes each delegate call into one list, so that a single string comparison checks which calls
// came, how often and in what order.
class Recorder : public ZMActionSheetDelegate {
public:
    void actionSheetWillPresent(ZMActionSheet*) override { log << QStringLiteral("willPresent"); }
    void actionSheetDidPresent(ZMActionSheet*) override { log << QStringLiteral("didPresent"); }
    void actionSheetWillDismiss(ZMActionSheet*) override { log << QStringLiteral("willDismiss"); }
    void actionSheetDidDismiss(ZMActionSheet*) override { log << QStringLiteral("didDismiss"); }
    void actionSheetPressedButtonAtIndexPath(ZMActionSheet*, const IndexPath& path) override {
        log << QStringLiteral("delegate(%1,%2)").arg(path.section()).arg(path.row());
    }
    QStringList log;
};

// A window, and a sheet of `sections` sections of two themed buttons each, kept by the test so
// that it can be shown again after a dismissal.
struct Stage {
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    QObject keeper;
    Recorder recorder;
    ZMActionSheet* sheet;

    // The sections carry no title or message, so their height comes from the buttons alone: on the
    // phone two of 44 points make the 88 that the layout tests count on.
    explicit Stage(int sections, int buttons = 2) {
        std::vector<Section*> list;
        for (int i = 0; i < sections; ++i) {
            QStringList titles;
            for (int b = 0; b < buttons; ++b) {
                titles << QStringLiteral("按钮%1").arg(b);
            }
            list.push_back(Section::sectionWithTitle(QString(), QString(), titles));
        }
        sheet = ZMActionSheet::actionSheetWithSections(list);
        sheet->setParent(&keeper);
        sheet->setDelegate(&recorder);
    }
    // A destructor's body runs before the members are destroyed, so the sheet goes while its
    // window, keeper and delegate still exist. Having left its parent by then, it is not deleted a
    // second time by the keeper.
    ~Stage() { delete sheet; }
    QRectF host() const { return sheet->scrollViewHost()->frame(); }
    QString log() const { return recorder.log.join(QLatin1Char(' ')); }
};

// Converting to no view gives window coordinates, which is what the injected touches take.
QPointF centreInWindow(const platform::View* view) {
    return view->convertPointToView(view->bounds().center(), nullptr);
}

// ---- Showing and dismissing ----

TEST_F(ZMActionSheetTest, ShowAndDismissTakeTheirDurations) {
    struct Case {
        int sections;
        bool tablet;
        qint64 ms;
    };
    // The phone figures fit 120 ms a section held between 220 and 450: one section is raised from
    // 120 to 220, three take 360, and four are cut from 480 to 450. The tablet takes 300 where the
    // phone takes 240 for the same two sections.
    const Case cases[] = {{1, false, 220}, {2, false, 240}, {3, false, 360},
                          {4, false, 450}, {6, false, 450}, {2, true, 300}};
    for (const Case& c : cases) {
        // Declared before the stage, so the window and sheet are built under the tablet profile
        // and are gone before it ends. Leaving it empty keeps the phone profile.
        std::optional<platform::DeviceProfile::Override> tablet;
        if (c.tablet) {
            tablet.emplace(QStringLiteral("tablet"));
        }
        Stage stage(c.sections);
        EXPECT_NEAR(stage.sheet->animationDuration(), c.ms / 1000.0, 1e-6) << c.sections;
        stage.sheet->showInView(stage.window.get(), true);
        // Stops 5 ms short of the end, where the second callback must not have come yet; the next
        // step of 10 ms lands 5 ms past it.
        uitest::advance(c.ms - 5);
        EXPECT_EQ(stage.log(), "willPresent") << c.sections << " sections";
        uitest::advance(10);
        EXPECT_EQ(stage.log(), "willPresent didPresent");
        stage.sheet->dismissAnimated(true);
        uitest::advance(c.ms - 5);
        // The sheet stays visible until the dismissal has finished, not just until it has begun.
        EXPECT_TRUE(stage.sheet->isVisible());
        uitest::advance(10);
        EXPECT_EQ(stage.log(), "willPresent didPresent willDismiss didDismiss");
        EXPECT_FALSE(stage.sheet->isVisible());
        EXPECT_EQ(stage.sheet->superview(), nullptr);
    }
}

TEST_F(ZMActionSheetTest, APopoverFadesInOverItsOwnDuration) {
    // Four sections would take 450 ms as a sheet. The checks at 295 and 305 ms show that a popover
    // takes 300 whatever that figure is.
    Stage stage(4);
    stage.sheet->showFromPoint(QPointF(100, 100), stage.window.get(), 2, true);
    uitest::advance(295);
    EXPECT_EQ(stage.log(), "willPresent");
    uitest::advance(10);
    EXPECT_EQ(stage.log(), "willPresent didPresent");
}

TEST_F(ZMActionSheetTest, RepeatedOrMisplacedCallsDoNothing) {
    Stage stage(1);
    // Neither call has a shown sheet to work on, so no callback may come and no anchor may be
    // stored.
    stage.sheet->dismissAnimated(false);
    stage.sheet->moveToPoint(QPointF(50, 50), 2, false);
    EXPECT_EQ(stage.log(), "");
    EXPECT_FALSE(stage.sheet->anchoredAtPoint());
    stage.sheet->showInView(stage.window.get(), false);
    stage.sheet->showInView(stage.window.get(), false);
    // The sheet is already up, so a call for the other form is ignored too: one pair of callbacks,
    // and it does not turn into a popover.
    stage.sheet->showFromPoint(QPointF(50, 50), stage.window.get(), 2, false);
    EXPECT_EQ(stage.log(), "willPresent didPresent");
    EXPECT_FALSE(stage.sheet->popoverStyle());
}

TEST_F(ZMActionSheetTest, EveryPathEndsTheInteractionPauseExactlyOnce) {
    auto& app = platform::Application::shared();
    using Step = std::function<void(ZMActionSheet*, platform::View*)>;
    // One way of starting an animation or an immediate change. The optional preparation brings the
    // sheet into the state the path needs and is not part of what is measured; ms is how long the
    // path should take.
    struct Case {
        const char* name;
        Step prepare;
        Step run;
        qint64 ms;
    };
    const Case cases[] = {
        {"sheet shown",
         {},
         [](ZMActionSheet* s, platform::View* v) { s->showInView(v, true); },
         240},
        {"sheet shown at once",
         {},
         [](ZMActionSheet* s, platform::View* v) { s->showInView(v, false); },
         0},
        {"popover shown",
         {},
         [](ZMActionSheet* s, platform::View* v) {
             s->showFromPoint({80, 80}, v, 2, true);
         },
         300},
        {"popover shown at once",
         {},
         [](ZMActionSheet* s, platform::View* v) {
             s->showFromPoint({80, 80}, v, 2, false);
         },
         0},
        {"popover moved",
         [](ZMActionSheet* s, platform::View* v) {
             s->showFromPoint({80, 80}, v, 2, false);
         },
         [](ZMActionSheet* s, platform::View*) {
             s->moveToPoint({200, 300}, 3, true);
         },
         300},
        {"dismissed", [](ZMActionSheet* s, platform::View* v) { s->showInView(v, false); },
         [](ZMActionSheet* s, platform::View*) { s->dismissAnimated(true); }, 240},
        {"dismissed at once", [](ZMActionSheet* s, platform::View* v) { s->showInView(v, false); },
         [](ZMActionSheet* s, platform::View*) { s->dismissAnimated(false); }, 0},
    };
    for (const Case& c : cases) {
        Stage stage(2);
        // An empty std::function converts to false; calling it would throw.
        if (c.prepare) {
            c.prepare(stage.sheet, stage.window.get());
        }
        // Checks that neither the preparation nor an earlier case has left a pause behind, as that
        // would spoil the counting below.
        ASSERT_FALSE(app.isIgnoringInteractionEvents()) << c.name;
        // A pause of someone else's, which the sheet must leave in place.
        app.beginIgnoringInteractionEvents();
        // Pauses are counted, and the test holds one of its own. If the path ended its pause
        // twice, it would use up the test's and the check after the wait would fail. If it never
        // ended it, one would remain after the test gives up its own.
        c.run(stage.sheet, stage.window.get());
        EXPECT_TRUE(app.isIgnoringInteractionEvents()) << c.name;
        // The extra 20 ms carries the clock safely past the end of the animation, and also lets
        // the immediate paths handle their events.
        uitest::advance(c.ms + 20);
        EXPECT_TRUE(app.isIgnoringInteractionEvents()) << c.name << ": ended twice";
        app.endIgnoringInteractionEvents();
        EXPECT_FALSE(app.isIgnoringInteractionEvents()) << c.name << ": never ended";
    }
}

TEST_F(ZMActionSheetTest, TheSameSheetShowsAgainWithANewArrow) {
    Stage stage(1);
    stage.sheet->showFromPoint(QPointF(100, 100), stage.window.get(), 2, false);
    // A guarded pointer, so the test can see the first arrow being destroyed without keeping it
    // alive.
    QPointer<ZMActionSheetTriangle> first = stage.sheet->arrowView();
    ASSERT_TRUE(first);
    stage.sheet->dismissAnimated(false);
    EXPECT_EQ(stage.sheet->arrowView(), nullptr);
    EXPECT_FALSE(stage.sheet->anchoredAtPoint());
    EXPECT_EQ(stage.sheet->anchorPoint(), QPointF());
    // The sheet has let go of the arrow already; handling events lets a deferred deletion take
    // place before the check.
    testsupport::processEvents();
    EXPECT_TRUE(first.isNull());
    stage.sheet->showFromPoint(QPointF(120, 100), stage.window.get(), 2, false);
    ASSERT_NE(stage.sheet->arrowView(), nullptr);
    // The arrow is 20 wide with its tip at x 120, so it starts at 110. A leftover from the first
    // showing would be at 90.
    EXPECT_EQ(stage.sheet->arrowView()->frame(), QRectF(110, 100, 20, 10));
    EXPECT_EQ(stage.log(), "willPresent didPresent willDismiss didDismiss willPresent didPresent");
}

// ---- Layout ----

TEST_F(ZMActionSheetTest, APhoneSheetSitsAtTheBottomUndimmed) {
    Stage stage(2);
    stage.sheet->showInView(stage.window.get(), false);
    // Two sections of two 44-point buttons with a gap of 8 between them: 184 in all, so the panel
    // starts at 667 - 184 = 483.
    const qreal h = 88 + 8 + 88;
    EXPECT_EQ(stage.host(), QRectF(0, 667 - h, 375, h));
    EXPECT_EQ(stage.sheet->backgroundColor().alpha(), 0);
    // Section frames are relative to the scrolled content, hence 88 + 8 = 96; button frames are
    // relative to their section.
    EXPECT_EQ(stage.sheet->sections()[1]->frame(), QRectF(0, 96, 375, 88));
    EXPECT_EQ(stage.sheet->sections()[0]->buttons()[1]->frame(), QRectF(0, 44, 375, 44));
}

TEST_F(ZMActionSheetTest, ATabletPanelIsCentredAndDimmed) {
    // Must come before the stage, whose window takes its size from the profile.
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    Stage stage(2);
    stage.sheet->showInView(stage.window.get(), false);
    // On the tablet the sections are 96 high and the gap is 16, giving 208. The 320-point panel
    // leaves 224 on either side, and its top is at (1024 - 208) / 2 = 408.
    const qreal h = 96 + 16 + 96;
    EXPECT_EQ(stage.host(), QRectF(224, (1024 - h) / 2, 320, h));
    EXPECT_EQ(stage.sheet->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.3));
}

TEST_F(ZMActionSheetTest, SectionsTallerThanTheAreaScrollFromTheTop) {
    // Twelve sections need 12 * 88 + 11 * 8 = 1144 points, more than the screen's 667. The panel
    // stops at the window's size and the scroll view's content keeps the full height.
    Stage stage(12);
    stage.sheet->showInView(stage.window.get(), false);
    EXPECT_EQ(stage.host(), QRectF(0, 0, 375, 667));
    EXPECT_EQ(stage.sheet->scrollView()->contentSize(), QSizeF(375, 12 * 88 + 11 * 8));
    EXPECT_EQ(stage.sheet->scrollView()->contentOffset(), QPointF(0, 0));
}

TEST_F(ZMActionSheetTest, TheSheetSlidesUpFromBelowOnAPhone) {
    Stage stage(1);
    stage.sheet->showInView(stage.window.get(), true);
    EXPECT_EQ(stage.host(), QRectF(0, 667 - 88, 375, 88)) << "the model value is the end";
    // The presentation frame is what is on screen during the animation. It begins at 667, just
    // below the bottom edge, although the frame already holds the final place.
    EXPECT_DOUBLE_EQ(stage.sheet->scrollViewHost()->presentationFrame().y(), 667);
    // One section takes 220 ms, so the slide is over by now.
    uitest::advance(300);
    EXPECT_DOUBLE_EQ(stage.sheet->scrollViewHost()->presentationFrame().y(), 667 - 88);
}

TEST_F(ZMActionSheetTest, SectionsStackTitleMessageButtonsAndContent) {
    // The width of 10 is there to be overridden: layout stretches the content to the section's
    // width and keeps its height of 30.
    auto* content = new platform::View(QRectF(0, 0, 10, 30));
    Section* section =
        Section::sectionWithTitle(QStringLiteral("标题"), QStringLiteral("说明文字"), content);
    // This section is given to no sheet, so the test has to delete it.
    std::unique_ptr<Section> owned(section);
    const QRectF frame = section->layoutForWidth(300);
    // Label heights depend on the font, so they are read back, and the frames below are expressed
    // in them instead of in fixed numbers.
    const qreal title = section->titleLabel()->frame().height();
    const qreal message = section->messageLabel()->frame().height();
    EXPECT_GT(title, 0);
    EXPECT_GT(message, 0);
    EXPECT_EQ(section->messageLabel()->frame(), QRectF(0, title, 300, message));
    EXPECT_EQ(content->frame(), QRectF(0, title + message, 300, 30));
    EXPECT_EQ(frame, QRectF(0, 0, 300, title + message + 30));

    // Without a title or message no labels are made, and the content's height of 12 is the whole
    // section.
    std::unique_ptr<Section> bare(Section::withView(new platform::View(QRectF(0, 0, 5, 12))));
    EXPECT_EQ(bare->titleLabel(), nullptr);
    EXPECT_EQ(bare->messageLabel(), nullptr);
    EXPECT_EQ(bare->layoutForWidth(200), QRectF(0, 0, 200, 12));
}

// Turns the interface to landscape; back to portrait when it ends.
class Landscape {
public:
    Landscape() {
        platform::Application::shared().setStatusBarOrientation(
            platform::Application::Orientation::LandscapeRight);
    }
    // Orientation belongs to the whole application. Time runs on after turning back, so that code
    // after the guard's scope, and the next test, sees the finished portrait layout.
    ~Landscape() {
        platform::Application::shared().setStatusBarOrientation(
            platform::Application::Orientation::Portrait);
        uitest::advance(500);
    }
    Landscape(const Landscape&) = delete;
    Landscape& operator=(const Landscape&) = delete;
};

TEST_F(ZMActionSheetTest, ATurnOfTheScreenLaysTheSheetOutAgain) {
    Stage stage(1);
    stage.sheet->showInView(stage.window.get(), false);
    {
        // The guard has a scope of its own so that the sheet can be checked once more after the
        // turn back to portrait.
        Landscape landscape;
        uitest::advance(400);
        const QRectF b = stage.window->bounds();
        ASSERT_EQ(b.size(), QSizeF(667, 375));
        EXPECT_EQ(stage.sheet->frame(), b);
        // The panel takes the new width and stays at the bottom: its top is at 375 - 88 = 287.
        EXPECT_EQ(stage.host(), QRectF(0, 375 - 88, 667, 88));
        // The flag is static, shared by the layers of that type, so it must be off again once the
        // layout is done.
        EXPECT_FALSE(ZMActionSheetLayer::relayoutFlag());
    }
    // The sheet was not shown again; turning back alone must restore the portrait layout.
    EXPECT_EQ(stage.host(), QRectF(0, 667 - 88, 375, 88));
}

TEST_F(ZMActionSheetTest, ATurnOfTheScreenKeepsAPopoverAtItsAnchor) {
    Stage stage(1);
    stage.sheet->showFromPoint(QPointF(200, 100), stage.window.get(), 2, false);
    // Declared after the stage, so the screen turns back while the sheet still exists.
    Landscape landscape;
    uitest::advance(400);
    EXPECT_EQ(stage.sheet->frame(), stage.window->bounds());
    EXPECT_EQ(stage.sheet->anchorPoint(), QPointF(200, 100));
    // The same place as in portrait: x is 200 - 320 / 2 = 40, and y is the anchor's 100 plus the
    // arrow's 10.
    EXPECT_EQ(stage.host(), QRectF(40, 110, 320, 88));
    EXPECT_EQ(stage.sheet->arrowView()->frame(), QRectF(190, 100, 20, 10));
}

// ---- Popovers ----

TEST_F(ZMActionSheetTest, PopoversArePulledInsideNearBothEdges) {
    struct Case {
        const char* name;
        QPointF point;
        // Where the arrow points: 0 left, 1 right, 2 up, 3 down. The panel lies on the opposite
        // side of the anchor.
        unsigned direction;
        QRectF host;
        QRectF arrow;
    };
    // One section of two buttons: 320 x 88. The host keeps 5 points of its edge beside the
    // arrow, so an arrow at the very edge lets it reach past the available frame.
    const Case cases[] = {
        {"up, left edge", {20, 100}, 2, {0, 110, 320, 88}, {10, 100, 20, 10}},
        {"up, right edge", {360, 100}, 2, {55, 110, 320, 88}, {350, 100, 20, 10}},
        {"up, middle", {200, 100}, 2, {40, 110, 320, 88}, {190, 100, 20, 10}},
        {"down, left edge", {20, 600}, 3, {0, 502, 320, 88}, {10, 590, 20, 10}},
        {"down, right edge", {370, 600}, 3, {65, 502, 320, 88}, {360, 590, 20, 10}},
        {"left, bottom edge", {30, 650}, 0, {40, 577, 320, 88}, {30, 640, 10, 20}},
        {"right, top edge", {345, 30}, 1, {15, 8, 320, 88}, {335, 20, 10, 20}},
    };
    for (const Case& c : cases) {
        Stage stage(1);
        stage.sheet->showFromPoint(c.point, stage.window.get(), c.direction, false);
        // An anchor at x 20 would centre the panel at -140, so it is held at 0. At x 370 the arrow
        // spans 360 to 380 and the panel must reach 385, so it starts at 65, beyond the usual
        // limit of 375 - 320 = 55.
        EXPECT_EQ(stage.host(), c.host) << c.name;
        EXPECT_EQ(stage.sheet->arrowView()->frame(), c.arrow) << c.name;
        EXPECT_TRUE(stage.sheet->popoverStyle());
        EXPECT_EQ(stage.sheet->scrollViewHost()->cornerRadius(), 5);
        EXPECT_EQ(stage.sheet->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.3));
    }
}

TEST_F(ZMActionSheetTest, AMovedPopoverFollowsItsNewAnchor) {
    Stage stage(1);
    stage.sheet->showFromPoint(QPointF(200, 100), stage.window.get(), 2, false);
    // Point and direction change together: with a downward arrow the panel goes above the anchor,
    // at 600 - 10 - 88 = 502.
    stage.sheet->moveToPoint(QPointF(200, 600), 3, false);
    EXPECT_EQ(stage.host(), QRectF(40, 502, 320, 88));
    EXPECT_EQ(stage.sheet->anchoredArrowDirection(), 3u);
    EXPECT_EQ(stage.sheet->anchorPoint(), QPointF(200, 600));
    EXPECT_FALSE(ZMActionSheetLayer::relayoutFlag());
}

TEST(ZMActionSheetTriangleTest, TheTrianglePointsItsWay) {
    struct Case {
        unsigned direction;
        QRectF frame;
        QPointF tip;
    };
    const Case cases[] = {{0, {0, 0, 10, 20}, {0, 10}},
                          {1, {0, 0, 10, 20}, {10, 10}},
                          {2, {0, 0, 20, 10}, {10, 0}},
                          {3, {0, 0, 20, 10}, {10, 10}}};
    for (const Case& c : cases) {
        ZMActionSheetTriangle arrow;
        arrow.setFrame(c.frame, c.direction);
        // On a polygon, contains() looks for the point among the corners, not inside the area, so
        // the tip has to be an actual corner of the triangle.
        const QPolygonF polygon = arrow.path().toFillPolygon();
        EXPECT_TRUE(polygon.contains(c.tip)) << c.direction;
        EXPECT_EQ(arrow.shadowPath(), arrow.path());
        EXPECT_EQ(arrow.fillColor(), QColor(252, 252, 252));
    }
}

// ---- Presses ----

TEST_F(ZMActionSheetTest, APressCallsTheClosureThenTheDelegateAndTheSheetStays) {
    Stage stage(2);
    // The closure writes into the delegate's log, which makes the order of the two visible.
    stage.sheet->setButtonPressedBlock([&stage](ZMActionSheet*, const IndexPath& path) {
        stage.recorder.log << QStringLiteral("block(%1,%2)").arg(path.section()).arg(path.row());
    });
    stage.sheet->showInView(stage.window.get(), false);
    // Drops the callbacks from showing the sheet, leaving only what the press causes.
    stage.recorder.log.clear();
    platform::EventInjector touches(stage.window.get());
    touches.tap(centreInWindow(stage.sheet->sections()[1]->buttons()[1]));
    uitest::advance(500);
    // Section and row both count from zero, so the second button of the second section is (1,1).
    EXPECT_EQ(stage.log(), "block(1,1) delegate(1,1)");
    // A press does not close the sheet; that is left to whoever handles it.
    EXPECT_TRUE(stage.sheet->isVisible());
}

TEST_F(ZMActionSheetTest, OnlyPressesOnTheSheetsOwnAreaCountAsOutside) {
    Stage stage(1);
    int outside = 0;
    stage.sheet->showFromPoint(QPointF(200, 100), stage.window.get(), 2, false);
    platform::EventInjector touches(stage.window.get());
    // The panel covers y 110 to 198, so this tap lands well below it, on the sheet's own area.
    touches.tap(QPointF(200, 400));
    uitest::advance(500);
    EXPECT_EQ(outside, 0) << "no closure, nothing to call";

    // The closure is set while the sheet is up and must work from the next touch on.
    stage.sheet->setOutsidePressBlock([&outside](ZMActionSheet*) { ++outside; });
    touches.tap(QPointF(200, 400));
    uitest::advance(500);
    EXPECT_EQ(outside, 1);
    touches.tap(centreInWindow(stage.sheet->arrowView()));
    touches.tap(centreInWindow(stage.sheet->sections()[0]->buttons()[0]));
    uitest::advance(500);
    EXPECT_EQ(outside, 1) << "the arrow and the sections are not outside";
    touches.drag(QPointF(200, 400), QPointF(200, 500), 200, 5);
    uitest::advance(500);
    // The count stood at 1, so more than 2 means at least two further calls from one drag. The
    // exact number is left open.
    EXPECT_GT(outside, 2) << "a drag outside calls at each of its steps";
}

// ---- Buttons ----

TEST_F(ZMActionSheetTest, ButtonStylesFollowTheTable) {
    struct Case {
        qint64 style;
        qreal fontSize;
        QColor title;
        QColor normal;
    };
    const Case cases[] = {
        {1, 15, Qt::black, QColor::fromRgbF(0.95, 0.95, 0.95)},
        {2, 15, Qt::white, QColor(231, 76, 60)},
        {3, 15, Qt::white, QColor(46, 204, 113)},
        {4, 15, Qt::white, QColor(52, 152, 219)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Section> section(
            Section::sectionWithTitle(QString(), QString(), {QStringLiteral("好")}, c.style));
        // The title's font and colour and the bitmap behind it are set per style, so all three are
        // read from the one button.
        ZMButton* button = section->buttons()[0];
        EXPECT_EQ(platform::fontSize(button->titleLabel()->font()), c.fontSize) << c.style;
        EXPECT_EQ(button->titleColorForState(platform::Control::StateNormal), c.title);
        const QImage normal =
            button->backgroundImageForState(platform::Control::StateNormal).qimage();
        // Compared as 8-bit values: QColor keeps 0.95 more finely than a bitmap's pixel can, so
        // comparing the colours directly would fail on rounding.
        EXPECT_EQ(normal.pixelColor(0, 0).rgb(), c.normal.rgb()) << c.style;
    }
    // A style number outside 1 to 4 leaves the button without a background image.
    std::unique_ptr<Section> other(
        Section::sectionWithTitle(QString(), QString(), {QStringLiteral("好")}, 9));
    EXPECT_TRUE(
        other->buttons()[0]->backgroundImageForState(platform::Control::StateNormal).isNull());
}

TEST_F(ZMActionSheetTest, RestylingPastTheLastButtonChangesNothing) {
    std::unique_ptr<Section> section(Section::sectionWithTitle(
        QString(), QString(), {QStringLiteral("甲"), QStringLiteral("乙")}, 2));
    // Two buttons have the indexes 0 and 1, so 2 is just past the end; the next call tries -1,
    // before the start. Both must be ignored.
    section->setButtonStyleForButtonAtIndex(4, 2);
    section->setButtonStyleForButtonAtIndex(4, -1);
    for (ZMButton* button : section->buttons()) {
        const QImage normal =
            button->backgroundImageForState(platform::Control::StateNormal).qimage();
        EXPECT_EQ(normal.pixelColor(0, 0), QColor(231, 76, 60));
    }
    // The same style at a valid index does take effect, which shows that the calls above were
    // ignored for their index and not for the style.
    section->setButtonStyleForButtonAtIndex(4, 1);
    const QImage blue =
        section->buttons()[1]->backgroundImageForState(platform::Control::StateNormal).qimage();
    EXPECT_EQ(blue.pixelColor(0, 0), QColor(52, 152, 219));
}

TEST_F(ZMActionSheetTest, TheCancelSectionSaysCancel) {
    std::unique_ptr<Section> section(Section::cancelSection());
    ASSERT_EQ(section->buttons().size(), 1u);
    EXPECT_EQ(section->buttons()[0]->titleForState(platform::Control::StateNormal),
              QStringLiteral("取消"));
    EXPECT_EQ(platform::fontSize(section->buttons()[0]->titleLabel()->font()), 15);
}

TEST_F(ZMActionSheetTest, OnlyTheFirstButtonOfASectionShowsTheHairline) {
    // Three buttons, so that both a middle and a last one are checked.
    Stage stage(1, 3);
    stage.sheet->showInView(stage.window.get(), false);
    const auto& buttons = stage.sheet->sections()[0]->buttons();
    ASSERT_NE(buttons[0]->topLine(), nullptr);
    EXPECT_FALSE(buttons[0]->topLine()->isHidden());
    EXPECT_EQ(buttons[0]->topLine()->frame(), QRectF(0, 0, 375, 0.5));
    // The later buttons have no line at all, not a hidden one, so code that uses the line must
    // allow for null.
    EXPECT_EQ(buttons[1]->topLine(), nullptr);
    EXPECT_EQ(buttons[2]->topLine(), nullptr);
    EXPECT_EQ(buttons[2]->row(), 2u);
}

// ---- Theme ----

TEST_F(ZMActionSheetTest, TheNightThemeRecoloursButtonsBackdropAndArrow) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Stage stage(2);
    stage.sheet->showFromPoint(QPointF(200, 100), stage.window.get(), 2, false);
    // The same button is kept throughout: a theme change has to recolour the existing views, not
    // rebuild them.
    ZMButton* button = stage.sheet->sections()[0]->buttons()[0];
    struct Look {
        QColor title;
        QColor background;
        QColor line;
        QColor backdrop;
        QColor arrow;
    };
    // Reads the colours afresh at each call, so the day and night readings come from the same
    // views.
    auto look = [&] {
        return Look{button->titleColorForState(platform::Control::StateNormal),
                    button->backgroundImageForState(platform::Control::StateNormal)
                        .qimage()
                        .pixelColor(0, 0),
                    button->topLine()->backgroundColor(),
                    stage.sheet->scrollView()->backgroundColor(),
                    stage.sheet->arrowView()->arrowColor()};
    };
    // No theme is set before this reading, so the test relies on starting out in the day theme.
    const Look day = look();
    EXPECT_EQ(day.title, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(day.background, QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(day.line, QColor(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(day.backdrop, QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(day.arrow, QColor(0xF2, 0xF2, 0xF2));

    reader.setReaderTheme(ReaderManager::kNightTheme);
    // Read straight after the change, with no new showing, layout or time in between, so the
    // recolouring must happen during setReaderTheme().
    const Look night = look();
    EXPECT_EQ(night.title, QColor(0x69, 0x69, 0x69));
    EXPECT_EQ(night.background, QColor(0, 0, 0));
    EXPECT_EQ(night.line, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(night.backdrop, QColor(0x1A, 0x1A, 0x1A));
    EXPECT_EQ(night.arrow, QColor(0, 0, 0));
}

} // namespace

namespace {

// A section's title and message take the theme's text colour: readable on the night theme's
// black panel, not black on black.
TEST_F(ZMActionSheetTest, TitleAndMessageTakeTheThemesTextColour) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    QObject keeper;
    // Built by hand because a Stage makes its sections without title and message, the two labels
    // checked here.
    ZMActionSheet* sheet = ZMActionSheet::actionSheetWithSections({Section::sectionWithTitle(
        QStringLiteral("标题"), QStringLiteral("说明"), QStringList{QStringLiteral("好")})});
    sheet->setParent(&keeper);
    sheet->showFromPoint(QPointF(200, 100), window.get(), 2, false);
    Section* section = sheet->sections()[0];
    const struct {
        const char* theme;
        qint64 value;
        QColor text;
    } cases[] = {{"night", ReaderManager::kNightTheme, QColor(0x69, 0x69, 0x69)},
                 {"day", 0, QColor(0x33, 0x33, 0x33)}};
    // Night comes first and day after it, so the same labels must follow a change in both
    // directions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        reader.setReaderTheme(c.value);
        EXPECT_EQ(section->titleLabel()->textColor(), c.text);
        EXPECT_EQ(section->messageLabel()->textColor(), c.text);
    }
    // Deleted while the window and the keeper still exist, as Stage does it.
    delete sheet;
}

} // namespace

} // namespace zmactionsheettest
