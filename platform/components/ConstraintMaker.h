#pragma once
// Builds layout rules for one view in the short form screens write them:
//   ConstraintMaker::makeConstraints(title, [&](ConstraintMaker& make) {
//       make.left().right().equalToSuperview().inset(10);
//       make.height().equalTo(16);
//       make.centerY().equalTo(chart);
//   });
// A constant on an edge or centre is measured from the superview's same attribute; on a width
// or height it is the size itself. The rules are solved into frames at once when the view has
// a superview, and again whenever LayoutConstraint::layoutSubviews runs for that superview.

#include "platform/components/LayoutConstraint.h"
#include "platform/core/EdgeInsets.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class ConstraintMaker {
public:
    // The attributes named in one chain and what they equal.
    class Description {
    public:
        Description& left() { return add(LayoutAttribute::Left); }
        Description& right() { return add(LayoutAttribute::Right); }
        Description& top() { return add(LayoutAttribute::Top); }
        Description& bottom() { return add(LayoutAttribute::Bottom); }
        Description& width() { return add(LayoutAttribute::Width); }
        Description& height() { return add(LayoutAttribute::Height); }
        Description& centerX() { return add(LayoutAttribute::CenterX); }
        Description& centerY() { return add(LayoutAttribute::CenterY); }

        // Each attribute equals the same attribute of `other` (the superview or a sibling).
        Description& equalTo(View& other);
        // Each attribute equals `attribute` of `other`.
        Description& equalTo(View& other, LayoutAttribute attribute);
        Description& equalToSuperview();
        // A size, or an offset from the superview's same edge or centre.
        Description& equalTo(qreal constant);
        // Added to every attribute (a negative offset moves a right or bottom edge inwards).
        Description& offset(qreal amount);
        // Moves edges inwards: left and top by their inset, right and bottom by minus theirs.
        Description& insets(const EdgeInsets& insets);
        Description& inset(qreal amount) { return insets(EdgeInsets::uniform(amount)); }
        Description& multipliedBy(qreal multiplier);

    private:
        friend class ConstraintMaker;
        Description& add(LayoutAttribute attribute);

        std::vector<LayoutAttribute> attributes_;
        QPointer<View> other_;
        std::optional<LayoutAttribute> otherAttribute_;
        bool toSuperview_ = false;
        bool hasConstant_ = false;
        qreal constant_ = 0;
        qreal offset_ = 0;
        EdgeInsets insets_;
        qreal multiplier_ = 1;
    };

    explicit ConstraintMaker(View& view)
        : view_(&view) {}

    Description& left() { return start(LayoutAttribute::Left); }
    Description& right() { return start(LayoutAttribute::Right); }
    Description& top() { return start(LayoutAttribute::Top); }
    Description& bottom() { return start(LayoutAttribute::Bottom); }
    Description& width() { return start(LayoutAttribute::Width); }
    Description& height() { return start(LayoutAttribute::Height); }
    Description& centerX() { return start(LayoutAttribute::CenterX); }
    Description& centerY() { return start(LayoutAttribute::CenterY); }
    // Left, top, right and bottom together.
    Description& edges() { return left().top().right().bottom(); }
    Description& size() { return width().height(); }
    Description& center() { return centerX().centerY(); }

    // The rules described so far.
    std::vector<LayoutConstraint> constraints() const;

    // Adds rules to `view` and lays its superview's rules out.
    static void makeConstraints(View& view, const std::function<void(ConstraintMaker&)>& block);
    // Replaces every rule of `view`.
    static void remakeConstraints(View& view, const std::function<void(ConstraintMaker&)>& block);
    // Replaces the rules of `view` on the attributes described, keeps the others.
    static void updateConstraints(View& view, const std::function<void(ConstraintMaker&)>& block);

private:
    Description& start(LayoutAttribute attribute);
    static void relayout(View& view);

    QPointer<View> view_;
    std::deque<Description> descriptions_; // stable addresses for chaining
};

} // namespace platform
