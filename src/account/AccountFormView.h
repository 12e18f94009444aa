#pragma once
// A plain view that lays its subviews out by their layout rules whenever it is laid out, and
// ends all editing inside it when a touch lands on it rather than on one of its controls: the
// form holder of the login and registration screens.

#include "platform/views/View.h"

class AccountFormView : public platform::View {
    Q_OBJECT

public:
    explicit AccountFormView(const QRectF& frame = QRectF());

    void touchesBegan(const platform::TouchSet& touches, platform::Event* event) override;

protected:
    void layoutSubviews() override;
};
