#pragma once
// The cover cell of the special-price strip: a cover with both prices.

#include "src/store/BSBookCoverCell.h"

class BSBookCoverWithPricesCell : public BSBookCoverCell {
    Q_OBJECT

public:
    explicit BSBookCoverWithPricesCell(const QRectF& frame = QRectF());

    static QSizeF itemSizeInsize(const QSizeF& size);
    static QSizeF itemSizeInsizeWithShowInfo(const QString& showInfo);
};
