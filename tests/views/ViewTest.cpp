/*
 * Checks views through their public calls: geometry and conversions, moves in the tree, layout,
 * touches, first responders and drawing. Each test builds a small tree, usually with a root on the
 * stack and subviews made with new that the superview then deletes, and compares values, a log of
 * hook calls or rendered pixels. Layout and the deletion of removed views wait for the next turn
 * of the event loop, so tests of those run processEvents between the change and the check. The
 * first responder is shared by all trees, so the test that sets one ends with none. The last tests
 * draw the same tree in two ways and expect nearly equal pictures.
 */
#include "platform/views/View.h"

#include "platform/views/Geometry.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/ViewEffect.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

using platform::Event;
using platform::View;
namespace geometry = platform::geometry;

namespace {

// Frames and conversions go through transforms and trigonometry, so results are compared within a
// small margin rather than exactly.
constexpr double kTolerance = 1e-4;

void expectPoint(const QPointF& actual, const QPointF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance);
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance);
}

// A root that counts as a window, as the window class does.
class TestWindow : public View {
public:
    using View::View;
    // Makes window() answer this view for everything beneath it, and lets the conversions that
    // take nullptr refer to it.
    bool isWindow() const override { return true; }
};

// Records the hooks it gets, in order, into a shared log.
class HookView : public View {
public:
    // The log is borrowed and used without a null check, so it must outlive the hook calls. The
    // tests declare it before the tree.
    HookView(std::vector<std::string>* log, std::string name)
        : View(QRectF(0, 0, 10, 10))
        , log_(log)
        , name_(std::move(name)) {}
    int layouts = 0;

protected:
    void willMoveToSuperview(View* s) override {
        // A null superview is logged as "(nil)" so that leaving can be told from joining; the did
        // hooks get no argument and log the same text both ways.
        log_->push_back(name_ + (s ? ".willMoveToSuperview" : ".willMoveToSuperview(nil)"));
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    void willMoveToWindow(View* w) override {
        log_->push_back(name_ + (w ? ".willMoveToWindow" : ".willMoveToWindow(nil)"));
    }
    void didMoveToWindow() override { log_->push_back(name_ + ".didMoveToWindow"); }
    void didAddSubview(View*) override { log_->push_back(name_ + ".didAddSubview"); }
    void willRemoveSubview(View*) override { log_->push_back(name_ + ".willRemoveSubview"); }
    void layoutSubviews() override {
        ++layouts;
        log_->push_back(name_ + ".layoutSubviews");
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Draws the view over white at the given scale without a scene. White stands for "nothing drawn
// here" in the checks that follow. Fractional pixel sizes are cut off, so bounds times scale
// should come out whole.
QImage renderToImage(View& view, qreal scale = 2) {
    QImage image(static_cast<int>(view.bounds().width() * scale),
                 static_cast<int>(view.bounds().height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    view.render(painter);
    return image;
}

} // namespace

// Frame, bounds, centre and position describe one state: the position is where the anchor point
// lies in the superview. With the default anchor in the middle, the frame (10, 20, 100, 50) gives
// the centre (60, 45).
TEST(View, FrameBoundsCenterAndAnchorAgree) {
    View view(QRectF(10, 20, 100, 50));
    expectRect(view.frame(), QRectF(10, 20, 100, 50));
    expectRect(view.bounds(), QRectF(0, 0, 100, 50));
    expectPoint(view.center(), QPointF(60, 45));

    view.setCenter(QPointF(100, 100));
    expectRect(view.frame(), QRectF(50, 75, 100, 50));

    // Growing the bounds keeps the centre.
    view.setBounds(QRectF(0, 0, 200, 50));
    // The 100 extra points of width spread evenly about the centre at x 100, so the frame starts
    // at 100 - 200 / 2 = 0.
    expectRect(view.frame(), QRectF(0, 75, 200, 50));

    // Moving the anchor keeps the position, so the frame moves.
    view.setAnchorPoint(QPointF(0, 0.5));
    // The anchor now marks the middle of the left edge, so the same position makes that edge start
    // at x 100, with the top at 100 - 50 / 2 = 75.
    expectPoint(view.position(), QPointF(100, 100));
    expectRect(view.frame(), QRectF(100, 75, 200, 50));

    // A frame set with a left-edge anchor lands where asked.
    view.setFrame(QRectF(5, 5, 40, 20));
    expectRect(view.frame(), QRectF(5, 5, 40, 20));
    // The position follows from the anchor: x is 5 + 0 * 40 = 5 and y is 5 + 0.5 * 20 = 15.
    expectPoint(view.position(), QPointF(5, 15));

    // Negative sizes become empty.
    view.setFrame(QRectF(0, 0, -5, 10));
    EXPECT_EQ(view.bounds().width(), 0);
}

TEST(View, TransformTurnsAboutTheAnchorAndFrameIsTheBoundingBox) {
    View view(QRectF(0, 0, 100, 50));
    view.setTransform(QTransform().rotate(90));
    // About the centre (50, 25): the box becomes 50 wide and 100 high around it.
    expectRect(view.frame(), QRectF(25, -25, 50, 100));
    expectRect(view.bounds(), QRectF(0, 0, 100, 50));

    view.setTransform(QTransform::fromScale(2, 2));
    // Doubling about the centre (50, 25) reaches 100 points to the sides and 50 up and down, hence
    // the negative origin. The bounds themselves are not scaled.
    expectRect(view.frame(), QRectF(-50, -25, 200, 100));

    // Setting the frame under a transform keeps the transform.
    view.setFrame(QRectF(0, 0, 200, 100));
    // Compared exactly, because setting the frame must leave the stored transform as it is rather
    // than work out a new one.
    EXPECT_EQ(view.transform(), QTransform::fromScale(2, 2));
    expectPoint(view.center(), QPointF(100, 50));
}

// The bounds origin is the scroll offset: a point in a subview is shifted by the superview's frame
// origin minus its bounds origin.
TEST(View, BoundsOriginScrollsSubviewsAndConversions) {
    TestWindow window(QRectF(0, 0, 320, 480));
    auto* scroller = new View(QRectF(0, 100, 320, 200));
    window.addSubview(scroller);
    auto* row = new View(QRectF(0, 300, 320, 44));
    scroller->addSubview(row);

    // A null view stands for the window. Unscrolled, the row lies at 100 + 300 = 400.
    expectPoint(row->convertPointToView(QPointF(0, 0), nullptr), QPointF(0, 400));
    scroller->setBounds(QRectF(0, 250, 320, 200)); // scrolled down by 250
    // With the offset the row lies at 100 + 300 - 250 = 150. The way back adds the offset again,
    // so window y 150 becomes 150 - 100 + 250 = 300 in the scroller.
    expectPoint(row->convertPointToView(QPointF(0, 0), nullptr), QPointF(0, 150));
    expectPoint(scroller->convertPointFromView(QPointF(10, 150), nullptr), QPointF(10, 300));
    // The drawn item follows the model.
    expectPoint(row->mapToScene(QPointF(0, 0)), QPointF(0, 150));
}

TEST(View, ConvertsBetweenAnyTwoViews) {
    TestWindow window(QRectF(0, 0, 400, 400));
    auto* a = new View(QRectF(10, 10, 100, 100));
    auto* b = new View(QRectF(200, 50, 100, 100));
    window.addSubview(a);
    window.addSubview(b);
    auto* inA = new View(QRectF(5, 5, 20, 20));
    a->addSubview(inA);
    // To undo the turn for window (15, 15), take the offset from b's centre, (-235, -85), turn it
    // back to (-85, 235) and add b's inner centre (50, 50), which gives (-35, 285).
    b->setTransform(QTransform().rotate(90));

    const struct {
        const char* name;
        const View* from;
        const View* to;
        QPointF point;
        QPointF expected;
    } cases[] = {
        {"child to window", inA, nullptr, {0, 0}, {15, 15}},
        // b turns 90 degrees about its centre (250, 100): window (15, 15) is b's (-35, 285).
        {"child to a rotated view", inA, b, {0, 0}, {-35, 285}},
        {"window to child", nullptr, inA, {15, 15}, {0, 0}},
        {"same view", a, a, {3, 4}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no view to call when the point starts in window coordinates, so this case goes
        // through the target's convertPointFromView and skips the round trip.
        if (!c.from) {
            expectPoint(c.to->convertPointFromView(c.point, nullptr), c.expected);
            continue;
        }
        const QPointF there = c.from->convertPointToView(c.point, c.to);
        expectPoint(there, c.expected);
        // Converting back must return the starting point, which checks the inverse, the rotated
        // case included.
        expectPoint(c.from->convertPointFromView(there, c.to), c.point);
    }
    // Rectangles convert as the box around their corners.
    expectRect(b->convertRectToView(QRectF(0, 0, 100, 100), nullptr), QRectF(200, 50, 100, 100));
    // Naming the window must give the same coordinates as the null shorthand used above.
    expectRect(inA->convertRectToView(QRectF(0, 0, 20, 20), &window), QRectF(15, 15, 20, 20));
    expectRect(window.convertRectToView(QRectF(15, 15, 20, 20), inA), QRectF(0, 0, 20, 20));
}

TEST(View, ProjectiveTransformMapsThroughPerspective) {
    TestWindow window(QRectF(0, 0, 400, 400));
    auto* cover = new View(QRectF(100, 100, 100, 150));
    window.addSubview(cover);
    // The anchor on the left edge makes that edge the hinge of the turn. Changing the anchor moves
    // the frame, so the frame is set again right after it.
    cover->setAnchorPoint(QPointF(0, 0.5));
    cover->setFrame(QRectF(100, 100, 100, 150));
    QMatrix4x4 m = geometry::perspective(500);
    // The turn is combined into the perspective matrix, so points are first turned out of the
    // plane and then projected. The hinge lies on the turning axis, gains no depth and therefore
    // keeps its place.
    m = geometry::rotated(m, -M_PI / 4, 0, 1, 0);
    cover->setTransform3D(m);
    // The hinge (left edge) stays put; the far edge comes nearer to the eye and grows.
    expectPoint(cover->convertPointToView(QPointF(0, 75), nullptr), QPointF(100, 175));
    const QPointF topRight = cover->convertPointToView(QPointF(100, 0), nullptr);
    const QPointF bottomRight = cover->convertPointToView(QPointF(100, 150), nullptr);
    // The 45 degree turn narrows the 100 points of width to about 71 and perspective then enlarges
    // the near edge somewhat. The checks are bounds, since just the direction of both effects
    // matters here.
    EXPECT_LT(topRight.x(), 200);
    EXPECT_GT(bottomRight.y() - topRight.y(), 150);
    // The round trip through the inverse comes back.
    expectPoint(cover->convertPointFromView(topRight, nullptr), QPointF(100, 0));
    // Edge-on: nothing left to see but the hinge.
    cover->setTransform3D(geometry::rotation(-M_PI / 2, 0, 1, 0));
    // A quarter turn leaves 100 * cos(90 degrees) = 0 points of width. QMatrix4x4 holds
    // single-precision numbers, hence the wider margin.
    EXPECT_NEAR(cover->frame().width(), 0, 1e-3);
}

// Each step starts from the order the step before it left, so the expected strings change if a
// step is moved or added. The digits are the tags, from the back to the front.
TEST(View, SubviewOrderOperations) {
    View parent(QRectF(0, 0, 100, 100));
    std::vector<View*> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(new View);
        v.back()->setTag(i);
    }
    const auto order = [&parent] {
        std::string s;
        for (View* sub : parent.subviews()) {
            s += std::to_string(sub->tag());
        }
        return s;
    };
    parent.addSubview(v[0]);
    parent.addSubview(v[1]);
    parent.insertSubview(v[2], 0);
    EXPECT_EQ(order(), "201");
    // Above means directly after in the list: 3 goes behind 2's place in "201" and gives "2301".
    parent.insertSubviewAbove(v[3], v[2]);
    EXPECT_EQ(order(), "2301");
    parent.bringSubviewToFront(v[2]);
    EXPECT_EQ(order(), "3012");
    parent.sendSubviewToBack(v[1]);
    EXPECT_EQ(order(), "1302");
    // Below means directly before: 2 leaves the end of "1302" and returns just in front of 3.
    parent.insertSubviewBelow(v[2], v[3]);
    EXPECT_EQ(order(), "1230");
    parent.exchangeSubviewAtIndex(0, 3);
    EXPECT_EQ(order(), "0231");
    // View 1 is already last, so taking it out and clamping index 99 to the end gives the same
    // order.
    parent.insertSubview(v[1], 99); // clamped to the end
    EXPECT_EQ(order(), "0231");
    parent.exchangeSubviewAtIndex(0, 7); // out of range: nothing
    EXPECT_EQ(order(), "0231");
    // Stacking follows the order.
    EXPECT_LT(v[0]->zValue(), v[2]->zValue());
    EXPECT_LT(v[3]->zValue(), v[1]->zValue());
    // zPosition lifts a view above later siblings.
    v[0]->setZPosition(1);
    // View 0 is first in the list and view 1 last, so without the zPosition the comparison would
    // be the other way round.
    EXPECT_GT(v[0]->zValue(), v[1]->zValue());
    // Cycles are refused.
    v[2]->addSubview(&parent);
    // Adding the parent beneath its own child would make a loop. The call must leave both ends
    // alone, and a view added to itself must stay where it was.
    EXPECT_EQ(parent.superview(), nullptr);
    v[2]->addSubview(v[2]);
    EXPECT_EQ(v[2]->superview(), &parent);
}

TEST(View, MovingViewsCallsTheHooksInOrder) {
    std::vector<std::string> log;
    TestWindow window(QRectF(0, 0, 100, 100));
    auto* container = new HookView(&log, "container");
    auto* child = new HookView(&log, "child");
    container->addSubview(child);
    // Without a window on either side, no window hooks are called. The superview hears of the new
    // subview last, once the child has been told.
    EXPECT_EQ(log,
              (std::vector<std::string>{"child.willMoveToSuperview", "child.didMoveToSuperview",
                                        "container.didAddSubview"}));
    EXPECT_EQ(child->window(), nullptr);

    log.clear();
    window.addSubview(container);
    // The will hooks run through the whole subtree before any did hook, and a view comes before
    // its subviews. The window is a plain TestWindow, so its own didAddSubview does not reach the
    // log.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "container.willMoveToSuperview", "container.willMoveToWindow",
                       "child.willMoveToWindow", "container.didMoveToSuperview",
                       "container.didMoveToWindow", "child.didMoveToWindow"}));
    EXPECT_EQ(child->window(), &window);

    log.clear();
    // Taking a view hands its ownership to the caller, who must keep the pointer for the container
    // to survive the checks below.
    std::unique_ptr<View> taken = container->takeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "container.willMoveToSuperview(nil)", "container.willMoveToWindow(nil)",
                       "child.willMoveToWindow(nil)", "container.didMoveToSuperview",
                       "container.didMoveToWindow", "child.didMoveToWindow"}));
    EXPECT_EQ(child->window(), nullptr);
}

TEST(View, RemovedViewsNobodyKeepsAreDeletedAtTheNextTurn) {
    View parent(QRectF(0, 0, 100, 100));
    // A QPointer turns null when its object is destroyed, so it can tell whether a view still
    // exists without touching freed memory.
    QPointer<View> forgotten = new View;
    QPointer<View> readded = new View;
    QPointer<View> kept = new View;
    QObject keeper;
    // Having a QObject parent is what counts as being kept: such a view is left to its keeper when
    // it is removed from the tree.
    kept->setParent(&keeper);
    parent.addSubview(forgotten);
    parent.addSubview(readded);
    parent.addSubview(kept);

    forgotten->removeFromSuperview();
    readded->removeFromSuperview();
    kept->removeFromSuperview();
    // The removal has already marked this view for deletion, so adding it again within the turn
    // has to cancel that.
    parent.addSubview(readded); // claimed again before the turn ends
    ASSERT_TRUE(forgotten);     // still there within the same turn

    testsupport::processEvents();
    EXPECT_FALSE(forgotten);
    ASSERT_TRUE(readded);
    EXPECT_EQ(readded->superview(), &parent);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->superview(), nullptr);

    // Unlike removeFromSuperview, this passes ownership to the caller, so another turn must not
    // delete the view. It goes as soon as the pointer is reset.
    std::unique_ptr<View> taken = readded->takeFromSuperview();
    testsupport::processEvents();
    EXPECT_TRUE(readded);
    taken.reset();
    EXPECT_FALSE(readded);
}

TEST(View, DeletingASuperviewDeletesItsSubtree) {
    QPointer<View> child;
    QPointer<View> grandchild;
    {
        View parent;
        child = new View;
        grandchild = new View;
        parent.addSubview(child);
        child->addSubview(grandchild);
    }
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandchild);

    // A kept view deleted by its keeper leaves its superview cleanly.
    View parent;
    auto keeper = std::make_unique<QObject>();
    QPointer<View> kept = new View;
    kept->setParent(keeper.get());
    parent.addSubview(kept);
    // The view dies while it is still in the parent's list. The entry must go with it, or the
    // parent would later reach a destroyed view.
    keeper.reset();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(parent.subviews().empty());
}

TEST(View, RemovingFromASceneTopLevel) {
    QGraphicsScene scene;
    TestWindow* window = new TestWindow(QRectF(0, 0, 100, 100));
    // The scene takes ownership of a top-level item, so the window is not deleted here. The child
    // taken out belongs to the caller instead and must have lost both its scene and its parent
    // item.
    scene.addItem(window);
    auto* child = new View(QRectF(0, 0, 10, 10));
    window->addSubview(child);
    EXPECT_EQ(child->scene(), &scene);
    std::unique_ptr<View> taken = child->takeFromSuperview();
    EXPECT_EQ(taken->scene(), nullptr);
    EXPECT_EQ(taken->parentItem(), nullptr);
}

TEST(View, HitTestingSkipsViewsThatTakeNoTouches) {
    TestWindow window(QRectF(0, 0, 300, 300));
    auto* back = new View(QRectF(0, 0, 200, 200));
    auto* front = new View(QRectF(50, 50, 100, 100));
    window.addSubview(back);
    window.addSubview(front);
    auto* outside = new View(QRectF(250, 0, 100, 100)); // sticks out of back? no: own parent
    back->addSubview(outside);                          // lies outside back's bounds

    // The expected view is the deepest one that accepts the point. A view that refuses touches
    // lets them through to whatever lies behind it, and the window answers where no subview does.
    // The right edge does not belong to a view: x 299 would be inside a width of 300, x 300 is
    // not.
    const struct {
        const char* name;
        std::function<void()> setup;
        QPointF point;
        View* expected;
    } cases[] = {
        {"front wins", [] {}, {60, 60}, front},
        {"behind front", [] {}, {10, 10}, back},
        {"outside its superview is not hit", [] {}, {260, 10}, &window},
        {"hidden front", [front] { front->setHidden(true); }, {60, 60}, back},
        {"transparent front", [front] { front->setAlpha(0.005); }, {60, 60}, back},
        {"front takes no touches",
         [front] { front->setUserInteractionEnabled(false); },
         {60, 60},
         back},
        {"zPosition puts back in front", [back] { back->setZPosition(1); }, {60, 60}, back},
        {"outside the window", [] {}, {-1, 10}, nullptr},
        {"right edge is outside", [] {}, {300, 10}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so each starts by undoing what an earlier set-up may have
        // changed. A new case that alters another property needs its reset here too.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        back->setZPosition(0);
        c.setup();
        EXPECT_EQ(window.hitTest(c.point, nullptr), c.expected);
    }
}

// The hit test asks pointInside rather than the bounds, so a small control can take touches around
// itself. The 10-point button at 50 answers from 30 to 80: (40, 40) reaches it and (20, 20) falls
// to the window.
TEST(View, PointInsideCanBeWidened) {
    class Wide : public View {
    public:
        using View::View;
        bool pointInside(const QPointF& p, Event*) override {
            return bounds().adjusted(-20, -20, 20, 20).contains(p);
        }
    };
    TestWindow window(QRectF(0, 0, 200, 200));
    auto* button = new Wide(QRectF(50, 50, 10, 10));
    window.addSubview(button);
    EXPECT_EQ(window.hitTest(QPointF(40, 40), nullptr), button);
    EXPECT_EQ(window.hitTest(QPointF(20, 20), nullptr), &window);
}

TEST(View, HitTestingFollowsTransforms) {
    TestWindow window(QRectF(0, 0, 200, 200));
    auto* bar = new View(QRectF(50, 90, 100, 20));
    window.addSubview(bar);
    bar->setTransform(QTransform().rotate(90)); // now 20 wide and 100 high about (100, 100)
    // The turned bar covers x 90 to 110 and y 50 to 150. The first point is inside that but
    // outside the untransformed frame, the second is the reverse.
    EXPECT_EQ(window.hitTest(QPointF(100, 60), nullptr), bar);
    EXPECT_EQ(window.hitTest(QPointF(60, 100), nullptr), &window);
}

TEST(View, LayoutRunsOnceAtTheNextTurnTopDown) {
    std::vector<std::string> log;
    auto* parent = new HookView(&log, "parent");
    auto* child = new HookView(&log, "child");
    parent->addSubview(child);
    // New views and added subviews may already have asked for layout. This turn gets that done, so
    // the log below holds just what the test causes.
    testsupport::processEvents();
    log.clear();

    // The child is marked first and the parent twice, yet each must be laid out once, the parent
    // before the child. A parent may resize its subviews, which is why the order runs downwards.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    parent->setNeedsLayout();
    EXPECT_TRUE(log.empty());
    testsupport::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layoutSubviews", "child.layoutSubviews"}));

    log.clear();
    parent->setBounds(QRectF(0, 0, 50, 50)); // a size change asks for layout
    child->layoutIfNeeded();                 // lays out the marked ancestor too
    // The climb from the child finds the parent's mark and clears it at once. The child was not
    // marked, so it is not laid out, and the next turn has nothing left to do.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layoutSubviews"}));
    testsupport::processEvents();
    EXPECT_EQ(log.size(), 1u);
    // This parent has no superview to delete it, so the test does, while the log still exists.
    delete parent;
}

TEST(View, AutoresizingFollowsTheMask) {
    // The parent grows by 100 across and 50 down. Flexible parts share the growth in proportion to
    // their size: with left 10 and right 60 flexible, the left margin takes 100 * 10 / 70. With
    // all three parts flexible, 10 + 30 + 60 = 100 doubles to 200, so each part doubles.
    const struct {
        const char* name;
        unsigned mask;
        QRectF
            expected; // child starts at (10, 20, 30, 40) in a 100 x 100 parent grown to 200 x 150
    } cases[] = {
        {"none", View::AutoresizingNone, {10, 20, 30, 40}},
        {"flexible width", View::FlexibleWidth, {10, 20, 130, 40}},
        {"flexible height", View::FlexibleHeight, {10, 20, 30, 90}},
        {"flexible left", View::FlexibleLeftMargin, {110, 20, 30, 40}},
        {"flexible top", View::FlexibleTopMargin, {10, 70, 30, 40}},
        {"left and right share",
         View::FlexibleLeftMargin | View::FlexibleRightMargin,
         {10 + 100 * 10.0 / 70, 20, 30, 40}},
        {"width and height", View::FlexibleWidth | View::FlexibleHeight, {10, 20, 130, 90}},
        {"all three across",
         View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin,
         {20, 20, 60, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View parent(QRectF(0, 0, 100, 100));
        auto* child = new View(QRectF(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent.addSubview(child);
        // Resizing the parent is what applies the mask, so the mask and the child's frame have to
        // be in place before it.
        parent.setFrame(QRectF(0, 0, 200, 150));
        expectRect(child->frame(), c.expected);
    }
    // Switched off on the parent: nothing moves.
    View parent(QRectF(0, 0, 100, 100));
    parent.setAutoresizesSubviews(false);
    auto* child = new View(QRectF(10, 20, 30, 40));
    child->setAutoresizingMask(View::FlexibleWidth);
    parent.addSubview(child);
    parent.setFrame(QRectF(0, 0, 200, 100));
    expectRect(child->frame(), QRectF(10, 20, 30, 40));
}

TEST(View, SizeToFitUsesSizeThatFitsAndKeepsTheOrigin) {
    class Fitting : public View {
    public:
        using View::View;
        // Ignores the size offered, so sizeToFit must take this result as it is.
        QSizeF sizeThatFits(const QSizeF&) const override { return {42, 17}; }
    };
    Fitting view(QRectF(5, 6, 100, 100));
    view.sizeToFit();
    expectRect(view.frame(), QRectF(5, 6, 42, 17));
    View plain(QRectF(0, 0, 30, 40));
    // By default a view asks for its present size, whatever is offered.
    EXPECT_EQ(plain.sizeThatFits(QSizeF(1, 1)), QSizeF(30, 40));
}

// A view without a tint of its own takes the nearest ancestor's, or the default blue if none is
// set. A change runs down the tree and stops at a view that has its own tint.
TEST(View, TintColorInheritsAndNotifies) {
    class Tinted : public View {
    public:
        int changes = 0;

    protected:
        void tintColorDidChange() override { ++changes; }
    };
    View root;
    auto* mid = new Tinted;
    auto* leaf = new Tinted;
    root.addSubview(mid);
    mid->addSubview(leaf);
    EXPECT_EQ(leaf->tintColor(), QColor(0, 122, 255));
    root.setTintColor(Qt::red);
    EXPECT_EQ(leaf->tintColor(), QColor(Qt::red));
    // Joining the tree has not counted as a change; the count comes from the root's new colour
    // alone.
    EXPECT_EQ(leaf->changes, 1);
    mid->setTintColor(Qt::green);
    EXPECT_EQ(leaf->tintColor(), QColor(Qt::green));
    root.setTintColor(Qt::blue); // mid keeps its own, so leaf hears nothing
    // The second change came from mid turning green.
    EXPECT_EQ(leaf->changes, 2);
    EXPECT_EQ(leaf->tintColor(), QColor(Qt::green));
}

TEST(View, ViewWithTagSearchesDepthFirst) {
    View root;
    root.setTag(1);
    auto* a = new View;
    auto* b = new View;
    auto* deep = new View;
    a->setTag(2);
    b->setTag(3);
    deep->setTag(3);
    root.addSubview(a);
    root.addSubview(b);
    a->addSubview(deep);
    // The search includes the view it starts from.
    EXPECT_EQ(root.viewWithTag(1), &root);
    // Both b and deep carry tag 3. Deep is found first because the whole subtree of a is searched
    // before b, although b is nearer to the root.
    EXPECT_EQ(root.viewWithTag(3), deep);
    EXPECT_EQ(root.viewWithTag(9), nullptr);
}

TEST(View, TouchesGoUpTheResponderChain) {
    class Catcher : public View {
    public:
        std::vector<std::string> seen;
        void touchesBegan(const platform::TouchSet&, Event*) override { seen.push_back("began"); }
        void touchesEnded(const platform::TouchSet&, Event*) override { seen.push_back("ended"); }
    };
    Catcher root;
    auto* mid = new View;
    auto* leaf = new View;
    root.addSubview(mid);
    mid->addSubview(leaf);
    platform::Touch touch(1, QPointF(1, 1), 0);
    Event event;
    event.setAllTouches({&touch});
    // Calling the leaf directly leaves hit testing out. The leaf and mid do not handle touches, so
    // each call is passed up until the root records it. The move is overridden nowhere in this
    // tree, so it leaves no entry.
    leaf->touchesBegan({&touch}, &event);
    leaf->touchesMoved({&touch}, &event);
    leaf->touchesEnded({&touch}, &event);
    EXPECT_EQ(root.seen, (std::vector<std::string>{"began", "ended"}));
}

TEST(View, OneFirstResponderAtATime) {
    class Editor : public View {
    public:
        bool refuseToResign = false;
        int taken = 0;
        bool canBecomeFirstResponder() const override { return true; }
        bool canResignFirstResponder() const override { return !refuseToResign; }

    protected:
        // The counter tells a forced loss from a willing one: it rises when the state is taken
        // away without asking, not when the editor agrees to resign.
        void firstResponderWasTaken() override { ++taken; }
    };
    View root;
    auto* a = new Editor;
    auto* b = new Editor;
    auto* plain = new View;
    root.addSubview(a);
    root.addSubview(b);
    root.addSubview(plain);
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(a->becomeFirstResponder());
    // The editor a agrees to resign here, so b takes over and a's taken count stays 0, as the
    // check for 1 further down shows.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(View::currentFirstResponder(), b);
    b->refuseToResign = true;
    // A holder that refuses blocks both another view's request and an unforced endEditing. The
    // forced call overrides the refusal and reports it through b's counter.
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_FALSE(root.endEditing(false));
    EXPECT_TRUE(root.endEditing(true));
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
    EXPECT_EQ(b->taken, 1);
    // A first responder that leaves the tree, or whose ancestor does, stops being one.
    b->refuseToResign = false;
    EXPECT_TRUE(a->becomeFirstResponder());
    // The pointer keeps the view alive after it has left, so its counter can still be read.
    std::unique_ptr<View> gone = a->takeFromSuperview();
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
    EXPECT_EQ(a->taken, 1);
    auto* box = new View;
    root.addSubview(box);
    auto* inner = new Editor;
    box->addSubview(inner);
    EXPECT_TRUE(inner->becomeFirstResponder());
    // The editor itself stays in its box here; it is the box that leaves the tree. Leaving has to
    // look through the subtree for the first responder.
    std::unique_ptr<View> boxGone = box->takeFromSuperview();
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
    EXPECT_EQ(inner->taken, 1);
}

TEST(View, DrawsBackgroundBorderAndRoundedClipping) {
    View card(QRectF(0, 0, 40, 40));
    card.setBackgroundColor(Qt::red);
    card.setCornerRadius(10);
    card.setClipsToBounds(true);
    card.setBorderWidth(1);
    card.setBorderColor(Qt::blue);
    // Larger than the card on every side, so where the green ends is decided by the clip alone.
    auto* fill = new View(QRectF(-10, -10, 60, 60));
    fill->setBackgroundColor(Qt::green);
    card.addSubview(fill);

    const QImage image = renderToImage(card, 2);
    // The corner is cut away and antialiased along the curve.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    int blended = 0;
    // At 2x the corner radius is 20 pixels and the curve crosses the diagonal about 5.9 pixels in,
    // so these pixels straddle it. A hard clip would leave just the pure colours.
    for (int i = 3; i <= 8; ++i) {
        const QColor c = image.pixelColor(i, i);
        const bool pure = c == QColor(Qt::white) || c == QColor(Qt::blue) || c == QColor(Qt::red) ||
                          c == QColor(Qt::green);
        blended += pure ? 0 : 1;
    }
    EXPECT_GT(blended, 0);
    // The child is clipped to the rounded bounds but fills the middle.
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::green));
    // The border sits inside the edge, above the child: two device pixels at 2x.
    EXPECT_EQ(image.pixelColor(40, 0), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(40, 1), QColor(Qt::blue));
    // The row below the two border rows must be pure green, so the border neither spreads inwards
    // nor leaves a gap.
    EXPECT_EQ(image.pixelColor(40, 2), QColor(Qt::green));
}

// Half a point is one pixel at 2x. It must fill row 0 fully and leave row 1 alone; a line centred
// on the edge would smear over its neighbours.
TEST(View, HairlineBorderIsOneCrispDevicePixel) {
    View line(QRectF(0, 0, 20, 20));
    line.setBorderWidth(0.5);
    line.setBorderColor(Qt::black);
    const QImage image = renderToImage(line, 2);
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::white));
}

TEST(View, AlphaMultipliesDownTheTree) {
    View root(QRectF(0, 0, 10, 10));
    auto* mid = new View(QRectF(0, 0, 10, 10));
    auto* leaf = new View(QRectF(0, 0, 10, 10));
    root.addSubview(mid);
    mid->addSubview(leaf);
    mid->setAlpha(0.5);
    leaf->setAlpha(0.5);
    leaf->setBackgroundColor(Qt::black);
    // 0.5 * 0.5 = 0.25, and a quarter of black over white leaves 255 * 0.75, about 191.
    EXPECT_NEAR(leaf->effectiveOpacity(), 0.25, 1e-6);
    const QImage image = renderToImage(root, 1);
    EXPECT_NEAR(image.pixelColor(5, 5).red(), 191, 2); // white under a quarter of black
}

// A view keeps its own hidden state while its superview is hidden: a reused cell is set up
// while it waits hidden in its pool, and what it hid then stays hidden once it shows again.
TEST(View, HiddenStateSetUnderAHiddenSuperviewHolds) {
    const struct {
        const char* name;
        bool hiddenBefore;
        bool setWhileParentHidden;
        QColor drawn;
    } cases[] = {
        {"hidden while the superview was", false, true, Qt::white},
        {"shown while the superview was", true, false, Qt::black},
        {"hidden before, left alone", true, true, Qt::white},
    };
    for (const auto& c : cases) {
        View root(QRectF(0, 0, 10, 10));
        auto* cell = new View(QRectF(0, 0, 10, 10));
        auto* dot = new View(QRectF(0, 0, 10, 10));
        dot->setBackgroundColor(Qt::black);
        root.addSubview(cell);
        cell->addSubview(dot);
        // The order is the point of this test: the dot's state is set, the cell hides, the dot's
        // state is set again while it cannot be seen, and the cell shows. The last value set on
        // the dot must win.
        dot->setHidden(c.hiddenBefore);
        cell->setHidden(true);
        dot->setHidden(c.setWhileParentHidden);
        cell->setHidden(false);
        EXPECT_EQ(dot->isHidden(), c.setWhileParentHidden) << c.name;
        EXPECT_EQ(renderToImage(root, 1).pixelColor(5, 5), c.drawn) << c.name;
    }
}

TEST(View, ContentsFollowTheContentMode) {
    QImage pixels(10, 10, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    View view(QRectF(0, 0, 40, 20));
    view.setContents(platform::Image(pixels, 1));
    view.setContentMode(platform::ContentMode::ScaleAspectFit);
    QImage image = renderToImage(view, 1);
    // Fitting the square picture into 40 x 20 gives 20 x 20 in the middle, from x 10 to 30. So x
    // 20 is red and x 5 stays white until ScaleToFill stretches the picture over the full width.
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
    view.setContentMode(platform::ContentMode::ScaleToFill);
    image = renderToImage(view, 1);
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::red));
}

TEST(View, ShadowAndMaskComposite) {
    View root(QRectF(0, 0, 60, 60));
    auto* box = new View(QRectF(10, 10, 20, 20));
    box->setBackgroundColor(Qt::black);
    box->setShadowOpacity(1);
    box->setShadowOffset(QSizeF(10, 10));
    box->setShadowRadius(0);
    box->setShadowColor(Qt::red);
    root.addSubview(box);
    QImage image = renderToImage(root, 1);
    // The box covers 10 to 30 and its shadow, shifted by 10, covers 20 to 40, so (35, 35) lies in
    // the shadow alone. With radius 0 the shadow colour is exact.
    EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::red)); // the shadow, offset
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::black));

    // A mask keeps only where it is opaque.
    box->setShadowOpacity(0);
    // The mask is placed in the box's own coordinates, so it keeps the left half: x 10 to 20 in
    // the root. That leaves (12, 15) black and cuts away (25, 15).
    auto* mask = new View(QRectF(0, 0, 10, 20));
    mask->setBackgroundColor(Qt::black);
    box->setMaskView(mask);
    image = renderToImage(root, 1);
    EXPECT_EQ(image.pixelColor(12, 15), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(25, 15), QColor(Qt::white));
}

TEST(View, KeyPathsReadAndWriteParts) {
    View view(QRectF(0, 0, 100, 50));
    view.setValueForKeyPath(QStringLiteral("position.x"), 200.0);
    // Writing one part must keep the others: y stays at 25 from the original frame.
    expectPoint(view.position(), QPointF(200, 25));
    view.setValueForKeyPath(QStringLiteral("bounds.size"), QSizeF(10, 20));
    EXPECT_EQ(view.bounds().size(), QSizeF(10, 20));
    view.setValueForKeyPath(QStringLiteral("transform.rotation.z"), M_PI / 2);
    EXPECT_NEAR(view.valueForKeyPath(QStringLiteral("transform.rotation.z")).toDouble(), M_PI / 2,
                1e-6);
    // The scale is written over an existing turn, and the checks below read both back. A setter
    // that replaced the whole transform would lose the rotation.
    view.setValueForKeyPath(QStringLiteral("transform.scale"), 2.0);
    EXPECT_NEAR(view.valueForKeyPath(QStringLiteral("transform.scale.x")).toDouble(), 2, 1e-5);
    EXPECT_NEAR(view.valueForKeyPath(QStringLiteral("transform.rotation")).toDouble(), M_PI / 2,
                1e-5);
    view.setValueForKeyPath(QStringLiteral("opacity"), 0.25);
    EXPECT_EQ(view.alpha(), 0.25);
    // An unknown path gives an invalid QVariant instead of a default number.
    EXPECT_FALSE(view.valueForKeyPath(QStringLiteral("noSuchThing")).isValid());
}

// A scene draws items one by one, while a snapshot walks the tree itself. The tree here has
// clipping, rounding, a border, a turn and a shadow, so both ways have to agree on each of them.
TEST(View, SceneDrawsWhatSnapshotsDraw) {
    QGraphicsScene scene(0, 0, 100, 100);
    auto* root = new TestWindow(QRectF(0, 0, 100, 100));
    root->setBackgroundColor(Qt::white);
    scene.addItem(root);
    auto* card = new View(QRectF(10, 10, 60, 50));
    card->setBackgroundColor(QColor(30, 120, 200));
    card->setCornerRadius(12);
    card->setClipsToBounds(true);
    card->setBorderWidth(2);
    card->setBorderColor(Qt::black);
    root->addSubview(card);
    auto* inner = new View(QRectF(-5, 20, 80, 40));
    inner->setBackgroundColor(Qt::yellow);
    card->addSubview(inner);
    auto* tilted = new View(QRectF(60, 60, 30, 30));
    tilted->setBackgroundColor(Qt::red);
    tilted->setTransform(QTransform().rotate(30));
    tilted->setShadowOpacity(0.5);
    root->addSubview(tilted);

    QImage fromScene(200, 200, QImage::Format_ARGB32_Premultiplied);
    fromScene.fill(Qt::white);
    {
        QPainter painter(&fromScene);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 100-point scene onto 200 pixels, the same 2x scale as the snapshot below.
        scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 100, 100));
    }
    const QImage fromSnapshot = renderToImage(*root, 2);
    int different = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QColor a = fromScene.pixelColor(x, y);
            const QColor b = fromSnapshot.pixelColor(x, y);
            // A pixel counts as different when any channel is off by more than 40, which lets
            // slightly different edge blends pass. Fewer than 200 of the 40,000 pixels may differ.
            if (std::abs(a.red() - b.red()) > 40 || std::abs(a.green() - b.green()) > 40 ||
                std::abs(a.blue() - b.blue()) > 40) {
                ++different;
            }
        }
    }
    EXPECT_LT(different, 200);                                  // edge pixels may round differently
    EXPECT_EQ(fromScene.pixelColor(22, 22), QColor(Qt::white)); // the cut corner
    // Pixel (80, 100) is point (40, 50), inside the part of the yellow view that the card's clip
    // leaves.
    EXPECT_EQ(fromScene.pixelColor(80, 100), QColor(Qt::yellow));
}

namespace {

// A picture in two colours, top and bottom, of `side` pixels.
QImage twoColourPicture(int side) {
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(30, 120, 200));
    QPainter painter(&picture);
    // The bottom part takes side - side / 2 rows, so an odd side leaves no row uncovered. The two
    // colours are repeated in softPixels and in the checks below and must be changed together.
    painter.fillRect(QRect(0, side / 2, side, side - side / 2), QColor(200, 60, 40));
    return picture;
}

// A white root holding a picture clipped round, `side` points wide, on whole device pixels at
// 1x, 2x and 3x, which draws nothing else; `layered` adds an empty subview, which takes the
// disc through an offscreen layer.
std::unique_ptr<TestWindow> discTree(bool layered, qreal side = 45) {
    auto root = std::make_unique<TestWindow>(QRectF(0, 0, side + 15, side + 15));
    root->setBackgroundColor(Qt::white);
    auto* disc = new platform::ImageView(QRectF(5, 7, side, side));
    disc->setImage(platform::Image(twoColourPicture(64), 2));
    disc->setClipsToBounds(true);
    // Half the side as radius turns the square view into a circle.
    disc->setCornerRadius(side / 2);
    root->addSubview(disc);
    if (layered) {
        disc->addSubview(new View(QRectF(10, 10, 5, 5)));
    }
    return root;
}

// Draws the root through a scene and then gives it back. The scene owns the items added to it, so
// the root has to be removed before the scene ends, or it would be deleted here and again by the
// caller's pointer.
QImage sceneImage(View& root, qreal scale) {
    QGraphicsScene scene(root.bounds());
    scene.addItem(&root);
    QImage image((root.bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(image.rect()), root.bounds());
    }
    scene.removeItem(&root);
    return image;
}

// The largest gap in red, green or blue between two pictures; alpha is left out. The loops run
// over the first picture's size, so both must be equally large.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            largest = std::max(largest, d);
        }
    }
    return largest;
}

// Counts pixels that are neither white nor one of the picture's two colours. Those are blends,
// mostly along the round edge, so a hard clip gives a low count.
int softPixels(const QImage& image) {
    int soft = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            soft += c != QColor(Qt::white) && c != QColor(30, 120, 200) && c != QColor(200, 60, 40)
                        ? 1
                        : 0;
        }
    }
    return soft;
}

} // namespace

// A rounded view that draws only its own picture is clipped by the painter's soft clip path
// rather than through a layer where it is large (the 100-point disc at 3x; smaller ones go
// through a layer, which is cheaper for them); the picture must be the layer's, snapshot and
// scene alike.
TEST(View, ARoundedViewDrawingOnlyItselfClipsAsItsLayerWould) {
    // Two sizes at three scales cover both sides of the choice between clip path and layer.
    for (const qreal side : {45.0, 100.0}) {
        for (const qreal scale : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << side << " points at " << scale);
            const auto direct = discTree(false, side);
            const auto layered = discTree(true, side);
            const QImage directImage = renderToImage(*direct, scale);
            // The layered twin looks the same but is sent through a layer, so it serves as the
            // reference. A difference of 2 per channel allows for rounding in the blends.
            EXPECT_LE(largestChannelDifference(directImage, renderToImage(*layered, scale)), 2);
            EXPECT_LE(
                largestChannelDifference(sceneImage(*direct, scale), sceneImage(*layered, scale)),
                2);
            // Cut round, with a soft edge, and whole inside.
            EXPECT_EQ(directImage.pixelColor(QPointF(7, 9).toPoint() * scale), QColor(Qt::white));
            // A quarter of the way down the disc lies well inside the circle and in the picture's
            // upper half, so the colour must be the pure first one.
            EXPECT_EQ(
                directImage.pixelColor((QPointF(5 + side / 2, 7 + side / 4) * scale).toPoint()),
                QColor(30, 120, 200));
            // The edge's length in pixels grows with the scale, and so does the number of blends
            // asked for.
            EXPECT_GT(softPixels(directImage), 20 * scale);
        }
    }
    // A painter that does not antialias would clip hard: the layer keeps the edge soft.
    const auto direct = discTree(false);
    // The 45-point tree is 60 points wide, which makes 120 pixels at 2x. The painter below is left
    // without the antialiasing hint on purpose.
    QImage plain(120, 120, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        painter.scale(2, 2);
        direct->render(painter);
    }
    EXPECT_GT(softPixels(plain), 40);
}

// Clipping softly in one go is right just for a single drawing. With two opaque drawings, an edge
// pixel half covered by the clip would keep 0.5 * 0.5 = 0.25 of what lies beneath instead of 0.5.
// Anything that adds a second drawing must therefore choose the layer, while a hidden subview or a
// fully transparent background adds none.
TEST(View, OnlyARoundClipOverASingleDrawingSkipsTheLayer) {
    // The change is applied to a plain round picture view, so each case differs from the first in
    // one respect.
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool antialiased;
        bool direct;
    };
    const Case cases[] = {
        {"its picture alone", [](View&) {}, true, true},
        {"a painter that does not antialias", [](View&) {}, false, false},
        {"a background beneath", [](View& v) { v.setBackgroundColor(Qt::green); }, true, false},
        {"a see-through background", [](View& v) { v.setBackgroundColor(Qt::transparent); }, true,
         true},
        {"contents beneath",
         [](View& v) { v.setContents(platform::Image(twoColourPicture(4), 1)); }, true, false},
        {"a subview above", [](View& v) { v.addSubview(new View(QRectF(0, 0, 4, 4))); }, true,
         false},
        {"a hidden subview",
         [](View& v) {
             auto* sub = new View(QRectF(0, 0, 4, 4));
             v.addSubview(sub);
             sub->setHidden(true);
         },
         true, true},
        {"a border above", [](View& v) { v.setBorderWidth(1); }, true, false},
        {"a shadow", [](View& v) { v.setShadowOpacity(0.5); }, true, false},
        {"a mask", [](View& v) { v.setMaskView(new View(QRectF(0, 0, 10, 10))); }, true, false},
        {"square corners", [](View& v) { v.setCornerRadius(0); }, true, false},
    };
    // Gives the painter something to be active on. Nothing is drawn, so its contents do not
    // matter.
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ImageView disc(QRectF(0, 0, 45, 45));
        disc.setImage(platform::Image(twoColourPicture(64), 2));
        disc.setClipsToBounds(true);
        disc.setCornerRadius(22.5);
        c.change(disc);
        QPainter painter(&canvas);
        // The answer depends on the painter as well as on the view, so the hint has to be set
        // before asking.
        painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
        EXPECT_EQ(platform::ViewEffect::clipPathSuffices(disc, painter), c.direct);
    }
}

} // namespace viewtest
