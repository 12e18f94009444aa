/*
 * Supplies empty default hooks, so a subclass overrides just those it needs and loses nothing by
 * replacing them.
 */
#include "platform/views/CollectionReusableView.h"

namespace platform {

CollectionReusableView::CollectionReusableView(const QRectF& frame)
    : View(frame) {}

CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::prepareForReuse() {}

void CollectionReusableView::applyLayoutAttributes(const LayoutAttributes&) {}

} // namespace platform
