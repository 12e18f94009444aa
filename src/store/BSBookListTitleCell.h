#pragma once
// The title row over a book set shown as a list: the grid title row spanning the whole page,
// with its own margins and a lower text line.

#include "src/store/BSBookSetTitleCell.h"

class BSBookListTitleCell : public BSBookSetTitleCell {
    Q_OBJECT

public:
    explicit BSBookListTitleCell(const QRectF& frame = QRectF());

    // (w, 82 / 38).
    static QSizeF itemSizeInsize(const QSizeF& size);
    static platform::EdgeInsets edgeInsets();
    static double minimumInteritemSpacing();
    static bool isFullWidth();
    static double textBottomMargin();

protected:
    bool rowIsFullWidth() const override;
    double rowTextBottomMargin() const override;
};
