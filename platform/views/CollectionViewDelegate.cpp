/*
 * Supplies a default for each delegate callback, so that a delegate overrides just the ones it
 * needs: the questions answer true, which permits highlighting, selecting and deselecting, and the
 * notifications do nothing.
 */
#include "platform/views/CollectionViewDelegate.h"

namespace platform {

bool CollectionViewDelegate::shouldHighlightItem(CollectionView*, const IndexPath&) {
    return true;
}
void CollectionViewDelegate::didHighlightItem(CollectionView*, const IndexPath&) {}
void CollectionViewDelegate::didUnhighlightItem(CollectionView*, const IndexPath&) {}
bool CollectionViewDelegate::shouldSelectItem(CollectionView*, const IndexPath&) {
    return true;
}
void CollectionViewDelegate::didSelectItem(CollectionView*, const IndexPath&) {}
// Independent of shouldSelectItem(): a delegate that restricts selection by overriding that one
// alone still permits every deselection.
bool CollectionViewDelegate::shouldDeselectItem(CollectionView*, const IndexPath&) {
    return true;
}
void CollectionViewDelegate::didDeselectItem(CollectionView*, const IndexPath&) {}
void CollectionViewDelegate::willDisplayCell(CollectionView*, CollectionViewCell*,
                                             const IndexPath&) {}
void CollectionViewDelegate::didEndDisplayingCell(CollectionView*, CollectionViewCell*,
                                                  const IndexPath&) {}
// The kind is passed because an index path alone does not identify a supplementary view: a header
// and a footer can share one.
void CollectionViewDelegate::willDisplaySupplementaryView(CollectionView*, CollectionReusableView*,
                                                          const QString&, const IndexPath&) {}
void CollectionViewDelegate::didEndDisplayingSupplementaryView(CollectionView*,
                                                               CollectionReusableView*,
                                                               const QString&, const IndexPath&) {}

} // namespace platform
