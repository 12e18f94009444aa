#pragma once
// The wider tag at both ends of a tablet row of four.

#include "src/store/BSTagCell.h"

class BSFatTagCell : public BSTagCell {
    Q_OBJECT

public:
    explicit BSFatTagCell(const QRectF& frame = QRectF());

    // BSTagCell's size, 16 points wider (21.28 on the large tablet screen).
    static QSizeF itemSizeInsize(const QSizeF& size);
};
