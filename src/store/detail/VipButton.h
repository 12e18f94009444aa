#pragma once
// The subscription-card button of a book's action bar: its title ("Zest") and the card badge
// centred together, plain (grey on white) or accented (white on the theme colour).

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class VipButton : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kDefaultTitle[] = "Zest";
    static constexpr char kGreyBadge[] = "Badge_VIP~Grey";
    static constexpr char kWhiteBadge[] = "Badge_VIP~White";
    static constexpr double kBadgeSide = 12;
    static constexpr double kBadgeGap = 4;

    explicit VipButton(const QRectF& frame = QRectF());

    unsigned color() const { return color_; }
    // 0 plain, 1 accent (following later theme changes); other values are kept and change
    // nothing on screen.
    void setColor(unsigned color);
    QString title() const { return title_; }
    void setTitle(const QString& title);

    platform::Label* titleLb() const { return titleLb_; }
    platform::ImageView* vipImg() const { return vipImg_; }

private:
    unsigned color_ = 0;
    QString title_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::ImageView> vipImg_;
};
