/*
 * Shows either a user or the entry for more users, and the stored user_ decides which. setUser()
 * switches between the two faces, and tapHeadButton() reads the same field to choose between
 * opening the user's page and asking the delegate for more. The constructor builds the subviews
 * first and then sets no user, so a new cell starts as the more-users entry.
 */
#include "community/people/UserButtonCell.h"

#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "data/RXUser.h"
#include "util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/ViewController.h"

namespace {

bool userCellOnPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

UserButtonCell::UserButtonCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    setBackgroundColor(Qt::transparent);
    // An empty frame falls back to the default width. The avatar is a square of this width, so
    // half of it as corner radius gives a full circle.
    const qreal width = frame.width() > 0 ? frame.width() : defaultCellWidth();
    auto* head = new WebImageButton(QRectF(0, 0, width, width));
    head->setBackgroundColor(Qt::transparent);
    head->imageView()->setCornerRadius(width / 2);
    head->imageView()->setClipsToBounds(true);
    head->addTarget(this, &UserButtonCell::tapHeadButton, platform::Control::TouchUpInside);
    contentView()->addSubview(head);
    headButton_ = head;

    auto* title = new platform::Label(
        QRectF(0, width + 2 * QEBConstants::cellInterval(), width, QEBConstants::labelFontSize()));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(userCellOnPad() ? 12 : 10));
    contentView()->addSubview(title);
    titleLabel_ = title;
    setUser(nullptr);
}

qreal UserButtonCell::defaultCellWidth() {
    return userCellOnPad() ? 75 : 60;
}

qreal UserButtonCell::defaultCellHeight() {
    const qreal interval = QEBConstants::cellInterval();
    // With a width of 60, an interval of 5 and a label of 12 this is 60 + 10 + 12 + 10 = 92.
    return defaultCellWidth() + 2 * interval + QEBConstants::labelFontSize() + 2 * interval;
}

void UserButtonCell::setUser(const std::shared_ptr<RXUser>& user) {
    // Users are compared by pointer: setting the same object again does nothing, even if its name
    // or avatar address has changed since.
    if (user && user != user_) {
        user_ = user;
        headButton_->setImageWithURLPlaceholderImage(
            QUrl(user->avatarURL().toString()),
            platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
        titleLabel_->setText(user->nickName());
    } else if (!user) {
        user_ = nullptr;
        headButton_->setImageWithURLPlaceholderImage(
            QUrl(), platform::Image::named(QString::fromLatin1(kMoreImage)));
        titleLabel_->setText(QString::fromUtf8(kMoreTitle));
    }
}

void UserButtonCell::tapHeadButton(platform::Button*) {
    UserButtonCellActionDelegate* listener = delegate_.get();
    if (!listener) {
        return;
    }
    if (user_) {
        // The page can only be revealed from a view controller, so a delegate of another kind
        // leaves the tap without effect. release() gives up this side's ownership of the new
        // screen.
        if (auto* screen = dynamic_cast<platform::ViewController*>(listener)) {
            RXRightSlide::revealSlideVC(
                *screen, ScreenFactory::shared().makeUserProfileSlideVC(user_).release());
        }
        return;
    }
    listener->userButtonCellClickFindMoreUsers();
}
