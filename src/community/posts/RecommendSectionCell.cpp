/*
 * Lays out one row from a list of likes. The icon, count and button are built once in the
 * constructor; for a non-empty list setRecommends replaces the avatars and decides whether count,
 * arrow and button show. An avatar carries its list position in its tag, which onUserBtnPressed
 * turns back into a like for the delegate, so the stored list and the tags have to change
 * together.
 */
#include "community/posts/RecommendSectionCell.h"

#include "community/people/RXRecommendInfo.h"
#include "community/people/RXUserCell.h"
#include "community/people/UserAvatarBtn.h"
#include "data/RXUser.h"
#include "util/QEBConstants.h"

#include "platform/views/Image.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

RecommendSectionCell::RecommendSectionCell(qreal width, const QString& reuseIdentifier)
    : RXSimpleListCell(CellStyle::Subtitle, reuseIdentifier) {
    const qreal height = RXUserCell::cellHeight();
    setFrame(QRectF(0, 0, width, height));
    contentView()->setFrame(QRectF(0, 0, width, height));

    auto* icon = new platform::ImageView(QRectF(QEBConstants::cellMargin(),
                                                (height - leftImageViewHeight_) / 2,
                                                leftImageViewHeight_, leftImageViewHeight_));
    icon->setImage(platform::Image::named(QString::fromLatin1(kLikeIconImage)));
    icon->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(icon);
    leftImageView_ = icon;

    const qreal fontSize = QEBConstants::timelineFontSize();
    // This frame is provisional: setRecommends fits it to the width of the count text.
    auto* count = new platform::Label(QRectF(width - leftImageViewWidth_, (height - fontSize) / 2,
                                             leftImageViewWidth_, fontSize));
    count->setTextAlignment(platform::TextAlignment::Center);
    count->setFont(platform::systemFont(fontSize));
    count->setTextColor(QColor(kCountGrey, kCountGrey, kCountGrey));
    count->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(count);
    moreLabel_ = count;

    auto* more = new platform::Button(platform::Button::Type::Custom,
                                      QRectF(width - moreBtnWidth_, 0, moreBtnWidth_, height));
    more->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(more);
    moreBtn_ = more;
    // The arrow shows only once some likers do not fit.
    if (accessoryView()) {
        accessoryView()->setHidden(true);
    }
}

QString RecommendSectionCell::countText(qint64 totalCount) {
    // 999 gives "999" and 1000 gives "1k+".
    return totalCount < kManyLikesThreshold ? QString::number(totalCount)
                                            : QString::fromLatin1(kManyLikesText);
}

// Takes the icon's end, the count with its margin and two more margins off the width, then divides
// by one avatar plus its gap. If the margin were 10, the gap 5 and an avatar 30, a 320 wide row
// with a 25 wide count would leave 320 − 33 − 35 − 20 = 232, and 232 / 35 truncates to 6. The
// result is negative when the row is far too narrow.
int RecommendSectionCell::fittingAvatarCount(qreal width, qreal countTextWidth) {
    const qreal m = QEBConstants::cellMargin();
    const qreal i = QEBConstants::cellInterval();
    const qreal a = QEBConstants::avatarWidthInList();
    const qreal x0 = m + kLikeIconSide + i;
    return int(std::trunc((width - x0 - (countTextWidth + m) - 2 * m) / (a + i)));
}

QList<platform::Button*> RecommendSectionCell::avatarButtons() const {
    // Collected into a list of its own, so setRecommends can remove avatars while walking it
    // without disturbing the subviews being iterated.
    QList<platform::Button*> buttons;
    for (platform::View* view : contentView()->subviews()) {
        if (auto* avatar = qobject_cast<UserAvatarBtn*>(view)) {
            buttons.append(avatar);
        }
    }
    return buttons;
}

void RecommendSectionCell::setRecommends(const QList<std::shared_ptr<RXRecommendInfo>>& recommends,
                                         qint64 totalCount) {
    const QString text = countText(totalCount);
    if (recommends.isEmpty()) {
        return;
    }
    for (platform::Button* avatar : avatarButtons()) {
        avatar->removeFromSuperview();
    }
    recommends_ = recommends;

    const qreal width = bounds().width();
    const qreal height = bounds().height();
    const qreal m = QEBConstants::cellMargin();
    const qreal i = QEBConstants::cellInterval();
    const qreal a = QEBConstants::avatarWidthInList();
    const qreal x0 = leftImageView_->frame().right() + i;
    const qreal t = QFontMetricsF(moreLabel_->font()).horizontalAdvance(text);
    const QRectF countFrame = moreLabel_->frame();
    // The right edge lands two margins short of the row's end, matching the space
    // fittingAvatarCount sets aside.
    moreLabel_->setFrame(
        QRectF(width - (t + m) - 2 * m, countFrame.y(), t + m, countFrame.height()));
    const int fitting = fittingAvatarCount(width, t);

    int shown = int(recommends_.size());
    // One liker beyond the fitting number is still drawn, because the count and arrow are hidden
    // then. With 6 fitting, 7 likers all show; 8 show 6 avatars and the total.
    const bool overflow = recommends_.size() > fitting + 1;
    if (overflow) {
        // A negative fitting count means no avatars at all.
        shown = std::max(fitting, 0);
    }
    if (accessoryView()) {
        accessoryView()->setHidden(!overflow);
    }
    moreLabel_->setHidden(!overflow);
    moreLabel_->setText(overflow ? text : QString());
    moreBtn_->setHidden(!overflow);

    const platform::Image placeholder =
        platform::Image::named(QString::fromLatin1(kAvatarPlaceholderImage));
    for (int k = 0; k < shown; ++k) {
        auto* avatar = new UserAvatarBtn(QRectF(x0 + k * (a + i), (height - a) / 2, a, a));
        avatar->setTag(kAvatarTagBase + k);
        const std::shared_ptr<RXUser>& user = recommends_.at(k)->user();
        avatar->setImageWithURLPlaceholderImage(user ? user->avatarURL() : QUrl(), placeholder);
        avatar->addTarget(this, &RecommendSectionCell::onUserBtnPressed,
                          platform::Control::TouchUpInside);
        contentView()->addSubview(avatar);
    }
}

void RecommendSectionCell::onUserBtnPressed(platform::Button* sender) {
    const int index = sender ? sender->tag() - kAvatarTagBase : -1;
    // A missing sender gives −1 and is dropped here, as is a tag outside the current list.
    if (index < 0 || index >= recommends_.size()) {
        return;
    }
    const std::shared_ptr<RXUser>& user = recommends_.at(index)->user();
    TweetCellActionDelegate* listener = delegate_.get();
    if (user && listener) {
        listener->onUserBtnPressed(sender, user);
    }
}
