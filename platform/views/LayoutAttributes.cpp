/*
 * Builds the attributes a layout answers for a cell, supplementary view or decoration, and
 * compares them; the place is kept as centre and size, so setting a frame leaves the transform
 * alone.
 */
#include "platform/views/LayoutAttributes.h"

#include "platform/views/Geometry.h"

namespace platform {

LayoutAttributes LayoutAttributes::forCell(const IndexPath& indexPath) {
    LayoutAttributes attributes;
    attributes.indexPath_ = indexPath;
    return attributes;
}

LayoutAttributes LayoutAttributes::forSupplementaryView(const QString& kind,
                                                        const IndexPath& indexPath) {
    LayoutAttributes attributes;
    attributes.category_ = Category::SupplementaryView;
    attributes.kind_ = kind;
    attributes.indexPath_ = indexPath;
    return attributes;
}

LayoutAttributes LayoutAttributes::forDecorationView(const QString& kind,
                                                     const IndexPath& indexPath) {
    LayoutAttributes attributes;
    attributes.category_ = Category::DecorationView;
    attributes.kind_ = kind;
    attributes.indexPath_ = indexPath;
    return attributes;
}

// A frame at (10, 20) of 100 by 40 is kept as centre (60, 40) and that size; frame() works back
// from them.
void LayoutAttributes::setFrame(const QRectF& frame) {
    center_ = frame.center();
    size_ = frame.size();
}

QTransform LayoutAttributes::transform() const {
    return geometry::toAffine(transform_);
}

void LayoutAttributes::setTransform(const QTransform& transform) {
    transform_ = geometry::fromAffine(transform);
}

// Alpha is compared exactly, so even a tiny difference makes two values unequal.
bool operator==(const LayoutAttributes& a, const LayoutAttributes& b) {
    return a.sameElement(b) && a.center_ == b.center_ && a.size_ == b.size_ &&
           a.transform_ == b.transform_ && a.alpha_ == b.alpha_ && a.zIndex_ == b.zIndex_ &&
           a.hidden_ == b.hidden_;
}

} // namespace platform
