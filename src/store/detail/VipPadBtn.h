#pragma once
// The tablet head bar's subscription-card button: a small bordered button with the title and
// the card badge, plain (black border) or accented (filled with the theme colour).

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class VipPadBtn : public platform::Button {
    Q_OBJECT

public:
    explicit VipPadBtn(const QRectF& frame = QRectF());

    unsigned color() const { return color_; }
    // 0 plain, 1 accent; other values are kept and change nothing on screen.
    void setColor(unsigned color);
    QString title() const { return title_; }
    // The label keeps its size.
    void setTitle(const QString& title);

    platform::Label* titleLb() const { return titleLb_; }
    platform::ImageView* vipImg() const { return vipImg_; }

private:
    unsigned color_ = 0;
    QString title_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::ImageView> vipImg_;
};
