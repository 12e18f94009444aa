/*
 * Gives a data source that overrides only the pure virtual methods one section, no supplementary
 * views and items that cannot be moved.
 */
#include "platform/views/CollectionViewDataSource.h"

namespace platform {

int CollectionViewDataSource::numberOfSections(CollectionView*) {
    return 1;
}

CollectionReusableView* CollectionViewDataSource::viewForSupplementaryElement(CollectionView*,
                                                                              const QString&,
                                                                              const IndexPath&) {
    return nullptr;
}

bool CollectionViewDataSource::canMoveItem(CollectionView*, const IndexPath&) {
    return false;
}

// A source that answers true from canMoveItem() overrides this too, or its own items keep their
// order.
void CollectionViewDataSource::moveItem(CollectionView*, const IndexPath&, const IndexPath&) {}

} // namespace platform
