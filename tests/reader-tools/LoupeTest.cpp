// The selection handles placed and drawn at a selection's edges, and the one loupe shown,
// moved and hidden over a page, with the screen's wish to keep it while it still selects.

#include "platform/components/MagnifierView.h"
#include "platform/views/Window.h"
#include "reader-tools/MagnifyGlassDelegate.h"
#include "reader-tools/MagnifyGlassManager.h"
#include "reader-tools/TextSelectionEndBtn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace loupetest {

namespace {

// The manager is one object shared by the whole process, so its reset is handed to the test
// support while the program's globals are set up. Tests here count on a fresh start; one of them
// expects no loupe showing before its first call. The variable exists to make that registration
// run.
const bool registered =
    testsupport::addProcessReset([] { MagnifyGlassManager::resetSharedView(); });

using platform::MagnifierView;
using platform::View;

// A page of 375 x 667 with the two handles on it, as the reading screen sets them up.
struct Page {
    // The host owns the other views once they are added to it, which is why they are plain
    // pointers. A loupe shown over the content also lands in the host, next to the handles, and
    // goes when the host does.
    std::unique_ptr<View> host = std::make_unique<View>(QRectF(0, 0, 375, 667));
    View* content = new View(QRectF(0, 0, 375, 667));
    TextSelectionEndBtn* start = new TextSelectionEndBtn(false);
    TextSelectionEndBtn* end = new TextSelectionEndBtn(true);

    Page() {
        // The order of adding is the order of stacking: the content lies below both handles.
        content->setBackgroundColor(Qt::white);
        host->addSubview(content);
        host->addSubview(start);
        host->addSubview(end);
    }
    // The page as drawn, one pixel per point.
    QImage drawn() const {
        QImage image(375, 667, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        host->render(painter);
        return image;
    }
};

// Allows each channel to be off by 3, so that slight rounding in drawing does not matter while
// other shades of blue are refused.
bool isBarBlue(QRgb pixel) {
    return std::abs(qRed(pixel) - 40) <= 3 && std::abs(qGreen(pixel) - 114) <= 3 &&
           std::abs(qBlue(pixel) - 238) <= 3;
}

TEST(LoupeTest, AHandleCoversTheLineWithItsKnobAreaAboveOrBelow) {
    struct Case {
        double lineHeight;
        QPointF position;
        bool isAtEnd;
        double top;
        double height;
    };
    // The height is twice the line height plus 16, but at least 44: a line of 20 gives 56. The top
    // is the middle of the line, moved 8 down for the end handle or 8 up for the start one, less
    // half the height. For a line of 20 at 200 the end handle has 210 + 8 - 28 = 190 and the start
    // handle 210 - 8 - 28 = 174. For a line of 11 the end handle has 205.5 + 8 - 22 = 191.5,
    // rounded to 192.
    const Case cases[] = {
        // 2 x 10 + 16 is below the smallest height.
        {10, {100, 200}, true, 191, 44},
        {10, {100, 200}, false, 175, 44},
        {20, {100, 200}, true, 190, 56},
        {20, {100, 200}, false, 174, 56},
        // Halves go away from zero: 191.5 and 175.5 up, -11.5 down.
        {11, {100, 200}, true, 192, 44},
        {11, {100, 200}, false, 176, 44},
        {11, {100, -3}, true, -12, 44},
        {30, {40, 0}, true, -15, 76},
        {30, {40, 0}, false, -31, 76},
    };
    for (const Case& c : cases) {
        TextSelectionEndBtn handle(c.isAtEnd);
        handle.updateHeight(c.lineHeight, c.position);
        SCOPED_TRACE(testing::Message() << "line " << c.lineHeight << " at " << c.position.y()
                                        << (c.isAtEnd ? " end" : " start"));
        EXPECT_EQ(handle.frame().top(), c.top);
        EXPECT_EQ(handle.frame().height(), c.height);
        EXPECT_EQ(handle.frame().width(), 44);
        // The left edge is 21 points before the position although half the width is 22, so the
        // handle's middle lies 1 point to the right of the position.
        EXPECT_EQ(handle.frame().left(), c.position.x() - 21);
        EXPECT_EQ(handle.lineHeight(), c.lineHeight);
        EXPECT_EQ(handle.isAtEnd(), c.isAtEnd);
    }
}

TEST(LoupeTest, ANewHandleIsAnEmptySquareAtTheOrigin) {
    const TextSelectionEndBtn handle(true);
    EXPECT_EQ(handle.frame(), QRectF(0, 0, 44, 44));
    EXPECT_EQ(handle.backgroundColor().alpha(), 0);
    EXPECT_EQ(handle.offsetInChapter(), 0);
}

TEST(LoupeTest, TheDrawnBarRunsDownTheLineAtHalfAPointRightOfThePosition) {
    for (const bool isAtEnd : {false, true}) {
        SCOPED_TRACE(isAtEnd ? "end" : "start");
        Page page;
        TextSelectionEndBtn* handle = isAtEnd ? page.end : page.start;
        // A line of 10 at y 200 covers rows 200 to 209. The row and knob positions checked below
        // all follow from these numbers.
        handle->updateHeight(10, QPointF(100, 200));
        EXPECT_EQ(handle->frame().left(), 79);
        const QImage image = page.drawn();

        // The bar's columns: where row 205, in the middle of the line, is the bar's blue.
        std::vector<int> columns;
        // The scan is wider than the handle, which covers 79 to 123, so blue outside it would be
        // found as well.
        for (int x = 60; x < 140; ++x) {
            if (isBarBlue(image.pixel(x, 205))) {
                columns.push_back(x);
            }
        }
        ASSERT_EQ(columns.size(), 3u);
        // Pixel x covers x to x + 1, so the bar's right edge is the last column plus 1. Columns 99
        // to 101 give (99 + 101 + 1) / 2 = 100.5.
        EXPECT_DOUBLE_EQ((columns.front() + columns.back() + 1) / 2.0, 100.5);

        // Down the bar's middle column: blue over the whole line, the knob on its own side.
        // (The start handle's knob overlaps the bar's top 2 points.)
        for (int y = 200; y < 210; ++y) {
            const QRgb pixel = image.pixel(100, y);
            EXPECT_TRUE(isBarBlue(pixel) ||
                        (!isAtEnd && y < 203 && qBlue(pixel) - qRed(pixel) > 100))
                << y;
        }
        EXPECT_TRUE(isBarBlue(image.pixel(100, isAtEnd ? 200 : 203)));
        // The end handle has its knob below the line, so row 214 is coloured and row 196 above
        // stays white. The start handle has it above, so row 195 is coloured and row 213 below
        // stays white.
        const int knobSide = isAtEnd ? 214 : 195;
        const int freeSide = isAtEnd ? 196 : 213;
        const QRgb knob = image.pixel(100, knobSide);
        EXPECT_GT(qBlue(knob) - qRed(knob), 100) << "the knob is drawn";
        EXPECT_EQ(image.pixel(100, freeSide), qRgb(255, 255, 255)) << "nothing on the other side";
    }
}

// An update is taken as a whole or not at all. A bad position must also leave the line height at
// 12 although the new height of 20 is a proper number, and a bad height must not move the handle
// to the good position.
TEST(LoupeTest, APositionThatIsNoNumberLeavesTheHandle) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QPointF positions[] = {{nan, 200}, {100, nan}, {inf, 200}, {100, -inf}};
    for (const QPointF& position : positions) {
        TextSelectionEndBtn handle(true);
        handle.updateHeight(12, QPointF(50, 60));
        const QRectF before = handle.frame();
        handle.updateHeight(20, position);
        EXPECT_EQ(handle.frame(), before);
        EXPECT_EQ(handle.lineHeight(), 12);
        handle.updateHeight(nan, QPointF(10, 10));
        EXPECT_EQ(handle.frame(), before) << "nor does a height that is none";
    }
}

TEST(LoupeTest, APlacedHandleComesToTheFrontOfItsPage) {
    Page page;
    // The cover is added last and so lies over both handles. Placing a handle must lift it above
    // the cover; the last subview is the topmost one.
    auto* cover = new View(QRectF(0, 0, 375, 667));
    page.host->addSubview(cover);
    page.start->updateHeight(10, QPointF(30, 40));
    EXPECT_EQ(page.host->subviews().back(), page.start);
    page.end->updateHeight(10, QPointF(90, 40));
    EXPECT_EQ(page.host->subviews().back(), page.end);
}

// The loupe views among the subviews of `view`.
std::vector<MagnifierView*> loupesIn(const View& view) {
    // Looks at direct subviews alone, where the manager puts the loupe. The cast gives null for
    // views of other kinds, and the pointers returned stay owned by the view tree.
    std::vector<MagnifierView*> found;
    for (View* sub : view.subviews()) {
        if (auto* glass = qobject_cast<MagnifierView*>(sub)) {
            found.push_back(glass);
        }
    }
    return found;
}

TEST(LoupeTest, ShowingTwiceLeavesOneLoupeAboveTheHandles) {
    Page page;
    page.start->updateHeight(10, QPointF(30, 40));
    page.end->updateHeight(10, QPointF(90, 40));
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    EXPECT_EQ(&manager, &MagnifyGlassManager::sharedView());
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
    // The content is the view to magnify, but the loupe is put into the content's superview, so it
    // can lie above the handles and is not part of what it magnifies. The second call must move
    // the same loupe to the new point instead of adding another.
    manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    manager.addMagnifyingGlassAtPoint(QPointF(80, 120), page.content);
    const auto loupes = loupesIn(*page.host);
    ASSERT_EQ(loupes.size(), 1u);
    EXPECT_EQ(loupes.front(), manager.magnifyingGlass());
    EXPECT_EQ(page.host->subviews().back(), loupes.front()) << "above the handles";
    EXPECT_EQ(loupes.front()->viewToMagnify(), page.content);
    EXPECT_EQ(loupes.front()->touchPoint(), QPointF(80, 120));
    EXPECT_TRUE(manager.isMagnifyingGlassShowing());
}

TEST(LoupeTest, TheLoupeFollowsTheFingerAboveIt) {
    Page page;
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    manager.addMagnifyingGlassAtPoint(QPointF(60, 300), page.content);
    const MagnifierView* glass = manager.magnifyingGlass();
    EXPECT_DOUBLE_EQ(glass->frame().center().x(), 60);
    EXPECT_LT(glass->frame().bottom(), 300) << "the finger does not cover it";
    // An update takes just a point; the view to magnify stays the one given when the loupe was
    // shown.
    manager.updateMagnifyingGlassAtPoint(QPointF(200, 400));
    EXPECT_EQ(glass->touchPoint(), QPointF(200, 400));
    EXPECT_DOUBLE_EQ(glass->frame().center().x(), 200);
    EXPECT_LT(glass->frame().bottom(), 400);
}

TEST(LoupeTest, AHiddenLoupeStaysInItsPageForTheNextShow) {
    Page page;
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    // A QPointer, so that a deleted loupe would show up as null here and not as a dangling
    // pointer.
    const QPointer<MagnifierView> glass = manager.magnifyingGlass();
    manager.removeMagnifyingGlass();
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
    EXPECT_EQ(glass->superview(), page.host.get()) << "still attached";
    EXPECT_TRUE(glass->isHidden());
    // Gives pending events a chance to run between hiding and showing, so a loupe set to be
    // deleted later would be gone before the comparison.
    testsupport::processEvents();
    manager.addMagnifyingGlassAtPoint(QPointF(70, 100), page.content);
    EXPECT_EQ(manager.magnifyingGlass(), glass) << "the same loupe";
    EXPECT_TRUE(manager.isMagnifyingGlassShowing());
}

TEST(LoupeTest, AViewWithoutParentGetsNoLoupeOnScreen) {
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    // This view has no superview, so there is nowhere to put the loupe. The manager still makes
    // one and keeps it detached, and reports it as not showing.
    View lone(QRectF(0, 0, 100, 100));
    manager.addMagnifyingGlassAtPoint(QPointF(10, 10), &lone);
    ASSERT_NE(manager.magnifyingGlass(), nullptr);
    EXPECT_EQ(manager.magnifyingGlass()->superview(), nullptr);
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
    testsupport::processEvents();
    ASSERT_NE(manager.magnifyingGlass(), nullptr) << "the detached loupe is kept, not freed";

    // Moved from a page to a lone view, the loupe leaves the page.
    Page page;
    manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    // The loupe was in the page's host. Showing it for a view without a superview must take it out
    // there, not leave it behind on the old page.
    manager.addMagnifyingGlassAtPoint(QPointF(10, 10), &lone);
    EXPECT_TRUE(loupesIn(*page.host).empty());
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
}

// While the loupe is in a page, it is destroyed with that page. The manager must then report null
// instead of a stale pointer, and make a new loupe at the next show.
TEST(LoupeTest, APageThatGoesTakesItsLoupeAndTheNextShowMakesOne) {
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    {
        Page page;
        manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    }
    EXPECT_EQ(manager.magnifyingGlass(), nullptr);
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
    Page page;
    manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    EXPECT_TRUE(manager.isMagnifyingGlassShowing());
    EXPECT_EQ(loupesIn(*page.host).size(), 1u);
}

// A screen that answers whether the loupe may hide.
class Screen : public QObject, public MagnifyGlassDelegate {
public:
    bool selecting = false;
    int asked = 0;
    // A true answer lets the loupe hide, so a screen that is still selecting returns false. The
    // count tells the test whether the question was put at all.
    bool shouldAutoHideMagnifyGlass(MagnifyGlassManager* manager) override {
        EXPECT_EQ(manager, &MagnifyGlassManager::sharedView());
        ++asked;
        return !selecting;
    }
};

// A delegate that leaves the question unanswered.
class SilentScreen : public MagnifyGlassDelegate {};

TEST(LoupeTest, AnAutomaticHideAsksTheScreen) {
    struct Case {
        const char* name;
        bool hasScreen;
        bool selecting;
        bool silent;
        bool staysShown;
    };
    const Case cases[] = {
        {"no delegate", false, false, false, false},
        {"still selecting", true, true, false, true},
        {"done selecting", true, false, false, false},
        {"no answer", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        Screen screen;
        screen.selecting = c.selecting;
        SilentScreen silent;
        MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
        // The cast gives the outer choice the base type. The two screen classes are unrelated
        // apart from that base, so without it their pointers would have no common type and this
        // would not compile.
        manager.setDelegate(c.hasScreen ? static_cast<MagnifyGlassDelegate*>(&screen)
                            : c.silent  ? &silent
                                        : nullptr);
        manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
        manager.autoRemoveMagnifyingGlass();
        EXPECT_EQ(manager.isMagnifyingGlassShowing(), c.staysShown);
        // The screen exists in each case but is the delegate in two of them, and must be asked
        // exactly once there and not at all in the others.
        EXPECT_EQ(screen.asked, c.hasScreen ? 1 : 0);
        // In the "still selecting" case the loupe is still shown here and the screen would refuse,
        // yet a direct removal must hide it.
        manager.removeMagnifyingGlass();
        EXPECT_FALSE(manager.isMagnifyingGlassShowing()) << "an explicit hide never asks";
        // Both delegates live in this loop body, so the shared manager lets go of them before they
        // are destroyed.
        manager.setDelegate(nullptr);
    }
}

TEST(LoupeTest, AScreenThatWentIsNotAsked) {
    Page page;
    MagnifyGlassManager& manager = MagnifyGlassManager::sharedView();
    {
        Screen screen;
        // A screen that is selecting would keep the loupe. Since the loupe does hide at the end,
        // the destroyed screen had no say; the manager had already dropped it and reports no
        // delegate.
        screen.selecting = true;
        manager.setDelegate(&screen);
        EXPECT_EQ(manager.delegate(), &screen);
    }
    EXPECT_EQ(manager.delegate(), nullptr);
    manager.addMagnifyingGlassAtPoint(QPointF(60, 100), page.content);
    manager.autoRemoveMagnifyingGlass();
    EXPECT_FALSE(manager.isMagnifyingGlassShowing());
}

} // namespace

} // namespace loupetest
