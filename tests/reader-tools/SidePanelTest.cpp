// The reader's side panel as the reading screen opens it: the two-finger swipe that closes it,
// the close and edit buttons its segments share on a phone and put into the bar on a tablet,
// the re-tinting of its bars after a theme change, and the page view it reports.

#include "reader-tools/BackToReadToolBar.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/SSRNavigationController.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "tests/reader-tools/SidePanelSupport.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "ui/VNThemeBtn.h"

#include <gtest/gtest.h>

namespace sidepaneltest {

namespace {

using platform::AnalyticsClient;
using readertheme::chrome;
using sidepanel::CountingList;
using sidepanel::Device;
using sidepanel::settle;
using sidepanel::Side;
using sidepanel::Stage;
using Key = ReaderManager::ReaderColorKey;

// The two list pointers always belong to the latest twoLists() call. Tests that loop over devices
// or sides build a new stage and new lists each round, so a pointer read from an earlier round
// would name a list of a stage that has already ended.
class SidePanelTest : public readertheme::ReaderThemeTest {
protected:
    void SetUp() override {
        ReaderThemeTest::SetUp();
        // Page-view records are shared by the whole process, so they are emptied after the base
        // set-up. The page-view test compares the complete list of matching records and would
        // otherwise also count panels opened by earlier tests.
        AnalyticsClient::pageViews().clearRecords();
    }

    // A panel of two counting lists titled A and B.
    SSRNavigationController* twoLists(Stage& stage, Side side) {
        // The lists are made with plain new and handed to the panel's segment controller through
        // build(); nothing in this fixture deletes them. The order matters: `first` becomes page 0
        // and `second` page 1, which setCurrentPage() relies on.
        first = new CountingList(QStringLiteral("A"));
        second = new CountingList(QStringLiteral("B"));
        return stage.build({first, second}, side);
    }

    static void tap(Stage& stage, platform::View* view) {
        platform::EventInjector(&stage.window()).tapView(view);
        // A tap may start a closing animation. settle() runs the test clock for a second in steps
        // of 100 ms, handling events after each step, so the caller can check the final state
        // straight away.
        settle();
    }

    CountingList* first = nullptr;
    CountingList* second = nullptr;
};

// Each row gives one swipe and whether it must close the panel. The swipe has to head for the edge
// the panel came from, and its two distances together have to pass 80: 50 + 20 = 70 leaves the
// panel open, while 60 + 30 = 90 closes it. The same 60 points to the right close a right-hand
// panel but not a left-hand one.
TEST_F(SidePanelTest, ATwoFingerSwipeTowardThePanelsEdgeClosesIt) {
    struct Case {
        const char* name;
        bool pad;
        Side side;
        qreal dx;
        qreal dy;
        bool closes;
    };
    // dy < 0 is up.
    const Case cases[] = {
        {"30 left 40 up: higher than wide", false, Side::Left, -30, -40, false},
        {"50 left 20 up: 70 in all, not past 80", false, Side::Left, -50, -20, false},
        {"60 left 30 up", false, Side::Left, -60, -30, true},
        {"60 right 30 up on the left", false, Side::Left, 60, -30, false},
        {"60 right 30 up on the right", false, Side::Right, 60, -30, true},
        {"60 left 30 up on the right", false, Side::Right, -60, -30, false},
        {"tablet sheet from the left, 60 left", true, Side::Left, -60, -30, true},
        {"tablet sheet from the left, 60 right", true, Side::Left, 60, -30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is declared before the stage because build(), open() and isOpen() each ask
        // the current profile which path to take. Locals end in reverse order, so the stage is
        // also torn down while its own device is still in force.
        Device device(c.pad);
        Stage stage;
        SSRNavigationController* panel = twoLists(stage, c.side);
        stage.open(panel, c.side);
        // Without this check, a panel that never opened would pass every row that expects a closed
        // one.
        ASSERT_TRUE(stage.isOpen(panel));
        // Converting to a null view gives window coordinates, which twoFingerSwipe() expects for
        // its starting point.
        const QRectF table =
            first->tableView()->convertRectToView(first->tableView()->bounds(), nullptr);
        // The fingers start 60 points from the table's centre on the side opposite to the
        // movement. A swipe of -60 thus begins at centre + 60 and ends at the centre, which keeps
        // the whole path over the list.
        stage.twoFingerSwipe(table.center() + QPointF(c.dx > 0 ? -60 : 60, 0), c.dx, c.dy);
        EXPECT_EQ(stage.isOpen(panel), !c.closes);
        EXPECT_EQ(first->closeTaps + second->closeTaps, 0) << "the swipe is no button tap";
    }
}

// One pair of buttons serves both segments, so the tap has to be routed to whichever list is
// showing. The tap counters of the two lists tell which one received it.
TEST_F(SidePanelTest, OnAPhoneTheSharedCloseButtonActsForTheSegmentInView) {
    Device device(false);
    Stage stage;
    SSRNavigationController* panel = twoLists(stage, Side::Left);
    stage.open(panel, Side::Left);
    BackToReadToolBar* bar = panel->btr_ToolBar();
    ASSERT_NE(bar, nullptr);
    // Both sides are compared as pointers: the list hands out the very buttons of the panel's
    // toolbar, not copies that look alike.
    EXPECT_EQ(bar->backBtn(), first->backBtn());
    EXPECT_EQ(bar->editBtn(), first->editBtn());
    EXPECT_NE(qobject_cast<VNThemeBtn*>(first->backBtn()), nullptr);
    EXPECT_EQ(first->backBtn()->titleForState(platform::Button::StateNormal),
              QString::fromUtf8(BaseReadSideVC::kCloseTitle));
    EXPECT_TRUE(first->editBtn()->isHidden());
    // The toolbar takes the lowest 44 points of the panel's view at full width, so its top is the
    // view's height minus 44.
    EXPECT_EQ(bar->frame(), QRectF(0, panel->view()->bounds().height() - 44,
                                   panel->view()->bounds().width(), 44));
    EXPECT_EQ(panel->view()->frame().width(), stage.page().view()->bounds().width())
        << "the panel covers the whole page";
    // Edit at the left end, close at the right end.
    EXPECT_LT(first->editBtn()->frame().x(), first->backBtn()->frame().x());
    EXPECT_EQ(first->backBtn()->frame().right(),
              bar->bounds().width() - BackToReadToolBar::kMargin);

    // The page is switched without animation, yet settle() is still needed before the appearance
    // state is read. The two asserts make sure the lists really changed places, since the shared
    // button looks the same in either case.
    panel->segmentVC()->setCurrentPage(1, false);
    settle();
    ASSERT_TRUE(second->isAppeared());
    ASSERT_FALSE(first->isAppeared());
    EXPECT_EQ(second->backBtn(), first->backBtn()) << "one close button for the panel";
    EXPECT_EQ(second->editBtn(), first->editBtn());
    tap(stage, second->backBtn());
    EXPECT_EQ(second->closeTaps, 1);
    EXPECT_EQ(first->closeTaps, 0);
    EXPECT_FALSE(stage.isOpen(panel));

    // The same panel is pushed again after its close. Going back to page 0 must hand the button
    // back to the first list: its count rises from 0 to 1 while the second list stays at the 1 it
    // had before.
    stage.open(panel, Side::Left);
    panel->segmentVC()->setCurrentPage(0, false);
    settle();
    tap(stage, first->backBtn());
    EXPECT_EQ(first->closeTaps, 1);
    EXPECT_EQ(second->closeTaps, 1);
}

// The close button can turn into a delete button and back, and its normal look differs per device:
// a title without a picture on a phone, a picture without a title on a tablet. The way back
// therefore has to restore the look of the device in use.
TEST_F(SidePanelTest, TheDeleteLookAndBackOnEachDevice) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        Device device(pad);
        Stage stage;
        SSRNavigationController* panel = twoLists(stage, Side::Left);
        stage.open(panel, Side::Left);
        // The pointer is taken once and used through both changes, so the test also requires that
        // the looks are applied to the existing button and not to a replacement.
        platform::Button* close = first->backBtn();
        EXPECT_EQ(close->frame().size(), QSizeF(50, pad ? 44 : 36));
        // The comparison with !pad covers both devices in one line: the image must be missing on
        // the phone and present on the tablet.
        EXPECT_EQ(close->imageForState(platform::Button::StateNormal).isNull(), !pad);
        first->makeBackBtnToDeleteBtn();
        EXPECT_EQ(close->titleForState(platform::Button::StateNormal),
                  QString::fromUtf8(BaseReadSideVC::kDeleteTitle));
        EXPECT_EQ(close->titleColorForState(platform::Button::StateNormal),
                  chrome(Key::ReaderColorKeyDisabled));
        EXPECT_TRUE(close->imageForState(platform::Button::StateNormal).isNull());
        first->resetBackBtn();
        EXPECT_EQ(close->titleForState(platform::Button::StateNormal),
                  pad ? QString() : QString::fromUtf8(BaseReadSideVC::kCloseTitle));
        EXPECT_EQ(close->imageForState(platform::Button::StateNormal).isNull(), !pad);
        // The text colour is checked only on the phone, because the tablet's button has an empty
        // title again after the reset.
        if (!pad) {
            EXPECT_EQ(close->titleColorForState(platform::Button::StateNormal),
                      chrome(Key::ReaderColorKeyText));
        }
    }
}

// The close button goes to the end of the bar nearest the page that stays visible. A panel from
// the left has the page on its right, so close is the right-hand item and edit the left-hand one;
// a panel from the right swaps them.
TEST_F(SidePanelTest, OnATabletTheCloseButtonSitsInTheBarOnThePagesSide) {
    struct Case {
        Side side;
        bool closeOnRight;
    };
    for (const Case c : {Case{Side::Left, true}, Case{Side::Right, false}}) {
        SCOPED_TRACE(c.closeOnRight ? "from the left" : "from the right");
        Device device(true);
        Stage stage;
        SSRNavigationController* panel = twoLists(stage, c.side);
        stage.open(panel, c.side);
        // With no toolbar on a tablet, the buttons live as custom views in the navigation item of
        // the segment controller.
        EXPECT_EQ(panel->btr_ToolBar(), nullptr);
        EXPECT_EQ(first->toolbar(), nullptr);
        platform::NavigationItem* item = panel->segmentVC()->navigationItem();
        // Both items are asserted first because their custom views are read through these pointers
        // just below.
        ASSERT_NE(item->leftBarButtonItem(), nullptr);
        ASSERT_NE(item->rightBarButtonItem(), nullptr);
        platform::View* right = item->rightBarButtonItem()->customView();
        platform::View* left = item->leftBarButtonItem()->customView();
        EXPECT_EQ(c.closeOnRight ? right : left, first->backBtn());
        EXPECT_EQ(c.closeOnRight ? left : right, first->editBtn());

        tap(stage, first->backBtn());
        EXPECT_EQ(first->closeTaps, 1);
        EXPECT_FALSE(stage.isOpen(panel));
    }
}

// The panel remembers in curTheme() which theme it was last painted for and compares it on
// opening. The test opens one panel three times: first for the initial paint, then under the same
// theme, then under another.
TEST_F(SidePanelTest, BarsAreReTintedOnlyAfterAThemeChange) {
    Device device(false);
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.setIsReadingEpub(true);
    Stage stage;
    SSRNavigationController* panel = twoLists(stage, Side::Left);
    // Building the panel paints nothing yet: the value stays 0 until the first opening sets it to
    // the reader's theme, 1.
    EXPECT_EQ(panel->curTheme(), 0);
    stage.open(panel, Side::Left);
    EXPECT_EQ(panel->curTheme(), 1);
    BackToReadToolBar* bar = panel->btr_ToolBar();
    EXPECT_EQ(readertheme::inkOf(bar->image()), chrome(Key::ReaderColorKeyBackground));
    EXPECT_EQ(panel->view()->backgroundColor(), chrome(Key::ReaderColorKeyBackground));
    // Popping closes the panel but keeps it for the next open(). It has to be the same object,
    // since the remembered theme belongs to it.
    stage.container().popViewControllerAnimated(false);
    settle();

    // A picture of our own shows whether the bars were painted again.
    const platform::Image marker = platform::Image::named(QStringLiteral("BG_Bar_Bottom"));
    bar->setImage(marker);
    panel->navigationBar()->setBackgroundImage(marker);
    stage.open(panel, Side::Left);
    EXPECT_EQ(bar->image().qimage(), marker.qimage()) << "same theme: left alone";
    EXPECT_EQ(panel->navigationBar()->backgroundImage().qimage(), marker.qimage());
    stage.container().popViewControllerAnimated(false);
    settle();

    // The theme changes while the panel is closed, so only the next opening can pick it up. The
    // marker pictures are still in both bars at this point and must be painted over.
    reader.setReaderTheme(ReaderManager::kNightTheme);
    stage.open(panel, Side::Left);
    EXPECT_EQ(panel->curTheme(), ReaderManager::kNightTheme);
    const QColor night = chrome(Key::ReaderColorKeyBackground);
    // The expected colour is pinned to black once, so the comparisons below cannot pass merely
    // because the palette and the bars both kept the day colour.
    EXPECT_EQ(night, QColor(0, 0, 0));
    EXPECT_EQ(readertheme::inkOf(bar->image()), night);
    EXPECT_EQ(readertheme::inkOf(panel->navigationBar()->backgroundImage()), night);
    EXPECT_EQ(panel->view()->backgroundColor(), night);
    EXPECT_EQ(panel->segmentVC()->segmentNormalTintColor(),
              chrome(Key::ReaderColorKeySecondaryText));
    EXPECT_EQ(panel->segmentVC()->segmentHighLightTintColor(), chrome(Key::ReaderColorKeyText));
}

// The name is made from the segment titles joined by a hyphen between a fixed beginning and end,
// so lists titled A and B give A-B in the middle. Opening and closing the panel must yield one
// begin and one end under that name.
TEST_F(SidePanelTest, ThePanelIsOnePageViewNamedAfterItsSegments) {
    Device device(false);
    Stage stage;
    SSRNavigationController* panel = twoLists(stage, Side::Left);
    // The name is already complete before the first opening, because build() has given the panel
    // its segments by then.
    EXPECT_EQ(panel->pageViewName(), QStringLiteral("阅读_A-B_iOS"));
    stage.open(panel, Side::Left);
    stage.container().popViewControllerAnimated(false);
    settle();
    QStringList seen;
    for (const AnalyticsClient::Record& record : AnalyticsClient::pageViews().records()) {
        // Only names with a hyphen are kept, which the joined name has and a plain title such as A
        // has not. Records under such plain names do not disturb the comparison of the whole list.
        if (record.name.contains(QLatin1Char('-'))) {
            seen << QStringLiteral("%1 %2").arg(
                record.kind == AnalyticsClient::Record::Kind::PageBegin ? QStringLiteral("begin")
                                                                        : QStringLiteral("end"),
                record.name);
        }
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("begin 阅读_A-B_iOS"),
                                 QStringLiteral("end 阅读_A-B_iOS")}));
}

// An offset of 0 lets the panel cover the page on a phone, and 200 leaves a strip of that width on
// a tablet. open() passes this value to the container on the phone path.
TEST_F(SidePanelTest, ThePageStaysVisibleBesideThePanelOnlyOnATablet) {
    struct Case {
        bool pad;
        double offset;
    };
    for (const Case c : {Case{false, 0}, Case{true, 200}}) {
        // Device drops the remembered device type both when it is made and when it ends, so the
        // tablet round does not answer with what the phone round found.
        Device device(c.pad);
        EXPECT_EQ(BaseReadSideVC::offsetForSlide(), c.offset);
    }
}

} // namespace

} // namespace sidepaneltest
