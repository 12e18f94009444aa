/*
 * Makes a web-image button round by clipping its inner picture and laying a RoundCornerMask over
 * it. The mask draws the border and the role badge, so a role change only hands it another image.
 * Both layers are sized in boundsDidChange().
 */
#include "src/community/people/UserAvatarBtn.h"

#include "src/community/people/RoundCornerMask.h"
#include "src/data/RXUser.h"

#include "platform/views/ContentMode.h"

namespace {

const QColor kBorderGrey(179, 179, 179);

const char* badgeForRole(qint64 roleType) {
    switch (roleType) {
    case RXUser::RoleVerifiedRed:
        return UserAvatarBtn::kBadgeVRed;
    case RXUser::RoleVerifiedOrange:
        return UserAvatarBtn::kBadgeVO;
    case RXUser::RoleVMember:
        return UserAvatarBtn::kBadgeVMember;
    case RXUser::RoleCampus:
        return UserAvatarBtn::kBadgeCampus;
    default:
        return nullptr;
    }
}

} // namespace

UserAvatarBtn::UserAvatarBtn(const QRectF& frame)
    : WebImageButton(frame) {
    platform::ImageView* inner = imgView();
    inner->setContentMode(platform::ContentMode::ScaleAspectFill);
    inner->setClipsToBounds(true);
    mask_ = new RoundCornerMask(bounds());
    mask_->setColorBorder(kBorderGrey);
    addSubview(mask_);
    // Called by hand so that the inner picture gets its frame and corner radius at once, without
    // waiting for a later size change.
    boundsDidChange();
}

void UserAvatarBtn::boundsDidChange() {
    WebImageButton::boundsDidChange();
    const QRectF b = bounds();
    if (platform::ImageView* inner = imgView()) {
        // The half-point inset makes the picture's edge meet the mask's ring: at width 56 both
        // have a radius of 27.5.
        inner->setFrame(QRectF(0.5, 0.5, b.width() - 1, b.height() - 1));
        inner->setCornerRadius((b.width() - 1) / 2);
    }
    // Null until the constructor has created the mask.
    if (mask_) {
        mask_->setFrame(b);
    }
}

void UserAvatarBtn::setUserRoleType(qint64 roleType) {
    const char* badge = badgeForRole(roleType);
    if (!badge) {
        return;
    }
    badgeName_ = QString::fromLatin1(badge);
    mask_->setVImage(platform::Image::named(badgeName_));
}
