#pragma once
// What a collection asks of the one that owns its items. Only the item count and the cells
// must be answered; every other operation has the platform's default.

#include "platform/views/IndexPath.h"

#include <QtCore/QString>

namespace platform {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView* collectionView);
    virtual int numberOfItems(CollectionView* collectionView, int section) = 0;
    // A cell for the item, from dequeueReusableCell(); the collection takes it. A data source
    // that answers nullptr gets an empty cell (and a warning).
    virtual CollectionViewCell* cellForItem(CollectionView* collectionView,
                                            const IndexPath& indexPath) = 0;
    // A header, footer or other supplementary view the layout places, usually from
    // dequeueReusableSupplementaryView(); nullptr shows nothing there.
    virtual CollectionReusableView* viewForSupplementaryElement(CollectionView* collectionView,
                                                                const QString& kind,
                                                                const IndexPath& indexPath);
    virtual bool canMoveItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual void moveItem(CollectionView* collectionView, const IndexPath& from,
                          const IndexPath& to);
};

} // namespace platform
