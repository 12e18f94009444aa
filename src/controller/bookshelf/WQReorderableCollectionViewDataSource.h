#pragma once
// What the reorderable layout asks the collection view's data source while an item is lifted,
// dragged and dropped, and what it tells it. Every operation is optional: an unanswered
// question counts as "can move" yes, "can move to" yes, "can delete" no, "can fold" no and
// "can move out" no. An index path that may be missing (a press or a snapshot over empty
// space) comes as an empty optional. Main thread.

#include "platform/views/IndexPath.h"

#include <optional>

namespace platform {
class CollectionView;
class View;
} // namespace platform

class WQReorderableCollectionViewDataSource {
public:
    using IndexPath = platform::IndexPath;
    using MaybeIndexPath = std::optional<platform::IndexPath>;

    virtual ~WQReorderableCollectionViewDataSource() = default;

    // Just before a live move, and in the completion of that move's batch update.
    virtual void itemAtIndexPathWillMoveToIndexPath(platform::CollectionView* collectionView,
                                                    const IndexPath& from, const IndexPath& to) {}
    virtual void itemAtIndexPathDidMoveToIndexPath(platform::CollectionView* collectionView,
                                                   const IndexPath& from, const IndexPath& to) {}
    // Once, when a press begins.
    virtual bool canMoveItemAtIndexPath(platform::CollectionView* collectionView,
                                        const MaybeIndexPath& indexPath) {
        return true;
    }
    // Enables the delete zone for the pressed item.
    virtual bool canDeleteItemFromIndexPath(platform::CollectionView* collectionView,
                                            const MaybeIndexPath& indexPath) {
        return false;
    }
    // In each open decision step: the pressed item and the item under the snapshot.
    virtual bool itemAtIndexPathCanMoveToIndexPath(platform::CollectionView* collectionView,
                                                   const MaybeIndexPath& from,
                                                   const MaybeIndexPath& to) {
        return true;
    }
    // When the snapshot covers another item's centre, and while it hovers as a fold target.
    virtual bool itemAtIndexPathCanFolderToIndexPath(platform::CollectionView* collectionView,
                                                     const MaybeIndexPath& from,
                                                     const MaybeIndexPath& to) {
        return false;
    }
    // A drop on the delete zone: before and after the drop animation.
    virtual void willDeleteItemAtIndexPath(platform::CollectionView* collectionView,
                                           const IndexPath& indexPath) {}
    virtual void didDeleteItemAtIndexPath(platform::CollectionView* collectionView,
                                          const IndexPath& indexPath) {}
    // A drop on a fold target (pressed item, target): before and after the drop animation.
    virtual void itemAtIndexPathWillFolderToIndexPath(platform::CollectionView* collectionView,
                                                      const IndexPath& from, const IndexPath& to) {}
    virtual void itemAtIndexPathDidFolderToIndexPath(platform::CollectionView* collectionView,
                                                     const IndexPath& from, const IndexPath& to) {}
    // Enables dragging the item out of the collection altogether.
    virtual bool canMoveItemOutFromCollectionAtIndexPath(platform::CollectionView* collectionView,
                                                         const MaybeIndexPath& indexPath) {
        return false;
    }
    // The snapshot left the collection.
    virtual void willMoveOutItemAtIndexPath(platform::CollectionView* collectionView,
                                            const IndexPath& indexPath) {}
    // The press ended outside the collection; the data source takes the snapshot over.
    virtual void didMoveOutItemAtCurrentView(platform::CollectionView* collectionView,
                                             platform::View* currentView) {}
};
