#pragma once
// A round badge in the theme colour whose corners follow its height.

#include "platform/views/View.h"

class MsgCountIndicator : public platform::View {
    Q_OBJECT

public:
    explicit MsgCountIndicator(const QRectF& frame = QRectF());

protected:
    void boundsDidChange() override;
};
