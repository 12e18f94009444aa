/*
 * Creates the avatar and the button once and positions them anew on each layout pass. The button
 * hangs from the avatar's frame, so the avatar has to be placed first.
 */
#include "src/account/EditProfileHeaderView.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

EditProfileHeaderView::EditProfileHeaderView(const QRectF& frame)
    : FixedTableHeaderView(frame) {
    editBtn_ = new platform::Button(platform::Button::Type::System);
    editBtn_->setTitle(QString::fromUtf8(kEditTitle), platform::Control::StateNormal);
    editBtn_->titleLabel()->setFont(
        platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), 14));
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        editBtn_,
        [](platform::Button* button) { button->setTintColor(QEBConstants::themeMainColor()); });
    contentView()->addSubview(editBtn_);
    avatar_ = new UserAvatarBtn(QRectF(0, 0, kAvatarSide, kAvatarSide));
    contentView()->addSubview(avatar_);
}

void EditProfileHeaderView::layoutSubviews() {
    FixedTableHeaderView::layoutSubviews();
    const qreal midX = bounds().width() / 2;
    // A side of 70 centred at 59 spans 24 to 94, which puts the button's centre at 94 + 15 = 109.
    avatar_->setCenter(QPointF(midX, kAvatarCenterY));
    // Sized before it is centred, since a later change of size could move it off the middle.
    editBtn_->sizeToFit();
    editBtn_->setCenter(QPointF(midX, avatar_->frame().bottom() + kButtonGap));
}
