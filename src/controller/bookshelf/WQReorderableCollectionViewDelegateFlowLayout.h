#pragma once
// What the reorderable layout tells the collection view's delegate about a drag: before the
// snapshot is made, when the lift animation has ended, when the press ends and when the drop
// animation has ended. Every operation is optional. Main thread.

#include "platform/views/IndexPath.h"

#include <optional>

namespace platform {
class CollectionView;
class CollectionViewLayout;
} // namespace platform

class WQReorderableCollectionViewDelegateFlowLayout {
public:
    using MaybeIndexPath = std::optional<platform::IndexPath>;

    virtual ~WQReorderableCollectionViewDelegateFlowLayout() = default;

    virtual void willBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                                  platform::CollectionViewLayout* layout,
                                                  const MaybeIndexPath& indexPath) {}
    virtual void didBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 const MaybeIndexPath& indexPath) {}
    virtual void willEndDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                                platform::CollectionViewLayout* layout,
                                                const MaybeIndexPath& indexPath) {}
    virtual void didEndDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                               platform::CollectionViewLayout* layout,
                                               const MaybeIndexPath& indexPath) {}
};
