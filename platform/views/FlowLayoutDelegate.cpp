/*
 * Gives each layout question a default answer of nothing, so a delegate overrides just the metrics
 * it wants to set and leaves the rest alone.
 */
#include "platform/views/FlowLayoutDelegate.h"

namespace platform {

std::optional<QSizeF> FlowLayoutDelegate::sizeForItem(CollectionView*, CollectionViewLayout*,
                                                      const IndexPath&) {
    // Nothing is not the same as an empty size: QSizeF(0, 0) would count as a given answer, while
    // nullopt gives none.
    return std::nullopt;
}
std::optional<EdgeInsets> FlowLayoutDelegate::insetForSection(CollectionView*,
                                                              CollectionViewLayout*, int) {
    return std::nullopt;
}
std::optional<qreal> FlowLayoutDelegate::minimumLineSpacingForSection(CollectionView*,
                                                                      CollectionViewLayout*, int) {
    // A spacing of 0 is likewise a real answer, so a "no preference" default has to be nullopt.
    return std::nullopt;
}
std::optional<qreal>
FlowLayoutDelegate::minimumInteritemSpacingForSection(CollectionView*, CollectionViewLayout*, int) {
    return std::nullopt;
}
std::optional<QSizeF> FlowLayoutDelegate::referenceSizeForHeader(CollectionView*,
                                                                 CollectionViewLayout*, int) {
    return std::nullopt;
}
std::optional<QSizeF> FlowLayoutDelegate::referenceSizeForFooter(CollectionView*,
                                                                 CollectionViewLayout*, int) {
    return std::nullopt;
}

} // namespace platform
