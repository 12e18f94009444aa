/*
 * Lays out a row with an avatar, two texts and an arrow. The constructor fixes what does not
 * depend on the row's width, and layoutSubviews places the arrow and stretches the texts up to it
 * on each layout pass. Sizes come in a phone and a tablet set chosen by ListCellStyle::isPad().
 */
#include "ui/AvatarListView.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/SingleLine.h"

namespace {
constexpr qreal kRoundedBorderWidth = 0.5;
}

qreal AvatarListView::avatarSize() {
    return ListCellStyle::isPad() ? 60 : 40;
}

qreal AvatarListView::height() {
    return avatarSize() + (ListCellStyle::isPad() ? 32 : 24);
}

qreal AvatarListView::textLeftSpace() {
    // The 32 and 48 are the insets on both sides of the avatar, so this agrees with the
    // constructor's textX only while sideInset() is 16, or 24 on a tablet.
    return (ListCellStyle::isPad() ? 48 : 32) + avatarSize();
}

AvatarListView::AvatarListView(const QRectF& frame)
    : View(frame) {
    const bool pad = ListCellStyle::isPad();
    const qreal side = avatarSize();
    const qreal e = ListCellStyle::sideInset();
    auto* avatar = new platform::ImageView(QRectF(e, pad ? 16 : 12, side, side));
    // Aspect fill lets a picture that is not square overflow the frame, and the rounded corners
    // need the clipping too.
    avatar->setClipsToBounds(true);
    avatar->setContentMode(platform::ContentMode::ScaleAspectFill);
    addSubview(avatar);
    avatarView_ = avatar;

    const qreal textX = avatar->frame().right() + e;
    std::unique_ptr<platform::Label> title = SingleLine::initWithFrameFont(
        QRectF(textX, pad ? 27 : 16, 0, 0), platform::systemFont(ListCellStyle::titleFontSize()));
    title->setTextColor(ListCellStyle::darkGrey());
    titleLabel_ = title.get();
    addSubview(title.release());
    std::unique_ptr<platform::Label> sub = SingleLine::initWithFrameFont(
        QRectF(textX, pad ? 51 : 36, 0, 0), platform::systemFont(ListCellStyle::detailFontSize()));
    sub->setTextColor(ListCellStyle::lightGrey());
    subLabel_ = sub.get();
    addSubview(sub.release());

    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    addSubview(arrow);
    arrow_ = arrow;
    setBackgroundColor(Qt::transparent);
}

void AvatarListView::layoutSubviews() {
    View::layoutSubviews();
    const qreal e = ListCellStyle::sideInset();
    // The arrow goes first because the texts end one inset before it. In a row 320 wide with inset
    // 16 and an arrow 8 wide, its centre is at 300 and its left edge at 296, so a text starting at
    // 72 becomes 208 wide.
    ListCellStyle::centre(*arrow_, bounds().width() - e - arrow_->frame().width() / 2,
                          bounds().height() / 2);
    for (platform::Label* label : {titleLabel_.data(), subLabel_.data()}) {
        const QRectF f = label->frame();
        label->setFrame(QRectF(f.x(), f.y(), arrow_->frame().left() - e - f.x(), f.height()));
    }
}

void AvatarListView::setAvatarRounded(bool rounded) {
    if (rounded == avatarRounded_) {
        return;
    }
    avatarRounded_ = rounded;
    avatarView_->setBorderWidth(rounded ? kRoundedBorderWidth : 0);
    avatarView_->setBorderColor(ListCellStyle::lineGrey());
    // Half the side makes the square avatar a circle: radius 20 for 40 points, 30 for 60.
    avatarView_->setCornerRadius(rounded ? avatarSize() / 2 : 0);
}
