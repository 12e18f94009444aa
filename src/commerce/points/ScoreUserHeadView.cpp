/*
 * Lays out the points header from top to bottom: avatar, points line, gift title, then a row of
 * three equal buttons with dividers between them. The constructor places each part from the frame
 * of the one above, gives the shared parts to the base class and wires the other two buttons to
 * the delegate. Afterwards the header's height doubles as state: setHiddenGiftTitle compares it
 * with kHeight to learn whether the title's space is still there.
 */
#include "src/commerce/points/ScoreUserHeadView.h"

#include "src/data/RXUser.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

namespace {

constexpr qreal kPhoneHeaderLineGap = 10;
constexpr qreal kPhoneHeaderPointsHeight = 16;
constexpr qreal kPhoneHeaderGiftTitleHeight = 12;
constexpr qreal kPhoneHeaderButtonsGap = 24;

} // namespace

// The height of the given frame is ignored in favour of kHeight, the value setHiddenGiftTitle
// later compares with.
ScoreUserHeadView::ScoreUserHeadView(const QRectF& frame, std::shared_ptr<RXUser> user)
    : ScoreHeadView(QRectF(frame.topLeft(), QSizeF(frame.width(), kHeight)))
    , loginUser_(std::move(user)) {
    const qreal width = frame.width();
    const qreal margin = QEBConstants::singleCellHorizontalMargin();
    setBackgroundColor(ListCellStyle::rowGrey());
    setAutoresizesSubviews(true);

    auto* avatar =
        new UserAvatarBtn(QRectF((width - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide));
    avatar->setEnabled(false);
    // Flexible margins on both sides keep the avatar centred when the header's width changes.
    avatar->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    addSubview(avatar);
    headView_ = avatar;

    auto* points =
        new platform::Label(QRectF(margin, avatar->frame().bottom() + kPhoneHeaderLineGap,
                                   width - 2 * margin, kPhoneHeaderPointsHeight));
    points->setTextAlignment(platform::TextAlignment::Center);
    points->setFont(platform::systemFont(16));
    points->setTextColor(ListCellStyle::darkGrey());
    addSubview(points);
    auto* gift = new platform::Label(QRectF(margin, points->frame().bottom() + kPhoneHeaderLineGap,
                                            width - 2 * margin, kPhoneHeaderGiftTitleHeight));
    gift->setTextAlignment(platform::TextAlignment::Center);
    gift->setFont(platform::systemFont(12));
    gift->setTextColor(ListCellStyle::lightGrey());
    addSubview(gift);

    // Counted from the avatar's bottom edge, 10 + 16 + 10 + 12 + 24 puts the buttons 72 below it.
    const qreal buttonsTop = gift->frame().bottom() + kPhoneHeaderButtonsGap;
    // The buttons touch: at a width of 375 they start at 0, 125 and 250.
    const qreal third = width / 3;
    scoreRecordBtn_ = addButton(0, buttonsTop, third);
    scoreRecordBtn_->setImageTextTextColor(
        platform::Image::named(QString::fromLatin1(kRecordsImage)),
        QString::fromUtf8(kRecordsTitle), ListCellStyle::darkGrey());
    convertInfoBtn_ = addButton(third, buttonsTop, third);
    convertInfoBtn_->setImageTextTextColor(platform::Image::named(QString::fromLatin1(kRulesImage)),
                                           QString::fromUtf8(kRulesTitle),
                                           ListCellStyle::darkGrey());
    ImageLableBtn* sign = addButton(2 * third, buttonsTop, third);
    firstDivider_ = addDivider(*scoreRecordBtn_);
    secondDivider_ = addDivider(*convertInfoBtn_);
    // setParts gives the gift title its text and the sign button its image, title and tap action,
    // which is why they get none here. The tint below follows once the image is set.
    setParts(points, gift, sign);
    sign->topImage()->setTintColor(QEBConstants::themeMainColor());

    QPointer<ScoreUserHeadView> weak(this);
    scoreRecordBtn_->addTargetAction(this, [weak](platform::Control*, platform::Event*) {
        if (weak && weak->delegate()) {
            weak->delegate()->OnDidClickScoreRecord();
        }
    });
    convertInfoBtn_->addTargetAction(this, [weak](platform::Control*, platform::Event*) {
        if (weak && weak->delegate()) {
            weak->delegate()->OnDidClickConvertInfo();
        }
    });
    // Comes after headView_ is set, since the method writes to it at once.
    updateHeadImage();
}

ImageLableBtn* ScoreUserHeadView::addButton(qreal x, qreal y, qreal width) {
    auto* button = new ImageLableBtn(QRectF(x, y, width, kButtonHeight));
    addSubview(button);
    return button;
}

platform::View* ScoreUserHeadView::addDivider(const ImageLableBtn& button) {
    const QRectF frame = button.frame();
    // The line sits at the button's right edge, which is also where the next button begins.
    auto* divider = new platform::View(
        QRectF(frame.right() - kDividerWidth / 2, frame.top(), kDividerWidth, kDividerHeight));
    divider->setBackgroundColor(ListCellStyle::lineGrey());
    addSubview(divider);
    return divider;
}

// Same size as the font set on the points line, so the total differs from its prefix in weight and
// colour but not in size.
QFont ScoreUserHeadView::totalFont() const {
    return platform::boldSystemFont(16);
}

void ScoreUserHeadView::setLoginUser(const std::shared_ptr<RXUser>& user) {
    // Users are compared by pointer: passing the same object again does not reload the avatar,
    // even if its address has changed inside.
    if (user == loginUser_) {
        return;
    }
    loginUser_ = user;
    updateHeadImage();
}

void ScoreUserHeadView::updateHeadImage() {
    // Without a user an empty URL is passed, leaving the default avatar as the picture to show.
    headView_->setImageWithURLPlaceholderImage(
        loginUser_ ? loginUser_->avatarURL() : QUrl(),
        platform::Image::named(QString::fromLatin1(kDefaultAvatar)));
}

void ScoreUserHeadView::setHiddenGiftTitle(bool hidden) {
    giftTitle()->setHidden(hidden);
    QRectF own = frame();
    qreal shift = 0;
    // The first hide finds kHeight and shrinks the header by kGiftTitleShift; a second hide finds
    // another height and moves nothing. Showing reverses this once. It relies on no other code
    // changing the header's height, as any value but kHeight is taken to mean that the space is
    // already removed.
    if (hidden && own.height() == kHeight) {
        shift = -kGiftTitleShift;
    } else if (!hidden && own.height() != kHeight) {
        shift = kGiftTitleShift;
    }
    if (shift == 0) {
        return;
    }
    own.setHeight(own.height() + shift);
    // The parts keep their places while the header's height changes.
    setAutoresizesSubviews(false);
    setFrame(own);
    setAutoresizesSubviews(true);
    for (platform::View* part :
         {static_cast<platform::View*>(scoreRecordBtn_),
          static_cast<platform::View*>(convertInfoBtn_), static_cast<platform::View*>(signInBtn()),
          firstDivider_.data(), secondDivider_.data()}) {
        // Everything below the title moves by the same amount as the header's bottom edge, while
        // the avatar, the points line and the title itself stay put.
        part->setFrame(part->frame().translated(0, shift));
    }
}
