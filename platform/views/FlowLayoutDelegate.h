/*
 * Extends the general collection delegate with layout questions, so that one delegate object can
 * serve both roles; the layout that asks is passed along with the collection.
 */
#pragma once
// Per-item and per-section metrics a flow layout asks the collection's delegate for. Each
// answer is optional; an empty one falls back to the layout's own property.

#include "platform/core/EdgeInsets.h"
#include "platform/views/CollectionViewDelegate.h"

#include <QtCore/QSizeF>

#include <optional>

namespace platform {

// A forward declaration is enough because the layout appears here just as a pointer.
class CollectionViewLayout;

class FlowLayoutDelegate : public CollectionViewDelegate {
public:
    // Virtual but not pure: an override is optional. Returning std::optional keeps "no answer"
    // apart from a zero size, so no special size value has to be reserved.
    virtual std::optional<QSizeF> sizeForItem(CollectionView* collectionView,
                                              CollectionViewLayout* layout,
                                              const IndexPath& indexPath);
    // From here on the questions take a section number instead of an index path, so one answer
    // covers a whole section.
    virtual std::optional<EdgeInsets> insetForSection(CollectionView* collectionView,
                                                      CollectionViewLayout* layout, int section);
    virtual std::optional<qreal> minimumLineSpacingForSection(CollectionView* collectionView,
                                                              CollectionViewLayout* layout,
                                                              int section);
    virtual std::optional<qreal> minimumInteritemSpacingForSection(CollectionView* collectionView,
                                                                   CollectionViewLayout* layout,
                                                                   int section);
    virtual std::optional<QSizeF> referenceSizeForHeader(CollectionView* collectionView,
                                                         CollectionViewLayout* layout, int section);
    virtual std::optional<QSizeF> referenceSizeForFooter(CollectionView* collectionView,
                                                         CollectionViewLayout* layout, int section);
};

} // namespace platform
