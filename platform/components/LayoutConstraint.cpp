/*
 * Keeps layout rules with the views they position and turns them into frames. Rules are stored in
 * a hidden child object of the view, found again by its name. A layout pass walks the superview's
 * subviews with a fresh solver, which first solves the siblings a rule reads, then gathers the
 * rule values per axis and sets the frame. Adding or removing rules moves nothing until the next
 * pass.
 */
#include "platform/components/LayoutConstraint.h"

#include <QtCore/QObject>

#include <map>
#include <optional>
#include <set>

namespace platform {

namespace {

const QString kConstraintSetName = QStringLiteral("layoutconstraints");

// The rules of one view; a child of the view, so they go with it.
class ConstraintSet : public QObject {
public:
    explicit ConstraintSet(QObject* view)
        : QObject(view) {
        setObjectName(kConstraintSetName);
    }
    std::vector<LayoutConstraint> constraints;
};

// The name does the matching: ConstraintSet has no meta-object of its own, so the lookup by type
// accepts any QObject child. No other direct child of a view may carry this name.
ConstraintSet* findSet(const View& view) {
    return view.findChild<ConstraintSet*>(kConstraintSetName, Qt::FindDirectChildrenOnly);
}

struct AxisRules {
    std::optional<qreal> start; // left or top
    std::optional<qreal> end;   // right or bottom
    std::optional<qreal> center;
    std::optional<qreal> length;
};

// Position and length along one axis from whatever the rules fix.
std::pair<qreal, qreal> solveAxis(const AxisRules& rules, qreal currentStart, qreal currentLength,
                                  qreal intrinsicLength) {
    // An explicit length wins, then two fixed points, then the intrinsic length, where a negative
    // one means none. Start 10 with end 110, start 10 with center 60, and end 110 with center 60
    // all give 100.
    qreal length = currentLength;
    if (rules.length)
        length = *rules.length;
    else if (rules.start && rules.end)
        length = *rules.end - *rules.start;
    else if (rules.start && rules.center)
        length = 2 * (*rules.center - *rules.start);
    else if (rules.end && rules.center)
        length = 2 * (*rules.end - *rules.center);
    else if (intrinsicLength >= 0)
        length = intrinsicLength;
    // Crossed edges, such as start 110 and end 10, give an empty length instead of a negative one.
    length = std::max<qreal>(0, length);
    qreal start = currentStart;
    // The start outranks the end and the center, so with start, length and end all fixed the end
    // is ignored.
    if (rules.start)
        start = *rules.start;
    else if (rules.end)
        start = *rules.end - length;
    else if (rules.center)
        start = *rules.center - length / 2;
    return {start, length};
}

// Solves the subviews of one superview depth first and serves a single pass: done_ keeps a view
// from being solved twice, visiting_ holds the views whose rules are still being read.
class Solver {
public:
    explicit Solver(View& superview)
        : superview_(superview) {}

    void solve(View& view) {
        // If A reads B and B reads A, solving A starts B, which finds A in visiting_ and uses its
        // old frame; A then reads B's new one. The result of a cycle thus depends on which view
        // comes first.
        if (done_.count(&view) || visiting_.count(&view))
            return; // solved, or a cycle: the sibling's current frame is read
        const ConstraintSet* set = findSet(view);
        // A view without rules, or one under another superview, keeps its frame and is read as it
        // stands.
        if (!set || view.superview() != &superview_)
            return;
        visiting_.insert(&view);
        AxisRules horizontal;
        AxisRules vertical;
        for (const LayoutConstraint& rule : set->constraints) {
            // A skipped rule fixes nothing, so its axis falls back on the remaining rules or the
            // current frame.
            if (rule.relatesToItem && !rule.secondItem)
                continue;
            qreal value = rule.constant;
            if (rule.secondItem) {
                View& other = *rule.secondItem;
                // The other view has to be solved before its value is read below, or the rule
                // would use its frame from before this pass.
                if (&other != &superview_)
                    solve(other);
                // A width rule with multiplier 0.5 and constant -10 against a sibling 200 wide
                // gives 90.
                value += rule.multiplier *
                         LayoutConstraint::valueOf(other, rule.secondAttribute, superview_);
            }
            // Each attribute has one slot on its axis, so of two rules for the same attribute the
            // one added later wins.
            switch (rule.firstAttribute) {
            case LayoutAttribute::Left:
                horizontal.start = value;
                break;
            case LayoutAttribute::Right:
                horizontal.end = value;
                break;
            case LayoutAttribute::CenterX:
                horizontal.center = value;
                break;
            case LayoutAttribute::Width:
                horizontal.length = value;
                break;
            case LayoutAttribute::Top:
                vertical.start = value;
                break;
            case LayoutAttribute::Bottom:
                vertical.end = value;
                break;
            case LayoutAttribute::CenterY:
                vertical.center = value;
                break;
            case LayoutAttribute::Height:
                vertical.length = value;
                break;
            }
        }
        const QRectF current = view.frame();
        const QSizeF intrinsic = view.intrinsicContentSize();
        // An intrinsic width or height of zero or less is passed as -1, which keeps the current
        // size instead of collapsing the view.
        const auto [x, width] = solveAxis(horizontal, current.x(), current.width(),
                                          intrinsic.width() > 0 ? intrinsic.width() : -1);
        const auto [y, height] = solveAxis(vertical, current.y(), current.height(),
                                           intrinsic.height() > 0 ? intrinsic.height() : -1);
        view.setFrame(QRectF(x, y, width, height));
        visiting_.erase(&view);
        done_.insert(&view);
    }

private:
    View& superview_;
    std::set<const View*> done_;
    std::set<const View*> visiting_;
};

} // namespace

qreal LayoutConstraint::valueOf(const View& view, LayoutAttribute attribute,
                                const View& superview) {
    // Subview frames are expressed in the superview's bounds coordinates, so its own frame, which
    // lies in its parent's coordinates, would shift the result.
    const QRectF r = &view == &superview ? view.bounds() : view.frame();
    switch (attribute) {
    case LayoutAttribute::Left:
        return r.left();
    case LayoutAttribute::Right:
        return r.right();
    case LayoutAttribute::Top:
        return r.top();
    case LayoutAttribute::Bottom:
        return r.bottom();
    case LayoutAttribute::Width:
        return r.width();
    case LayoutAttribute::Height:
        return r.height();
    case LayoutAttribute::CenterX:
        return r.center().x();
    case LayoutAttribute::CenterY:
        return r.center().y();
    }
    return 0;
}

// Returns a copy; changing it does not affect the stored rules.
std::vector<LayoutConstraint> LayoutConstraint::constraintsOf(const View& view) {
    const ConstraintSet* set = findSet(view);
    return set ? set->constraints : std::vector<LayoutConstraint>();
}

void LayoutConstraint::addConstraints(View& view,
                                      const std::vector<LayoutConstraint>& constraints) {
    ConstraintSet* set = findSet(view);
    if (!set)
        set = new ConstraintSet(&view); // owned by the view
    // Appends without looking for duplicates; a repeated attribute overrides the earlier rule when
    // solved.
    set->constraints.insert(set->constraints.end(), constraints.begin(), constraints.end());
}

void LayoutConstraint::removeConstraints(View& view) {
    // Deleting the child also detaches it from the view, and a view without rules is fine, as
    // deleting null does nothing. The last frame stays.
    delete findSet(view);
}

void LayoutConstraint::layoutSubviews(View& superview) {
    Solver solver(superview);
    for (View* subview : superview.subviews())
        solver.solve(*subview);
}

} // namespace platform
