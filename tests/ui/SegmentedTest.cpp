/*
 * Checks the title frames, the dot and the colours of a segmented container of view controllers,
 * and of a separate centred control that reports taps as ValueChanged. One fixture puts the
 * container in a key window and fixes the width of its title bar; the other builds the control at
 * a set size and counts its events. Tests then set pages, drag or tap, and compare the result with
 * worked-out numbers. Animated moves need settle() or advance() before their end state is read.
 */
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ScrollView.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVSegmentedTitleView.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/RXCenterSegmentControl.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

namespace segmentedtest {

namespace {

using platform::ViewController;

// Moves the test clock in two steps of 1000 ms, so that work started during the first step has a
// second one to finish in.
void settle() {
    for (int round = 0; round < 2; ++round) {
        uitest::advance(1000);
    }
}

// A segmented container of `count` children titled 一, 二, 三... in a window, with its title bar
// laid out 414 points wide.
struct Segments {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QVSegmentedViewController* segments;
    platform::EventInjector touches{window.get()};

    explicit Segments(int count) {
        // Four names, so count may be at most 4; a larger one would read past the end of the
        // array.
        static const QString names[] = {QStringLiteral("一"), QStringLiteral("二"),
                                        QStringLiteral("三"), QStringLiteral("四")};
        QVSegmentedViewController::Controllers children;
        for (int i = 0; i < count; ++i) {
            auto* child = new ViewController();
            child->setTitle(names[i]);
            children.push_back(child);
        }
        segments = new QVSegmentedViewController(children);
        window->setRootViewController(segments);
        window->makeKeyAndVisible();
        settle();
        // The width is set after the window has settled, and setNeedsLayout() marks the bar so
        // that layoutIfNeeded() really lays it out. Without this pass the frames could still
        // belong to an earlier width.
        bar()->setFrame(QRectF(0, 0, 414, 44));
        bar()->setNeedsLayout();
        bar()->layoutIfNeeded();
    }
    QVSegmentedTitleView* bar() const { return segments->titleView(); }
    platform::View* dot() const { return bar()->indicator(); }
    platform::Button* title(int i) const { return segments->titleBtns()[std::size_t(i)]; }
};

// ---- The container ----

TEST(QVSegmentedViewControllerTest, ThreeTitlesShareTheMiddle360Points) {
    Segments s(3);
    EXPECT_EQ(s.bar()->contentWidth(), 360);
    // The 360 points are centred in 414, which leaves (414 - 360) / 2 = 27 on each side, and split
    // evenly: 360 / 3 = 120 per title.
    EXPECT_EQ(s.title(0)->frame(), QRectF(27, 0, 120, 44));
    EXPECT_EQ(s.title(1)->frame(), QRectF(147, 0, 120, 44));
    EXPECT_EQ(s.title(2)->frame(), QRectF(267, 0, 120, 44));
    EXPECT_FALSE(s.dot()->isHidden());
    EXPECT_EQ(s.dot()->center(), QPointF(87, (3 * 44 + 14) / 4.0));
    EXPECT_EQ(s.dot()->backgroundColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(s.title(0)->tintColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(s.title(1)->tintColor(), QColor(165, 165, 165));
    EXPECT_EQ(s.segments->navigationItem()->titleView(), s.bar());
}

TEST(QVSegmentedViewControllerTest, OneChildHasNoDotAndDoesNotSwipe) {
    Segments s(1);
    EXPECT_TRUE(s.dot()->isHidden());
    EXPECT_FALSE(s.segments->qebScrollView()->isScrollEnabled());
    EXPECT_EQ(s.title(0)->frame(), QRectF(27, 0, 360, 44));
}

TEST(QVSegmentedViewControllerTest, AJumpOverAPageHidesTheDotDuringTheMove) {
    Segments s(3);
    // The move from page 0 to page 2 passes over page 1, so the dot is hidden within this call and
    // is back once the move is over.
    s.segments->setCurrentPage(2);
    EXPECT_TRUE(s.dot()->isHidden());
    uitest::advance(100);
    EXPECT_TRUE(s.dot()->isHidden()) << "still moving";
    settle();
    EXPECT_FALSE(s.dot()->isHidden());
    EXPECT_EQ(s.segments->currentPage(), 2);
    EXPECT_EQ(s.dot()->center().x(), 327);
    EXPECT_EQ(s.title(2)->tintColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(s.title(0)->tintColor(), QColor(165, 165, 165));

    s.segments->setCurrentPage(1);
    EXPECT_FALSE(s.dot()->isHidden()) << "a step to the neighbour keeps the dot";
    settle();
    EXPECT_EQ(s.segments->currentPage(), 1);
    EXPECT_EQ(s.dot()->center().x(), 207);
}

TEST(QVSegmentedViewControllerTest, APageAtTheCountShowsTheFirst) {
    Segments s(3);
    // Starts from page 1, so that the 0 expected below cannot simply be the initial page. Three
    // children have pages 0 to 2; 3 equals the count.
    s.segments->setCurrentPage(1, false);
    s.segments->setCurrentPage(3, false);
    EXPECT_EQ(s.segments->currentPage(), 0);
}

TEST(QVSegmentedViewControllerTest, TheDotFollowsTheFingerAndATapJumps) {
    Segments s(3);
    platform::ScrollView* scroll = s.segments->qebScrollView();
    ASSERT_EQ(scroll, s.segments->scrollView());
    EXPECT_TRUE(scroll->isScrollEnabled());
    // The finger is still down when drag() returns, which lets the test read a half-finished
    // swipe; touchUp() further down ends it.
    s.touches.drag(QPointF(330, 400), QPointF(80, 400), 400, 10, 1, false);
    // Page 0 rests at an offset of one page width, 375, so that much is taken off. An offset of
    // 562.5 gives 0.5 and puts the dot at 87 + 60 = 147, since neighbouring titles are 120 apart.
    const qreal moved = scroll->contentOffset().x() / 375 - 1;
    EXPECT_GT(moved, 0.3);
    EXPECT_NEAR(s.dot()->center().x(), 87 + 120 * moved, 1e-6);
    s.touches.touchUp(s.touches.lastTouchIds().front());
    settle();
    EXPECT_EQ(s.segments->currentPage(), 1);
    EXPECT_EQ(s.dot()->center().x(), 207);

    s.title(2)->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_EQ(s.segments->currentPage(), 2);
}

TEST(QVSegmentedViewControllerTest, EditingShowsTheScreenTitleAndStopsSwiping) {
    Segments s(3);
    s.segments->navigationItem()->setTitle(QStringLiteral("订单"));
    s.segments->setEditing(true);
    EXPECT_EQ(s.bar()->text(), QStringLiteral("订单"));
    EXPECT_TRUE(s.title(0)->isHidden());
    EXPECT_TRUE(s.dot()->isHidden());
    EXPECT_FALSE(s.segments->qebScrollView()->isScrollEnabled());
    s.segments->setEditing(false);
    EXPECT_EQ(s.bar()->text(), QString());
    EXPECT_FALSE(s.title(2)->isHidden());
    EXPECT_FALSE(s.dot()->isHidden());
    EXPECT_TRUE(s.segments->qebScrollView()->isScrollEnabled());
}

TEST(QVSegmentedViewControllerTest, TitlesComeFromTheNavigationItemFirst) {
    auto* first = new ViewController();
    first->setTitle(QStringLiteral("全部"));
    first->navigationItem()->setTitle(QStringLiteral("全部订单"));
    auto* second = new ViewController();
    second->setTitle(QStringLiteral("待付款"));
    QVSegmentedViewController segments({first, second});
    EXPECT_EQ(segments.titleBtns()[0]->titleForState(platform::Control::StateNormal),
              QStringLiteral("全部订单"));
    EXPECT_EQ(segments.titleBtns()[1]->titleForState(platform::Control::StateNormal),
              QStringLiteral("待付款"));
}

TEST(QVSegmentedViewControllerTest, ColoursShowAtTheNextRefresh) {
    Segments s(2);
    s.segments->setSegmentHighLightTintColor(Qt::blue);
    EXPECT_EQ(s.dot()->backgroundColor(), QEBConstants::themeMainColor());
    // This call repaints, and its second colour replaces the highlight set before: the dot turns
    // red, not blue.
    s.segments->setSegmentNormalTintColor(Qt::gray, Qt::red);
    EXPECT_EQ(s.dot()->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(s.title(0)->tintColor(), QColor(Qt::red));
    EXPECT_EQ(s.title(1)->tintColor(), QColor(Qt::gray));
}

// ---- The centred control ----

struct Control {
    // Held by pointer so that a test can release() the control to a window. The reference below
    // stays valid, because release() gives up ownership without destroying the object.
    std::unique_ptr<RXCenterSegmentControl> owned =
        std::make_unique<RXCenterSegmentControl>(QRectF(0, 0, 320, 44));
    RXCenterSegmentControl& control = *owned;
    int changes = 0;

    explicit Control(const QStringList& items) {
        control.setItemsRect(QRectF(0, 0, 200, 40));
        control.setItems(items);
        // The handler captures this, so the fixture must stay at the address it was built at while
        // the control can send events.
        control.addTarget(
            nullptr, [this](platform::Control*, platform::Event*) { ++changes; },
            platform::Control::ValueChanged);
        control.layoutIfNeeded();
    }
};

TEST(RXCenterSegmentControlTest, ButtonsAreCentredWithTheDotUnderTheSelected) {
    Control c({QStringLiteral("已借"), QStringLiteral("归还")});
    // The 200-point items rect is centred in 320: (320 - 200) / 2 = 60. The buttons get the
    // control's full height of 44, but the dot is placed from the rect's 40: 40 - 7.5 = 32.5.
    EXPECT_EQ(c.control.contentView()->frame(), QRectF(60, 0, 200, 44));
    EXPECT_EQ(c.control.btnsArr()[0]->frame(), QRectF(0, 0, 100, 44));
    EXPECT_EQ(c.control.btnsArr()[1]->frame(), QRectF(100, 0, 100, 44));
    EXPECT_FALSE(c.control.indicator()->isHidden());
    EXPECT_EQ(c.control.indicator()->center(), QPointF(50, 40 - 7.5));
    EXPECT_EQ(c.control.btnsArr()[0]->tintColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(c.control.btnsArr()[1]->tintColor(), QColor(191, 191, 191));
    EXPECT_EQ(c.control.indicator()->tintColor(), QEBConstants::themeMainColor());
}

TEST(RXCenterSegmentControlTest, OnlyATapOnAnotherTitleSendsValueChanged) {
    auto window = uitest::keyWindow();
    Control c({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    window->addSubview(c.owned.release());
    c.control.setSelectedIndex(2);
    c.control.setSelectedIndex(1, true);
    EXPECT_EQ(c.changes, 0) << "selections made in code send nothing";
    platform::EventInjector touches(window.get());
    touches.tapView(c.control.btnsArr()[0]);
    uitest::advance(300);
    EXPECT_EQ(c.changes, 1);
    EXPECT_EQ(c.control.selectedIndex(), 0);
    touches.tapView(c.control.btnsArr()[0]);
    uitest::advance(300);
    EXPECT_EQ(c.changes, 1) << "the selected title does nothing";
}

TEST(RXCenterSegmentControlTest, AnIndexPastTheEndWrapsForTheDotOnly) {
    Control c({QStringLiteral("甲"), QStringLiteral("乙")});
    // The dot uses the remainder, 3 % 2 = 1, and sits under the second button at 100 + 50 = 150.
    // The titles are matched against 3 itself, so neither is highlighted until a fourth item
    // exists.
    c.control.setSelectedIndex(3);
    EXPECT_EQ(c.control.indicator()->center().x(), 150);
    EXPECT_EQ(c.control.btnsArr()[0]->tintColor(), QColor(191, 191, 191));
    EXPECT_EQ(c.control.btnsArr()[1]->tintColor(), QColor(191, 191, 191));
    c.control.setItems(
        {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")});
    EXPECT_EQ(c.control.btnsArr()[3]->tintColor(), QEBConstants::themeMainColor())
        << "the selection survives new items";
}

TEST(RXCenterSegmentControlTest, NoItemsNoDot) {
    Control c({});
    EXPECT_TRUE(c.control.indicator()->isHidden());
    // With no items there is nothing to wrap the index around; it is kept as given and the dot
    // stays hidden.
    c.control.setSelectedIndex(1);
    EXPECT_EQ(c.control.selectedIndex(), 1);
    EXPECT_TRUE(c.control.indicator()->isHidden());
}

} // namespace

} // namespace segmentedtest
