#pragma once
// The store cell that hosts the banner carousel of a carousel module. A reused cell keeps its
// carousel and the banner it shows; handing it the same banners again changes nothing.

#include "src/store/BSBasicCell.h"
#include "src/store/ScrollAdSectionView.h"

#include <QtCore/QPointer>

class BSScrollBannerCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSScrollBannerCell_identifier";

    explicit BSScrollBannerCell(const QRectF& frame = QRectF());
    ~BSScrollBannerCell() override;

    // (w, 0.6 w).
    static QSizeF itemSizeInsize(const QSizeF& size);

    ScrollAdSectionView* scrollAdView() const { return scrollAdView_; }
    void setBanners(const ScrollAdSectionView::Banners& banners);

private:
    QPointer<ScrollAdSectionView> scrollAdView_;
};
