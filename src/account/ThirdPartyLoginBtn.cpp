/*
 * Builds an icon, a title and a button, and places all three from the current bounds whenever
 * layoutSubviews runs.
 */
#include "src/account/ThirdPartyLoginBtn.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

ThirdPartyLoginBtn::ThirdPartyLoginBtn(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    iconImageView_ = new platform::ImageView;
    addSubview(iconImageView_);
    titleLab_ = new platform::Label;
    titleLab_->setTextAlignment(platform::TextAlignment::Left);
    titleLab_->setFont(platform::systemFont(kTitleFontSize));
    titleLab_->setTextColor(QColor(kTitleGrey, kTitleGrey, kTitleGrey));
    titleLab_->setBackgroundColor(Qt::transparent);
    addSubview(titleLab_);
    // Added last, so that it lies above the icon and title.
    operationBtn_ = new platform::Button(platform::Button::Type::Custom);
    operationBtn_->setBackgroundColor(Qt::transparent);
    addSubview(operationBtn_);
    layoutSubviews();
}

void ThirdPartyLoginBtn::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF box = bounds();
    // In a box 25 high the icon's top is at (25 - 15) / 2 = 5.
    iconImageView_->setFrame(QRectF(0, (box.height() - kIconHeight) / 2, kIconWidth, kIconHeight));
    const qreal titleX = kIconWidth + kTitleGap;
    // The title starts at 18 + 5 = 23; a narrower box gives it width 0, not a negative one.
    titleLab_->setFrame(QRectF(titleX, 0, qMax<qreal>(0, box.width() - titleX), box.height()));
    operationBtn_->setFrame(box);
}
