/*
 * Stacks a collection item in three layers, back to front: background, selected background,
 * content. Each background setter inserts its view at its own depth, so the two can be set in
 * either order, and layoutSubviews() keeps all three at the cell's bounds. The selected and
 * highlighted flags drive one shared look, recomputed after each change.
 */
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ReplaceKeptView.h"

namespace platform {

CollectionViewCell::CollectionViewCell(const QRectF& frame)
    : CollectionReusableView(frame) {
    auto* content = new View(bounds());
    content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    addSubview(content);
    contentView_ = content;
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::setBackgroundView(View* view) {
    if (!replaceKeptView(backgroundView_, view)) {
        return;
    }
    if (view) {
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

void CollectionViewCell::setSelectedBackgroundView(View* view) {
    if (!replaceKeptView(selectedBackgroundView_, view)) {
        return;
    }
    if (view) {
        insertSubviewBelow(view, contentView_);
        view->setFrame(bounds());
    }
    // A view set on an already selected cell must show at once, and one set on an idle cell must
    // start hidden.
    updateSelectedBackground();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectedBackground();
}

void CollectionViewCell::prepareForReuse() {
    CollectionReusableView::prepareForReuse();
    // Going through the virtual setters lets a subclass's override undo its own look too.
    if (highlighted_) {
        setHighlighted(false);
    }
    if (selected_) {
        setSelected(false);
    }
}

void CollectionViewCell::updateSelectedBackground() {
    if (selectedBackgroundView_) {
        // With highlighted_ true and selected_ false the view shows; it hides only when both are
        // false.
        selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    }
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    const QRectF b = bounds();
    for (View* view :
         {contentView_.data(), backgroundView_.data(), selectedBackgroundView_.data()}) {
        if (view) {
            view->setFrame(b);
        }
    }
}

} // namespace platform
