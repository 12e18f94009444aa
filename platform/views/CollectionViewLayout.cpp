/*
 * Supplies neutral defaults for a layout and keeps its little state: the collection it serves, a
 * flag for pending preparation and a table of decoration factories. A new collection or an
 * invalidation raises the flag; prepareIfNeeded() clears it and runs prepareLayout() once, however
 * many invalidations came before. The base places nothing, so a subclass overrides the queries for
 * its elements.
 */
#include "platform/views/CollectionViewLayout.h"

#include "platform/views/CollectionReusableView.h"
#include "platform/views/CollectionView.h"

namespace platform {

CollectionViewLayout::CollectionViewLayout(QObject* parent)
    : QObject(parent) {}

CollectionViewLayout::~CollectionViewLayout() = default;

CollectionView* CollectionViewLayout::collectionView() const {
    return collectionView_;
}

void CollectionViewLayout::setCollectionView(CollectionView* collectionView) {
    if (collectionView_ == collectionView) {
        return;
    }
    collectionView_ = collectionView;
    // Anything prepared so far came from the previous collection. The flag goes up before the
    // signal, so a slot already sees needsPrepare() as true.
    needsPrepare_ = true;
    Q_EMIT collectionViewChanged(collectionView);
}

void CollectionViewLayout::prepareLayout() {}

void CollectionViewLayout::prepareIfNeeded() {
    if (needsPrepare_) {
        // Cleared before the call, so an invalidateLayout() made inside prepareLayout() raises it
        // again instead of being lost.
        needsPrepare_ = false;
        prepareLayout();
    }
}

QSizeF CollectionViewLayout::collectionViewContentSize() const {
    return {};
}

std::vector<LayoutAttributes>
CollectionViewLayout::layoutAttributesForElementsInRect(const QRectF&) const {
    return {};
}

std::optional<LayoutAttributes>
CollectionViewLayout::layoutAttributesForItem(const IndexPath&) const {
    return std::nullopt;
}

std::optional<LayoutAttributes>
CollectionViewLayout::layoutAttributesForSupplementaryView(const QString&, const IndexPath&) const {
    return std::nullopt;
}

std::optional<LayoutAttributes>
CollectionViewLayout::layoutAttributesForDecorationView(const QString&, const IndexPath&) const {
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const {
    return false;
}

void CollectionViewLayout::invalidateLayout() {
    needsPrepare_ = true;
    // Null when detached or once the collection is destroyed; the flag still stands for the next
    // prepareIfNeeded().
    if (collectionView_) {
        collectionView_->layoutDidInvalidate();
    }
}

QPointF CollectionViewLayout::targetContentOffsetForProposedContentOffset(const QPointF& proposed,
                                                                          const QPointF&) const {
    return proposed;
}

void CollectionViewLayout::prepareForCollectionViewUpdates(const CollectionUpdate::Plan&) {}

void CollectionViewLayout::finalizeCollectionViewUpdates() {}

std::optional<LayoutAttributes>
CollectionViewLayout::initialLayoutAttributesForAppearingItem(const IndexPath&) const {
    return std::nullopt;
}

std::optional<LayoutAttributes>
CollectionViewLayout::finalLayoutAttributesForDisappearingItem(const IndexPath&) const {
    return std::nullopt;
}

void CollectionViewLayout::registerDecorationView(const QString& kind, DecorationFactory factory) {
    // Registering a kind again replaces its factory.
    decorations_[kind] = std::move(factory);
}

CollectionReusableView* CollectionViewLayout::makeDecorationView(const QString& kind) const {
    const auto it = decorations_.find(kind);
    // An unknown kind and an empty factory both give nullptr; calling an empty std::function would
    // throw.
    return it != decorations_.end() && it->second ? it->second() : nullptr;
}

} // namespace platform
