#pragma once
// One layout rule between two views, item.attribute = other.attribute * multiplier + constant
// (or = constant without another view), and the small solver that turns the rules of a
// superview's subviews into frames. Rules refer to the superview or to siblings; a view's rules
// are solved after the siblings they read, and a cycle is cut by reading the sibling's current
// frame. A subview whose width (height) no rule fixes keeps its intrinsic content size when it
// has one, else its current size.

#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <vector>

namespace platform {

enum class LayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };

struct LayoutConstraint {
    QPointer<View> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::Left;
    QPointer<View> secondItem; // null: the constant alone
    // Set with secondItem: a rule whose other view has gone away is skipped, not turned into
    // a bare constant.
    bool relatesToItem = false;
    LayoutAttribute secondAttribute = LayoutAttribute::Left;
    qreal multiplier = 1;
    qreal constant = 0;

    // The attribute read from a view as its superview sees it (the superview's own attributes
    // come from its bounds, a sibling's from its frame).
    static qreal valueOf(const View& view, LayoutAttribute attribute, const View& superview);

    // The rules kept for `view` (in the order added).
    static std::vector<LayoutConstraint> constraintsOf(const View& view);
    static void addConstraints(View& view, const std::vector<LayoutConstraint>& constraints);
    static void removeConstraints(View& view);
    // Sets the frames of the subviews of `superview` that have rules. Views that lay out their
    // subviews by rules call this from layoutSubviews(); ConstraintMaker also calls it when
    // rules are made.
    static void layoutSubviews(View& superview);
};

} // namespace platform
