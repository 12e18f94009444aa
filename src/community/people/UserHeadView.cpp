/*
 * Lays out the user header around its centred avatar and fills it from the user. setUser() is the
 * entry point: it stores the user, refreshes the avatar and then asks for the follow counts, which
 * arrive later through the request's closures. The counters, the VIP mark and the new-fans marker
 * are all placed relative to the avatar or to a counter. requestFollowCount_ doubles as the flag
 * that a request is running.
 */
#include "src/community/people/UserHeadView.h"

#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserHeadViewDelegate.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/ui/MsgCountIndicator.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/views/ContentMode.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

const QColor kHeaderGrey(252, 252, 252);
// The following and fans counters: their size, their gap to the avatar and how far below its
// top they stand.
constexpr qreal kCounterWidth = 80;
constexpr qreal kCounterHeight = 30;
constexpr qreal kCounterGap = 32;
constexpr qreal kCounterDrop = 18;
const QColor kHairlineGrey(191, 191, 191);
constexpr qreal kVipSide = 15;
constexpr qreal kMarkerSide = 5;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

UserHeadView::UserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user)
    : View(frame) {
    const qreal w = frame.width();
    const qreal h = frame.height();
    bg_ = new platform::ImageView(QRectF(0, 0, w, h));
    bg_->setContentMode(platform::ContentMode::ScaleAspectFill);
    bg_->setClipsToBounds(true);
    bg_->setBackgroundColor(kHeaderGrey);
    addSubview(bg_);

    const qreal side = isPad() ? 80 : 56;
    hd_ = new UserAvatarBtn(QRectF((w - side) / 2, isPad() ? 48 : 12, side, side));
    hd_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    // The delegate and the VIP flag are read at the time of the tap, so later changes to either
    // are respected.
    hd_->addAction(
        [this](platform::Control*, platform::Event*) {
            if (delegate_) {
                delegate_->OnDidClickUserHeadView(isVip_);
            }
        },
        platform::Control::TouchUpInside);
    addSubview(hd_);

    // The other places follow from this frame. On a phone header 320 wide the avatar spans 132 to
    // 188, so the following counter starts at 132 - 32 - 80 = 20 and the fans counter at 188 + 32
    // = 220, which leaves 20 free on both sides.
    const QRectF avatar = hd_->frame();
    const qreal vipX =
        isPad() ? (platform::DeviceProfile::current().screenBounds().width() - 64) / 10 + 85
                : avatar.right() - 16;
    vipImg_ = new platform::ImageView(QRectF(vipX, avatar.bottom() - 16, kVipSide, kVipSide));
    vipImg_->setImage(platform::Image::named(QString::fromLatin1(kNoVipImage)));
    vipImg_->setHidden(true);
    addSubview(vipImg_);

    followingBtn_ =
        new ButtonWithComment(QRectF(avatar.left() - kCounterGap - kCounterWidth,
                                     avatar.top() + kCounterDrop, kCounterWidth, kCounterHeight));
    followerBtn_ = new ButtonWithComment(QRectF(
        avatar.right() + kCounterGap, avatar.top() + kCounterDrop, kCounterWidth, kCounterHeight));
    for (ButtonWithComment* counter : {followingBtn_.data(), followerBtn_.data()}) {
        counter->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
        addSubview(counter);
    }
    followingBtn_->setTopLabelText(QString(), QStringLiteral("关注"));
    followerBtn_->setTopLabelText(QString(), QStringLiteral("粉丝"));

    indicator_ = new MsgCountIndicator(QRectF(0, 0, kMarkerSide, kMarkerSide));
    indicator_->setUserInteractionEnabled(false);
    indicator_->setHidden(true);
    addSubview(indicator_);

    underLine_ = new platform::View(QRectF(0, h - 0.5, w, 0.5));
    underLine_->setBackgroundColor(kHairlineGrey);
    addSubview(underLine_);

    // Comes last because it uses the avatar built above. During construction the virtual
    // updateUserHeadView() runs this class's version, not a subclass's override.
    setUser(std::move(user));
}

// The closures hold a bare `this`, so a request still running must be cancelled before the header
// is gone.
UserHeadView::~UserHeadView() {
    if (requestFollowCount_) {
        requestFollowCount_->cancel();
    }
}

void UserHeadView::setUser(std::shared_ptr<RXUser> user) {
    // Only a repeated non-null user is skipped. Null passes, so that a header built without a user
    // still gets the default avatar.
    if (user && user == user_) {
        return;
    }
    user_ = std::move(user);
    updateUserHeadView();
    requestFollowsCount();
}

void UserHeadView::updateUserHeadView() {
    updateHeadImage();
}

void UserHeadView::updateHeadImage() {
    const platform::Image placeholder =
        platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource));
    hd_->setImageWithURLPlaceholderImage(user_ ? user_->avatarURL() : QUrl(), placeholder);
    if (user_) {
        hd_->setUserRoleType(user_->roleType());
    }
}

// The request names no user, so it is made only when the shown user's pin is that of the logged-in
// one. A call while another request runs is dropped, not queued.
void UserHeadView::requestFollowsCount() {
    if (!user_ || !UserPinProvider::loggedIn() || user_->userPin() != UserPinProvider::current()) {
        return;
    }
    if (requestFollowCount_) {
        return;
    }
    requestFollowCount_ =
        RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kFollowNumberResource));
    // The request is cancelled when the header goes, so the closures never outlive it.
    requestFollowCount_->setCompletionBlock([this](const QString& reply) {
        const QVariantMap dict = platform::Json::parseObject(reply.toUtf8()).value;
        // A key absent from the reply gives an invalid QVariant, which becomes an empty text for
        // the counter and 0 for the user.
        const QVariant following = dict.value(QStringLiteral("following_count"));
        const QVariant follower = dict.value(QStringLiteral("follower_count"));
        updateFollowingCount(following, follower);
        if (user_) {
            user_->setFollowingCount(following.toInt());
            user_->setFollowerCount(follower.toInt());
        }
        // Clears the running flag; without this, and the same step on failure, no later call could
        // ask again.
        requestFollowCount_.reset();
    });
    requestFollowCount_->setFailBlock(
        [this](const QString&, qint64) { requestFollowCount_.reset(); });
    // Started only once both closures are in place.
    requestFollowCount_->start();
}

void UserHeadView::updateFollowingCount(const QVariant& following, const QVariant& follower) {
    followingBtn_->updateTopLabelText(following.toString());
    followerBtn_->updateTopLabelText(follower.toString());
}

// The flag is kept as well as the image because the avatar's tap passes it to the delegate.
void UserHeadView::updateUserIsVipIcon(bool isVip) {
    isVip_ = isVip;
    vipImg_->setImage(isVip ? platform::Image::named(QString::fromLatin1(kVipImage))
                            : platform::Image());
}

void UserHeadView::setNotificationCount(int count) {
    notificationCount_ = count;
    indicator_->setHidden(count <= 0);
    // layoutIndicator() skips a hidden marker, so one that has just been shown needs a layout pass
    // to get its place.
    setNeedsLayout();
}

void UserHeadView::layoutSubviews() {
    View::layoutSubviews();
    layoutCustomSubviews();
    if (!underLine_->isHidden()) {
        QRectF line = underLine_->frame();
        // Keeps the hairline on the bottom edge when the height changes: at height 100 its top is
        // 99.5. Its width is left as it is.
        line.moveTop(bounds().height() - 0.5);
        underLine_->setFrame(line);
    }
}

void UserHeadView::layoutCustomSubviews() {
    // The counters keep their places beside the avatar whatever widths the header went through
    // (a table gives its header its own width, none before it is laid out).
    const QRectF avatar = hd_->frame();
    followingBtn_->setFrame(
        QRectF(QPointF(avatar.left() - kCounterGap - kCounterWidth, avatar.top() + kCounterDrop),
               followingBtn_->frame().size()));
    followerBtn_->setFrame(
        QRectF(QPointF(avatar.right() + kCounterGap, avatar.top() + kCounterDrop),
               followerBtn_->frame().size()));
    // Must follow the counters' placement, since the marker's position is converted from the fans
    // counter's coordinates.
    layoutIndicator();
}

void UserHeadView::layoutIndicator() {
    if (indicator_->isHidden()) {
        return;
    }
    platform::Label* number = followerBtn_->topLabel();
    // The marker sits 3 right of and 3 below the top right corner of the fans number. With the
    // number ending at x 50, y 0 and the counter at (220, 30), it lands at (273, 33).
    const QPointF corner = number->frame().topRight() + QPointF(3, 3);
    indicator_->setFrame(
        QRectF(followerBtn_->convertPointToView(corner, this), QSizeF(kMarkerSide, kMarkerSide)));
}
