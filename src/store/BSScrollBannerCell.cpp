/*
 * Fills a store cell with one carousel view that stretches with the cell, and passes banner lists
 * on to it. The cell's height follows from its width alone.
 */
#include "src/store/BSScrollBannerCell.h"

namespace {

// A banner's height is this share of its width.
constexpr double kHeightRatio = 0.6;

} // namespace

BSScrollBannerCell::BSScrollBannerCell(const QRectF& frame)
    : BSBasicCell(frame) {
    scrollAdView_ = new ScrollAdSectionView(bounds());
    scrollAdView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                       platform::View::FlexibleHeight);
    scrollAdView_->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(scrollAdView_);
}

BSScrollBannerCell::~BSScrollBannerCell() = default;

QSizeF BSScrollBannerCell::itemSizeInsize(const QSizeF& size) {
    // The height passed in is not used: a width of 375 gives a height of 225.
    return QSizeF(size.width(), kHeightRatio * size.width());
}

void BSScrollBannerCell::setBanners(const ScrollAdSectionView::Banners& banners) {
    scrollAdView_->resetBanners(banners);
}
