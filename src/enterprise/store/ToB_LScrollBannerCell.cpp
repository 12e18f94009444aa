/*
 * Adapts the store's banner cell: the constructor centres the page indicator, and the item's
 * height follows from its width, so a width of 320 gives 320 x 0.34375 = 110.
 */
#include "src/enterprise/store/ToB_LScrollBannerCell.h"

namespace {

// The enterprise banners are flatter than the store's.
constexpr double kHeightRatio = 0.34375;

} // namespace

ToB_LScrollBannerCell::ToB_LScrollBannerCell(const QRectF& frame)
    : BSScrollBannerCell(frame) {
    scrollAdView()->setCenterAlignmentIndicator(true);
}

ToB_LScrollBannerCell::~ToB_LScrollBannerCell() = default;

QSizeF ToB_LScrollBannerCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), size.width() * kHeightRatio);
}
