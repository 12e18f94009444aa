#pragma once
// The right end of an order row: the order's state as text, or the button that sends a gift
// order's book. Both fill the view and start hidden; the row shows one of them.

#include "platform/views/Button.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class OrderStateBtn : public platform::View {
    Q_OBJECT

public:
    static constexpr double kWidth = 65;
    static constexpr double kHeight = 25;
    static constexpr char kSendImageName[] = "immediately_SendBook";

    explicit OrderStateBtn(const QRectF& frame = QRectF(0, 0, kWidth, kHeight));

    // Takes no touches.
    platform::Button* stateBtn() const { return stateBtn_; }
    platform::Button* sendBookBtn() const { return sendBookBtn_; }

private:
    QPointer<platform::Button> stateBtn_;
    QPointer<platform::Button> sendBookBtn_;
};
