/*
 * Gives the spacer a transparent background and adds no subviews.
 */
#include "src/store/BSSectionHeader.h"

BSSectionHeader::BSSectionHeader(const QRectF& frame)
    : platform::CollectionReusableView(frame) {
    setBackgroundColor(Qt::transparent);
}
