#pragma once
// A collection cell as a picture, for the snapshot a drag lifts off the collection.

#include "platform/views/Image.h"

namespace platform {
class CollectionViewCell;
} // namespace platform

class CollectionViewCellWQReorderable {
public:
    // The cell as shown now, its bounds' size at the screen's scale; without transparency when
    // the cell is opaque.
    static platform::Image WQ_rasterizedImage(platform::CollectionViewCell& cell);
};
