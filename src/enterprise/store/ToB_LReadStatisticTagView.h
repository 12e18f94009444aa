#pragma once
// The large image tag of the reading statistics.

#include "src/enterprise/store/QEBImageTagView.h"

class ToB_LReadStatisticTagView : public QEBImageTagView {
    Q_OBJECT

public:
    explicit ToB_LReadStatisticTagView(const QRectF& frame = QRectF());
    ~ToB_LReadStatisticTagView() override;

    // 80 x 104 on a phone, 90 x 120 on a tablet.
    static QSizeF suggestedMinSize();
    // 80 x 80 on a phone, 90 x 90 on a tablet.
    static QSizeF suggestedImageSize();
};
