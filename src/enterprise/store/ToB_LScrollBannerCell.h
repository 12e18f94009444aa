#pragma once
// The enterprise home's banner carousel: the store's banner cell with a flatter item and the
// page indicator centred.

#include "src/store/BSScrollBannerCell.h"

class ToB_LScrollBannerCell : public BSScrollBannerCell {
    Q_OBJECT

public:
    explicit ToB_LScrollBannerCell(const QRectF& frame = QRectF());
    ~ToB_LScrollBannerCell() override;

    // (w, 0.34375 w).
    static QSizeF itemSizeInsize(const QSizeF& size);
};
