/*
 * Builds layout rules through ConstraintMaker blocks and checks the frames they lead to. Making,
 * remaking or updating constraints lays the views out at once, so most tests read the frame
 * straight after the call; after a change of the superview's size the tests run
 * LayoutConstraint::layoutSubviews themselves. The fixture's superview and its two subviews, a and
 * b, are built anew for each test, and the expected numbers follow from their sizes. The last test
 * works on a view without a superview.
 */
#include "platform/components/ConstraintMaker.h"

#include "platform/views/ImageView.h"

#include <gtest/gtest.h>

namespace constraintmakertest {

namespace {

using platform::ConstraintMaker;
using platform::EdgeInsets;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::View;

// A 300 x 200 superview with two subviews it owns.
class ConstraintMakerTest : public ::testing::Test {
protected:
    // The subviews are created by the member initialisers, which run before this body. Adding a
    // first puts it ahead of b in the subview order, which the dependency test reverses.
    ConstraintMakerTest() {
        superview.addSubview(a);
        superview.addSubview(b);
    }
    View superview{QRectF(0, 0, 300, 200)};
    View* a = new View(QRectF(1, 2, 30, 40));
    View* b = new View(QRectF(5, 6, 7, 8));
};

TEST_F(ConstraintMakerTest, PinsToTheSuperview) {
    struct Case {
        const char* name;
        std::function<void(ConstraintMaker&)> block;
        QRectF expected;
    };
    // Expected frames are x, y, width, height in the 300 x 200 superview. The insets 1, 2, 3, 4
    // count as top, left, bottom, right, which gives x 2, y 1, width 300 - 2 - 4 = 294 and height
    // 200 - 1 - 3 = 196.
    const std::vector<Case> cases = {
        {"edges", [](ConstraintMaker& m) { m.edges().equalToSuperview(); }, {0, 0, 300, 200}},
        {"edges inset",
         [](ConstraintMaker& m) { m.edges().equalToSuperview().inset(10); },
         {10, 10, 280, 180}},
        {"insets per edge",
         [](ConstraintMaker& m) { m.edges().equalToSuperview().insets(EdgeInsets(1, 2, 3, 4)); },
         {2, 1, 294, 196}},
        {"offsets from right and bottom",
         [](ConstraintMaker& m) {
             // An offset without equalTo is measured from the same edge of the superview: the
             // right edge is at 290, and with a width of 50 x becomes 240.
             m.right().offset(-10);
             m.bottom().equalToSuperview().offset(-20);
             m.size().equalTo(50);
         },
         {240, 130, 50, 50}},
        {"centred with a fixed size",
         [](ConstraintMaker& m) {
             m.center().equalToSuperview();
             m.width().equalTo(100);
             m.height().equalTo(60);
         },
         {100, 70, 100, 60}},
        {"constant edge measured from the superview",
         [](ConstraintMaker& m) {
             m.left().equalTo(15);
             m.top().equalTo(25);
         },
         {15, 25, 30, 40}},
        {"title of a chart: centred, 10 inside both sides, 16 high",
         [](ConstraintMaker& m) {
             // Horizontally there is one rule more than needed, but they agree: edges at 10 and
             // 290 have their centre at 150. Vertically the centre 100 less half of 16 gives 92.
             m.center().equalToSuperview();
             m.left().equalToSuperview().offset(10);
             m.right().equalToSuperview().offset(-10);
             m.height().equalTo(16);
         },
         {10, 92, 280, 16}},
        {"half the superview's width",
         [](ConstraintMaker& m) {
             m.width().equalToSuperview().multipliedBy(0.5);
             m.left().top().equalToSuperview();
         },
         {0, 0, 150, 40}},
        {"centre and one edge give the size",
         [](ConstraintMaker& m) {
             // The centre is at 150 and the left edge at 100, so half the width is 50 and the
             // width 100. Nothing is said about y and height, which stay 2 and 40.
             m.centerX().equalToSuperview();
             m.left().equalToSuperview().offset(100);
         },
         {100, 2, 100, 40}},
    };
    for (const Case& c : cases) {
        // What a block leaves open keeps its value from the frame, so every row has to start from
        // the same one.
        a->setFrame(QRectF(1, 2, 30, 40));
        ConstraintMaker::remakeConstraints(*a, c.block);
        EXPECT_EQ(a->frame(), c.expected) << c.name;
    }
}

TEST_F(ConstraintMakerTest, PinsToASiblingAndEqualsItsSize) {
    ConstraintMaker::makeConstraints(*a, [](ConstraintMaker& m) {
        // The offset applies to both chained attributes, so a starts at (10, 10) and ends at (50,
        // 50).
        m.left().top().equalToSuperview().offset(10);
        m.size().equalTo(40);
    });
    ConstraintMaker::makeConstraints(*b, [this](ConstraintMaker& m) {
        // The right edge of a is at 50, and 8 more gives x 58. Where no attribute is named, as in
        // the next two lines, the same one of a is used.
        m.left().equalTo(*a, LayoutAttribute::Right).offset(8);
        m.top().equalTo(*a);
        m.size().equalTo(*a);
    });
    EXPECT_EQ(b->frame(), QRectF(58, 10, 40, 40));

    // Remaking drops the earlier rules of b. The centre of a is at x 30 and the doubled width is
    // 80, so x is 30 - 40 = -10; the top is 50 + 5 and the height 40 - 30.
    ConstraintMaker::remakeConstraints(*b, [this](ConstraintMaker& m) {
        m.top().equalTo(*a, LayoutAttribute::Bottom).offset(5);
        m.centerX().equalTo(*a);
        m.width().equalTo(*a).multipliedBy(2);
        m.height().equalTo(*a).offset(-30);
    });
    EXPECT_EQ(b->frame(), QRectF(-10, 55, 80, 10));
}

TEST_F(ConstraintMakerTest, SolvesInDependencyOrderOnEveryLayout) {
    // b reads a, and is listed before it among the subviews' rules.
    superview.bringSubviewToFront(a);
    ConstraintMaker::makeConstraints(*b, [this](ConstraintMaker& m) {
        m.top().equalTo(*a, LayoutAttribute::Bottom);
        m.left().right().equalTo(*a);
        m.bottom().equalToSuperview();
    });
    ConstraintMaker::makeConstraints(*a, [](ConstraintMaker& m) {
        m.left().right().top().equalToSuperview();
        m.height().equalToSuperview().multipliedBy(0.25);
    });
    // A quarter of 200 is 50, and b fills the rest from 50 to 200. Solving in list order would
    // place b from an outdated frame of a.
    EXPECT_EQ(a->frame(), QRectF(0, 0, 300, 50));
    EXPECT_EQ(b->frame(), QRectF(0, 50, 300, 150));

    superview.setFrame(QRectF(0, 0, 400, 400));
    LayoutConstraint::layoutSubviews(superview);
    EXPECT_EQ(a->frame(), QRectF(0, 0, 400, 100));
    EXPECT_EQ(b->frame(), QRectF(0, 100, 400, 300));
}

TEST_F(ConstraintMakerTest, UpdateReplacesOnlyTheAttributesNamed) {
    ConstraintMaker::makeConstraints(*a, [](ConstraintMaker& m) {
        m.left().top().equalToSuperview();
        m.width().equalTo(10);
        m.height().equalTo(20);
    });
    ConstraintMaker::updateConstraints(*a, [](ConstraintMaker& m) { m.width().equalTo(70); });
    EXPECT_EQ(a->frame(), QRectF(0, 0, 70, 20));
    // Still four rules: the new width took the place of the old one and was not added beside it.
    EXPECT_EQ(LayoutConstraint::constraintsOf(*a).size(), 4u);
}

TEST_F(ConstraintMakerTest, CyclesEndWithoutHanging) {
    ConstraintMaker::makeConstraints(
        *a, [this](ConstraintMaker& m) { m.left().equalTo(*b, LayoutAttribute::Right); });
    ConstraintMaker::makeConstraints(
        *b, [this](ConstraintMaker& m) { m.left().equalTo(*a, LayoutAttribute::Right); });
    LayoutConstraint::layoutSubviews(superview);
    // Each left edge depends on the other view's right edge, so no position is right and none is
    // checked. The sizes are not part of the cycle and must survive.
    EXPECT_EQ(a->frame().size(), QSizeF(30, 40));
    EXPECT_EQ(b->frame().size(), QSizeF(7, 8));
}

TEST_F(ConstraintMakerTest, UnfixedSizeTakesTheIntrinsicSize) {
    auto* image = new platform::ImageView(platform::Image::filled(Qt::red, QSizeF(24, 12)));
    superview.addSubview(image);
    ConstraintMaker::makeConstraints(*image,
                                     [](ConstraintMaker& m) { m.center().equalToSuperview(); });
    // The image's size of 24 x 12 is used, so the centre (150, 100) gives 150 - 12 = 138 and 100 -
    // 6 = 94.
    EXPECT_EQ(image->frame(), QRectF(138, 94, 24, 12));
}

TEST(ConstraintMakerDetachedTest, EdgesNeedASuperviewSizesDoNot) {
    View lonely(QRectF(0, 0, 10, 10));
    ConstraintMaker::makeConstraints(lonely, [](ConstraintMaker& m) {
        m.edges().equalToSuperview();
        m.width().equalTo(30);
    });
    const auto rules = LayoutConstraint::constraintsOf(lonely);
    // The four edge rules have nothing to refer to and are left out; only the constant width
    // remains.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].firstAttribute, LayoutAttribute::Width);
    EXPECT_EQ(rules[0].constant, 30);
    EXPECT_FALSE(rules[0].secondItem);
}

} // namespace

} // namespace constraintmakertest
