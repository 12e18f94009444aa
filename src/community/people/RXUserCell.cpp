/*
 * Builds a user row with avatar, name, summary and either a follow button or an arrow. The
 * constructor places the views for a given width, resetUser fills them and chooses between button
 * and arrow, and layoutSubviews refits the texts to the real row size. Call setShowFollowBtn
 * before resetUser, because resetUser reads that choice when it sets the button's picture and the
 * arrow. Taps on the button go to the weakly held delegate together with the cell.
 */
#include "src/community/people/RXUserCell.h"

#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/ui/Tint.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

#include <cmath>

namespace {

constexpr qreal kUserRowFollowTop = 14;
constexpr qreal kUserRowLabelHeight = 21;

bool userRowOnPad() {
    return platform::DeviceProfile::current().isPad();
}

// The name's font size, which is also the gap the summary keeps under the name.
qreal userRowNameFontSize() {
    return userRowOnPad() ? 16 : 14;
}

// The height of the name and summary block around which both are centred.
qreal userRowTextBlockHeight() {
    return userRowOnPad() ? 32 : 28;
}

platform::Image userRowImage(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

} // namespace

RXUserCell::RXUserCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Default, reuseIdentifier)
    , cellWidth_(width) {
    const qreal margin = QEBConstants::singleCellHorizontalMargin();
    const qreal side = avatarWidth();
    auto* avatar =
        new UserAvatarBtn(QRectF(margin, std::floor((cellHeight() - side) / 2), side, side));
    // With interaction off, here and on the name below, touches on these views are left to the
    // row.
    avatar->setUserInteractionEnabled(false);
    contentView()->addSubview(avatar);
    avatar_ = avatar;

    const qreal nameX = avatar->frame().right() + QEBConstants::labelFontSize();
    // A first width that leaves room for the follow button whether or not it is shown;
    // layoutSubviews works out the final one.
    const qreal nameWidth = width - nameX - 2 * margin - kFollowBtnWidth;
    auto* name = new UserNameLinkBtn(
        QRectF(nameX, QEBConstants::cellMargin(), nameWidth, kUserRowLabelHeight));
    name->setUserInteractionEnabled(false);
    contentView()->addSubview(name);
    nameLbl_ = name;

    auto* summary = new platform::Label(
        QRectF(nameX, name->frame().y() + userRowNameFontSize() + 2 * QEBConstants::cellInterval(),
               nameWidth, kUserRowLabelHeight));
    summary->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")),
                                            QEBConstants::labelFontSize()));
    summary->setTextColor(QColor(kSummaryGrey, kSummaryGrey, kSummaryGrey));
    summary->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(summary);
    summaryLbl_ = summary;

    auto* follow =
        new platform::Button(platform::Button::Type::Custom,
                             QRectF(width - QEBConstants::cellHorizontalMargin() - kFollowBtnWidth,
                                    kUserRowFollowTop, kFollowBtnWidth, kFollowBtnHeight));
    follow->setHidden(true);
    follow->addTarget(this, &RXUserCell::onTapFollowBtn, platform::Control::TouchUpInside);
    contentView()->addSubview(follow);
    followBtn_ = follow;

    // No member keeps the arrow; setShowIndicatorView finds it again through accessoryView().
    setAccessoryView(new platform::ImageView(userRowImage(kArrowImage)));
    setSeparatorLineInset(margin);
    setSeparatorLineTailInset(margin);
}

qreal RXUserCell::avatarWidth() {
    return userRowOnPad() ? 50 : 40;
}

qreal RXUserCell::cellHeight() {
    return userRowOnPad() ? 90 : 72;
}

void RXUserCell::setShowFollowBtn(bool show) {
    if (show == showFollowBtn_) {
        return;
    }
    showFollowBtn_ = show;
    // Only the visibility changes here; the button's picture and the arrow are brought up to date
    // by resetUser.
    followBtn_->setHidden(!show);
    setNeedsLayout();
}

void RXUserCell::setShowIndicatorView(bool show) {
    showIndicatorView_ = show;
    if (platform::View* arrow = accessoryView()) {
        arrow->setHidden(!show);
    }
}

void RXUserCell::resetUser(const std::shared_ptr<RXUser>& user) {
    user_ = user;
    if (!user) {
        return;
    }
    // Nobody follows themselves, so the current user's own row gets the arrow even when follow
    // buttons are on.
    const bool own = user->userPin() == UserPinProvider::current();
    if (!showFollowBtn_ || own) {
        followBtn_->setHidden(true);
        setShowIndicatorView(true);
    } else {
        followBtn_->setHidden(false);
        setShowIndicatorView(false);
        // A user not yet followed gets the tinted follow picture, even if that user follows the
        // viewer. A followed one gets the mutual or the plain following picture, and the selected
        // state tells only whether the viewer follows.
        if (!user->isFollowing()) {
            followBtn_->setSelected(false);
            followBtn_->setImage(Tint::imageWithTintColor(userRowImage(kFollowImage),
                                                          QEBConstants::themeMainColor()));
        } else {
            followBtn_->setSelected(true);
            followBtn_->setImage(userRowImage(user->isFollowed() ? kMutualImage : kFollowingImage));
        }
    }
    avatar_->setImageWithURLPlaceholderImage(
        user->avatarURL(),
        platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
    avatar_->setUserRoleType(user->roleType());
    nameLbl_->setNameAndRole(user->nickName(), user->roleType());
    // A role description takes precedence; the user's own summary appears only when there is none.
    summaryLbl_->setText(user->roleDescription().isEmpty() ? user->summary()
                                                           : user->roleDescription());
    setNeedsLayout();
}

void RXUserCell::onTapFollowBtn(platform::Button* button) {
    if (TweetCellActionDelegate* listener = delegate_.get()) {
        listener->onFollowBtnPressed(this, button);
    }
}

void RXUserCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const qreal interval = QEBConstants::cellInterval();
    const qreal rowHeight = bounds().height();
    QRectF name = nameLbl_->frame();
    // Space kept free at the right of the texts: the button with its margins when it is on,
    // otherwise just one margin.
    const qreal reserved =
        showFollowBtn_ ? kFollowBtnWidth + QEBConstants::cellHorizontalMargin() + 2 * interval
                       : QEBConstants::cellHorizontalMargin();
    const qreal maxWidth = contentView()->bounds().width() - name.x() - reserved;
    nameLbl_->setMaxWidth(maxWidth);
    if (user_) {
        // Set again under the new width limit. The frame is read back only afterwards, as these
        // calls may have resized the name.
        nameLbl_->setNameAndRole(user_->nickName(), user_->roleType());
    }
    name = nameLbl_->frame();
    if (!summaryLbl_->text().isEmpty()) {
        // On a phone with a row of 72 and an interval of 4, the name starts at (72 - 28 - 8) / 2 =
        // 18 and the summary at 18 + 8 + 14 = 40.
        const qreal top = std::floor((rowHeight - userRowTextBlockHeight() - 2 * interval) / 2);
        name.moveTop(top);
        const qreal summaryHeight = summaryLbl_->sizeThatFits(QSizeF(maxWidth, 0)).height();
        summaryLbl_->setFrame(
            QRectF(name.x(), top + 2 * interval + userRowNameFontSize(), maxWidth, summaryHeight));
    } else {
        // Without a summary the name is centred alone by its font size: (72 - 14) / 2 = 29 on a
        // phone.
        name.moveTop(std::floor((rowHeight - userRowNameFontSize()) / 2));
    }
    nameLbl_->setFrame(name);
    if (!followBtn_->isHidden()) {
        QRectF button = followBtn_->frame();
        // Replaces the provisional top from the constructor; the left edge stays where the
        // constructor's width put it.
        button.moveTop(std::floor((cellHeight() - kFollowBtnHeight) / 2));
        followBtn_->setFrame(button);
    }
}
