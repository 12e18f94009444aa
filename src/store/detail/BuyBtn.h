#pragma once
// The buy button of a book's action bar: its title in a label of its own ("购买" or
// "暂无报价"), plain or accented.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class BuyBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kBuyTitle[] = "购买";

    explicit BuyBtn(const QRectF& frame = QRectF());

    platform::Label* titleLb() const { return titleLb_; }
    unsigned color() const { return color_; }
    // 0 plain, 1 accent; other values are kept and change nothing on screen.
    void setColor(unsigned color);
    unsigned alignment() const { return alignment_; }
    // 0 left, 1 right, 2 centred; other values are kept and change nothing on screen.
    void setAlignment(unsigned alignment);

private:
    QPointer<platform::Label> titleLb_;
    unsigned color_ = 0;
    unsigned alignment_ = 2;
};
