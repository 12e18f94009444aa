/*
 * Turns chained layout descriptions into LayoutConstraint rules for one view. start() opens a
 * Description, and the calls chained on it just store values; constraints() later expands it into
 * at most one rule per attribute. The make, remake and update calls run the caller's block on a
 * temporary maker, hand the rules to LayoutConstraint and lay out the superview at once. A view
 * should have its superview by then, since rules measured from it use the one found at that
 * moment.
 */
#include "platform/components/ConstraintMaker.h"

#include <algorithm>

namespace platform {

namespace {

bool isSize(LayoutAttribute attribute) {
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

// Right and bottom are negated so that a positive inset moves every edge inwards: 10 on both sides
// gives Left +10 and Right -10. Sizes and centres take no inset.
qreal insetFor(LayoutAttribute attribute, const EdgeInsets& insets) {
    switch (attribute) {
    case LayoutAttribute::Left:
        return insets.left;
    case LayoutAttribute::Top:
        return insets.top;
    case LayoutAttribute::Right:
        return -insets.right;
    case LayoutAttribute::Bottom:
        return -insets.bottom;
    default:
        return 0;
    }
}

} // namespace

ConstraintMaker::Description& ConstraintMaker::Description::add(LayoutAttribute attribute) {
    attributes_.push_back(attribute);
    return *this;
}

// Clearing the attribute undoes an earlier two-argument call, so each attribute is again matched
// with the same one of `other`.
ConstraintMaker::Description& ConstraintMaker::Description::equalTo(View& other) {
    other_ = &other;
    otherAttribute_.reset();
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::equalTo(View& other,
                                                                    LayoutAttribute attribute) {
    other_ = &other;
    otherAttribute_ = attribute;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::equalToSuperview() {
    toSuperview_ = true;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::equalTo(qreal constant) {
    hasConstant_ = true;
    constant_ = constant;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::offset(qreal amount) {
    offset_ = amount;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::insets(const EdgeInsets& insets) {
    insets_ = insets;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::Description::multipliedBy(qreal multiplier) {
    multiplier_ = multiplier;
    return *this;
}

ConstraintMaker::Description& ConstraintMaker::start(LayoutAttribute attribute) {
    descriptions_.emplace_back();
    return descriptions_.back().add(attribute);
}

std::vector<LayoutConstraint> ConstraintMaker::constraints() const {
    std::vector<LayoutConstraint> result;
    View* superview = view_ ? view_->superview() : nullptr;
    for (const Description& d : descriptions_) {
        for (const LayoutAttribute attribute : d.attributes_) {
            LayoutConstraint rule;
            rule.firstItem = view_;
            rule.firstAttribute = attribute;
            rule.multiplier = d.multiplier_;
            // Offset and inset add up: Right with offset 2 and a right inset of 8 gets 2 - 8 = -6.
            rule.constant = d.offset_ + insetFor(attribute, d.insets_);
            if (d.other_) {
                rule.secondItem = d.other_;
                rule.relatesToItem = true;
                rule.secondAttribute = d.otherAttribute_.value_or(attribute);
                rule.constant += d.hasConstant_ ? d.constant_ : 0;
            } else if (d.hasConstant_ && isSize(attribute)) {
                // A number on a width or height is the size itself, so there is no second item. On
                // an edge, Left 20 goes to the next branch and means 20 from the superview's Left.
                rule.constant += d.constant_;
            } else if (superview) {
                // equalToSuperview(), or an edge or centre measured from the superview's.
                rule.secondItem = superview;
                rule.relatesToItem = true;
                rule.secondAttribute = attribute;
                rule.constant += d.constant_;
            } else {
                continue; // an edge with nothing to measure from
            }
            result.push_back(rule);
        }
    }
    return result;
}

void ConstraintMaker::relayout(View& view) {
    if (View* superview = view.superview())
        LayoutConstraint::layoutSubviews(*superview);
}

void ConstraintMaker::makeConstraints(View& view,
                                      const std::function<void(ConstraintMaker&)>& block) {
    ConstraintMaker maker(view);
    block(maker);
    LayoutConstraint::addConstraints(view, maker.constraints());
    relayout(view);
}

void ConstraintMaker::remakeConstraints(View& view,
                                        const std::function<void(ConstraintMaker&)>& block) {
    // The old rules go first, because makeConstraints() only adds.
    LayoutConstraint::removeConstraints(view);
    makeConstraints(view, block);
}

// Replaces old rules by first attribute alone, whatever they were measured from: with Left and
// Width in place, a new Width leaves Left as it was. An attribute that constraints() skipped is
// not among the updates, so its old rule stays.
void ConstraintMaker::updateConstraints(View& view,
                                        const std::function<void(ConstraintMaker&)>& block) {
    ConstraintMaker maker(view);
    block(maker);
    const std::vector<LayoutConstraint> updates = maker.constraints();
    std::vector<LayoutConstraint> kept = LayoutConstraint::constraintsOf(view);
    std::erase_if(kept, [&updates](const LayoutConstraint& old) {
        return std::any_of(updates.begin(), updates.end(), [&old](const LayoutConstraint& u) {
            return u.firstAttribute == old.firstAttribute;
        });
    });
    kept.insert(kept.end(), updates.begin(), updates.end());
    // `kept` is a separate copy holding survivors and updates, so the view's rules can be cleared
    // before it is added back.
    LayoutConstraint::removeConstraints(view);
    LayoutConstraint::addConstraints(view, kept);
    relayout(view);
}

} // namespace platform
