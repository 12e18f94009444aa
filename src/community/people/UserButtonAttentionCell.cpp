/*
 * Adds a follow button below the name of the base cell and keeps its image and selected state in
 * step with the user shown. A tap is only reported to the delegate; the button changes its face
 * the next time setUser() runs.
 */
#include "community/people/UserButtonAttentionCell.h"

#include "data/RXUser.h"
#include "ui/Tint.h"
#include "util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

namespace {

qreal attentionFocusHeight() {
    return platform::DeviceProfile::current().isPad() ? 30 : 25;
}

} // namespace

UserButtonAttentionCell::UserButtonAttentionCell(const QRectF& frame)
    : UserButtonCell(frame) {
    const QRectF head = headButton()->frame();
    // With the default width the button starts exactly where the base cell's default height ends,
    // which is why defaultCellHeight() only has to add the button's own height.
    auto* focus = new platform::Button(
        platform::Button::Type::Custom,
        QRectF(0, titleLabel()->frame().bottom() + 2 * QEBConstants::cellInterval(), head.width(),
               attentionFocusHeight()));
    focus->addTarget(this, &UserButtonAttentionCell::tapFocusButton,
                     platform::Control::TouchUpInside);
    contentView()->addSubview(focus);
    focusButton_ = focus;
    // The base constructor's call ran the base version of setUser(), before this button existed,
    // so the call is repeated to hide the button while there is no user.
    setUser(nullptr);
}

qreal UserButtonAttentionCell::defaultCellWidth() {
    return UserButtonCell::defaultCellWidth();
}

qreal UserButtonAttentionCell::defaultCellHeight() {
    return UserButtonCell::defaultCellHeight() + attentionFocusHeight();
}

void UserButtonAttentionCell::setUser(const std::shared_ptr<RXUser>& user) {
    UserButtonCell::setUser(user);
    if (!focusButton_) {
        return; // still being built by the base
    }
    const std::shared_ptr<RXUser>& shown = this->user();
    focusButton_->setHidden(!shown);
    if (!shown) {
        return;
    }
    // Runs even when the same user is set again, though the base then skips its reload. Passing
    // the same user after a follow or unfollow is thus enough to refresh the button.
    focusButton_->setSelected(shown->isFollowing());
    if (shown->isFollowing()) {
        focusButton_->setImage(platform::Image::named(QString::fromLatin1(kFollowingImage)));
    } else {
        focusButton_->setImage(
            Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(kFollowImage)),
                                     QEBConstants::themeMainColor()));
    }
}

void UserButtonAttentionCell::tapFocusButton(platform::Button* button) {
    UserButtonCellActionDelegate* listener = delegate();
    if (listener && user()) {
        listener->userButtonCellClickFocusButton(button, user());
    }
}
