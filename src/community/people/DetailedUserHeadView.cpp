/*
 * Extends the basic user header with a centred name, a gender icon, a bio of any length and a
 * follow button. Updating fills in the texts, hides the button for the current user and requests
 * layout, which measures the bio and moves the button below it. The static height method measures
 * the same styled text with the same font, so a height can be had without building a header.
 */
#include "src/community/people/DetailedUserHeadView.h"

#include "src/community/people/ButtonWithComment.h"
#include "src/community/people/RoundCornerMask.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <limits>

namespace {

const QColor kTextGrey(51, 51, 51);
constexpr qreal kBioLineHeight = 24;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QFont helveticaNeue(const char* family, qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(family)), size);
}

QFont bioFont() {
    return helveticaNeue("HelveticaNeue", 14);
}

// A null user does not count as the current one, so the follow button is then not hidden and the
// height includes room for it.
bool isCurrentUser(const RXUser* user) {
    return user && user->userPin() == UserPinProvider::current();
}

platform::StyledText bioText(const QString& text) {
    platform::StyledText styled(text);
    styled.minimumLineHeight = kBioLineHeight;
    return styled;
}

} // namespace

// The base gets a null user first, and the real one is set at the end, once the labels and the
// button that an update fills exist.
DetailedUserHeadView::DetailedUserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user)
    : UserHeadView(frame, nullptr) {
    const qreal w = frame.width();
    UserAvatarBtn* hd = avatar();
    hd->setCenter(QPointF(w / 2, hd->center().y()));
    // Leaves 16 on each side, or 24 on a pad: a 375 wide phone frame gives a text width of 343
    // starting at x 16.
    const qreal cw = w - (isPad() ? 48 : 32);
    const qreal left = (w - cw) / 2;

    nickName_ = new platform::Label(QRectF(left, hd->frame().bottom() + 28, cw, 16));
    nickName_->setTextAlignment(platform::TextAlignment::Center);
    nickName_->setFont(helveticaNeue("HelveticaNeue-Bold", 16));
    nickName_->setTextColor(kTextGrey);
    nickName_->setBackgroundColor(Qt::transparent);
    addSubview(nickName_);

    sexIndicator_ = new platform::ImageView(QRectF(0, 0, 16, 16));
    sexIndicator_->setHidden(true);
    addSubview(sexIndicator_);

    userInfo_ = new platform::Label(QRectF(left, nickName_->frame().bottom() + 16, cw, 24));
    userInfo_->setFont(bioFont());
    userInfo_->setTextColor(kTextGrey);
    userInfo_->setNumberOfLines(0);
    userInfo_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    userInfo_->setTextAlignment(platform::TextAlignment::Center);
    userInfo_->setBackgroundColor(Qt::transparent);
    userInfo_->setUserInteractionEnabled(false);
    userInfo_->setClipsToBounds(false);
    addSubview(userInfo_);

    followBtn_ = new platform::Button(platform::Button::Type::System, QRectF(0, 0, 100, 24));
    // Only the horizontal centre is final here, since layout later moves the button's top
    // according to the bio's height.
    followBtn_->setCenter(QPointF(w / 2, followerBtn()->frame().bottom() + 35));
    followBtn_->setHidden(true);
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(
        followBtn_,
        [](platform::Button* button) { button->setTintColor(QEBConstants::themeMainColor()); });
    addSubview(followBtn_);

    setUser(std::move(user));
}

// Types 0 and 1 share one picture. For a value outside 0 to 3 the type is still stored and the
// button enabled, but the picture stays as it was.
void DetailedUserHeadView::setFollowType(qint64 followType) {
    followType_ = followType;
    followBtn_->setEnabled(true);
    const char* image = nullptr;
    switch (followType) {
    case 0:
    case 1:
        image = "Btn_Follow_Homepage";
        break;
    case 2:
        image = "Btn_Following_Homepage";
        break;
    case 3:
        image = "Btn_BothFollowing_Homepage";
        break;
    default:
        return;
    }
    followBtn_->setImage(platform::Image::named(QString::fromLatin1(image)));
}

void DetailedUserHeadView::updateUserHeadView() {
    UserHeadView::updateUserHeadView();
    if (!nickName_) {
        return; // the base header's own set-up runs before the detailed parts exist
    }
    const qreal w = bounds().width();
    const RXUser* shown = user().get();
    nickName_->setText(shown ? shown->nickName() : QString());
    // Fitting resizes the label, so the vertical centre is saved first and the name centred again.
    // The gender icon is placed from the fitted frame and therefore has to come after this.
    const qreal y = nickName_->center().y();
    nickName_->sizeToFit();
    nickName_->setCenter(QPointF(w / 2, y));
    updateGenderIndictor();
    userInfo_->setAttributedText(bioText(descriptionForUser(shown)));
    userInfo_->setHidden(shown == nullptr);
    followBtn_->setHidden(isCurrentUser(shown));
    if (isPad()) {
        QRectF frame = this->frame();
        // For another user with a one-line bio of 24, the summary height is 24 + 68 + 48 = 140 and
        // the header becomes 300 high. Other devices keep the frame they were given.
        frame.setHeight(heightForUserSummary(shown) + 160);
        setFrame(frame);
    }
    setNeedsLayout();
}

// A missing user or a sex of 2 hides the icon, 1 picks the girl icon and any other value the boy
// icon. The icon is 16 wide and centred 10 past the name, which leaves a gap of 2.
void DetailedUserHeadView::updateGenderIndictor() {
    const RXUser* shown = user().get();
    if (!shown || shown->sex() == 2) {
        sexIndicator_->setHidden(true);
        return;
    }
    sexIndicator_->setImage(
        platform::Image::named(QString::fromLatin1(shown->sex() == 1 ? kGirlIcon : kBoyIcon)));
    sexIndicator_->setHidden(false);
    const QRectF name = nickName_->frame();
    sexIndicator_->setCenter(QPointF(name.right() + 10, name.center().y()));
}

void DetailedUserHeadView::layoutCustomSubviews() {
    bg()->setFrame(bounds());
    const qreal y0 = userInfo_->frame().y();
    const RXUser* shown = user().get();
    // The button's distance from the bio's top: 8 when summary and role description are both
    // empty, otherwise the measured height plus 16, so a bio 48 high puts it 64 down.
    qreal step = 8;
    if (shown && (!shown->summary().isEmpty() || !shown->roleDescription().isEmpty())) {
        QRectF frame = userInfo_->frame();
        // The huge height leaves the width as the only limit, so the result is the full height of
        // the wrapped text.
        frame.setHeight(userInfo_->sizeThatFits(QSizeF(frame.width(), 1e6)).height());
        userInfo_->setFrame(frame);
        step = frame.height() + 16;
    }
    layoutIndicator();
    if (!followBtn_->isHidden()) {
        QRectF frame = followBtn_->frame();
        frame.moveTop(y0 + step);
        followBtn_->setFrame(frame);
    }
}

QString DetailedUserHeadView::descriptionForUser(const RXUser* user) {
    QString text;
    if (user) {
        if (!user->roleDescription().isEmpty()) {
            text = user->roleDescription() + u'\n' + user->summary();
        } else {
            text = user->summary();
        }
    }
    // Trimming also removes the line break left after a role description when the summary is
    // empty. A null user gives the format filled with empty text.
    return QString::fromUtf8(kBioFormat).arg(text.trimmed());
}

// The width must follow the one the bio is really shown in, or lines would wrap differently and
// the height be off. On a pad 1024 wide the current user's text gets (1024 - 64) * 2 / 5 - 48 =
// 336.
qreal DetailedUserHeadView::heightForUserSummary(const RXUser* user) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const qreal screenWidth = device.screenBounds().width();
    const bool current = isCurrentUser(user);
    qreal width = screenWidth - 32;
    if (device.isPad()) {
        width = current ? (screenWidth - 64) * 2 / 5 - 48 : QEBConstants::slidePageWidth() - 64;
    }
    platform::Label measure(QRectF(0, 0, width, kBioLineHeight));
    measure.setFont(bioFont());
    measure.setNumberOfLines(0);
    measure.setAttributedText(bioText(descriptionForUser(user)));
    const qreal h = measure.sizeThatFits(QSizeF(width, 1e6)).height();
    // The extra 48 is room for the follow button, which the current user's own header hides.
    return h + 68 + (current ? 0 : 48);
}
