/*
 * Checks how LayoutConstraint turns rules between views into frames, using bare views without a
 * window. The tests build rules with a helper, attach them with addConstraints and run
 * layoutSubviews on the superview, after which they read the frames. The first test also calls
 * valueOf directly, to check the numbers the rules start from.
 */
#include "platform/components/LayoutConstraint.h"

#include <gtest/gtest.h>

namespace layoutconstrainttest {

namespace {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::View;

// With the default multiplier, the first attribute becomes the second one plus the constant: a
// superview width of 100 and a constant of -20 give 80.
LayoutConstraint rule(View* first, LayoutAttribute attribute, View* second,
                      LayoutAttribute secondAttribute, qreal constant = 0, qreal multiplier = 1) {
    LayoutConstraint c;
    c.firstItem = first;
    c.firstAttribute = attribute;
    c.secondItem = second;
    // Records that a second item was given, apart from the pointer itself, so a rule whose item
    // has gone can be told from one that had none.
    c.relatesToItem = second != nullptr;
    c.secondAttribute = secondAttribute;
    c.constant = constant;
    c.multiplier = multiplier;
    return c;
}

TEST(LayoutConstraintTest, ReadsTheSuperviewFromBoundsAndSiblingsFromFrames) {
    View superview(QRectF(50, 50, 200, 100));
    superview.setBounds(QRectF(0, 30, 200, 100)); // scrolled down by 30
    auto* sibling = new View(QRectF(10, 20, 30, 40));
    superview.addSubview(sibling);
    const struct {
        LayoutAttribute attribute;
        qreal ofSuperview;
        qreal ofSibling;
    } cases[] = {
        {LayoutAttribute::Left, 0, 10},      {LayoutAttribute::Right, 200, 40},
        {LayoutAttribute::Top, 30, 20},      {LayoutAttribute::Bottom, 130, 60},
        {LayoutAttribute::Width, 200, 30},   {LayoutAttribute::Height, 100, 40},
        {LayoutAttribute::CenterX, 100, 25}, {LayoutAttribute::CenterY, 80, 40},
    };
    // The superview is read in its own coordinates: its bottom is 30 + 100 = 130 and its vertical
    // centre 30 + 50 = 80, and the frame's origin of 50 plays no part. The sibling is read from
    // its frame, so its right edge is 10 + 30 = 40.
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutConstraint::valueOf(superview, c.attribute, superview), c.ofSuperview);
        EXPECT_EQ(LayoutConstraint::valueOf(*sibling, c.attribute, superview), c.ofSibling);
    }

    // So a subview pinned to the top edge sits at the top of what is shown.
    auto* pinned = new View(QRectF(0, 0, 10, 10));
    superview.addSubview(pinned);
    LayoutConstraint::addConstraints(
        *pinned, {rule(pinned, LayoutAttribute::Top, &superview, LayoutAttribute::Top, 5)});
    LayoutConstraint::layoutSubviews(superview);
    // The visible top is at 30, and the constant adds 5.
    EXPECT_EQ(pinned->frame(), QRectF(0, 35, 10, 10));
}

TEST(LayoutConstraintTest, OnlyViewsWithRulesMove) {
    View superview(QRectF(0, 0, 100, 100));
    auto* free = new View(QRectF(1, 2, 3, 4));
    auto* ruled = new View(QRectF(1, 2, 3, 4));
    superview.addSubview(free);
    superview.addSubview(ruled);
    LayoutConstraint::addConstraints(
        *ruled, {rule(ruled, LayoutAttribute::Width, &superview, LayoutAttribute::Width, -20)});
    LayoutConstraint::layoutSubviews(superview);
    EXPECT_EQ(free->frame(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(ruled->frame(), QRectF(1, 2, 80, 4));

    LayoutConstraint::removeConstraints(*ruled);
    EXPECT_TRUE(LayoutConstraint::constraintsOf(*ruled).empty());
    // A rule still in force would now give a width of 50 - 20 = 30, so the 80 below shows that it
    // is gone and that removing it left the frame alone.
    superview.setFrame(QRectF(0, 0, 50, 50));
    LayoutConstraint::layoutSubviews(superview);
    EXPECT_EQ(ruled->frame(), QRectF(1, 2, 80, 4));
}

TEST(LayoutConstraintTest, NegativeLengthsClampToZero) {
    View superview(QRectF(0, 0, 100, 100));
    auto* view = new View();
    superview.addSubview(view);
    // The left edge goes to 80 and the right edge to 100 - 80 = 20, which would make the width
    // -60.
    LayoutConstraint::addConstraints(
        *view, {rule(view, LayoutAttribute::Left, &superview, LayoutAttribute::Left, 80),
                rule(view, LayoutAttribute::Right, &superview, LayoutAttribute::Right, -80)});
    LayoutConstraint::layoutSubviews(superview);
    EXPECT_EQ(view->frame().width(), 0);
}

TEST(LayoutConstraintTest, RulesOnARemovedSiblingDoNotCrash) {
    View superview(QRectF(0, 0, 100, 100));
    auto* view = new View(QRectF(0, 0, 10, 10));
    auto* sibling = new View(QRectF(20, 0, 10, 10));
    superview.addSubview(view);
    superview.addSubview(sibling);
    LayoutConstraint::addConstraints(
        *view, {rule(view, LayoutAttribute::Top, sibling, LayoutAttribute::Bottom, 4)});
    LayoutConstraint::layoutSubviews(superview);
    // The sibling's bottom is at 10, and the constant adds 4.
    EXPECT_EQ(view->frame().top(), 14);
    delete sibling;
    // Puts the view back at 0 so that a rule still acting would show: taken as absolute, it would
    // move the top to 4.
    view->setFrame(QRectF(0, 0, 10, 10));
    LayoutConstraint::layoutSubviews(superview);
    EXPECT_EQ(view->frame(), QRectF(0, 0, 10, 10)); // the rule is skipped, not made absolute
}

} // namespace

} // namespace layoutconstrainttest
