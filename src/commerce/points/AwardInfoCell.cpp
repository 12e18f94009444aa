/*
 * Builds a gift row once and refills it for each gift it shows. The constructor creates the
 * subviews and fixes the cover's frame, layoutSubviews places the labels and button from that
 * frame and the row's size, and setAwardModel fills in the gift's content. The gift stays with the
 * row, so a press on the button can hand it to the delegate.
 */
#include "src/commerce/points/AwardInfoCell.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/Screen.h"

#include <QtCore/QUrl>

namespace {

QFont awardRowFont(qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(AwardInfoCell::kFontFamily)), size);
}

platform::Label* addAwardLabel(platform::View* parent, qreal size) {
    auto* label = new platform::Label();
    label->setFont(awardRowFont(size));
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

AwardInfoCell::AwardInfoCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    // On a tablet the cover starts 32 points further right; the labels follow, since
    // layoutSubviews measures from the cover's right edge.
    const bool pad = ListCellStyle::isPad();
    const qreal x = QEBConstants::singleCellHorizontalMargin() + (pad ? kPadCoverShift : 0);
    auto* cover = new BookCoverButton(
        QRectF(x, kTop, QEBConstants::bookWidthInList(), QEBConstants::bookHeightInList()));
    // The cover is a button class used only as a picture, so it must not take touches itself.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCropRate);
    contentView()->addSubview(cover);
    coverImageView_ = cover;

    awardNameLabel_ = addAwardLabel(contentView(), 14);
    awardInfoLabel_ = addAwardLabel(contentView(), 12);
    awardInfoLabel_->setTextColor(QEBConstants::themeMainColor());
    awardUseLimitLabel_ = addAwardLabel(contentView(), 12);
    awardUseLimitLabel_->setTextColor(ListCellStyle::lightGrey());

    auto* button = new platform::Button(platform::Button::Type::System);
    const QString title = QString::fromUtf8(kExchangeTitle);
    button->setTitle(title, platform::Control::StateNormal);
    button->setTitle(title, platform::Control::StateHighlighted);
    button->titleLabel()->setFont(awardRowFont(12));
    // Dividing by the screen scale keeps the border two device pixels wide: 1 point at scale 2.
    button->setBorderWidth(kButtonBorderPixels / platform::Screen::mainScreen().scale());
    button->setCornerRadius(kButtonCornerRadius);
    button->addTarget(this, &AwardInfoCell::clickButton, platform::Control::TouchUpInside);
    contentView()->addSubview(button);
    button_ = button;
}

void AwardInfoCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const QRectF row = bounds();
    const QRectF cover = coverImageView_->frame();
    const qreal nameX = cover.right() + kGap;
    const qreal nameWidth = row.width() - cover.width() - kNameTrim;
    awardNameLabel_->setFrame(QRectF(nameX, kTop, nameWidth, kNameHeight));
    awardInfoLabel_->setFrame(
        QRectF(nameX, kTop + kNameHeight + kPriceGap, nameWidth - kPriceTrim, kNameHeight));
    // The line about use is tied to the cover's bottom, not to the price: it starts 16 points
    // above that edge and, being 18 high, ends 2 below it.
    awardUseLimitLabel_->setFrame(QRectF(nameX, cover.bottom() - kTop, nameWidth, kNameHeight));
    const qreal inset = ListCellStyle::isPad() ? kPadButtonInset : kPhoneButtonInset;
    button_->setFrame(QRectF(row.width() - kButtonWidth - inset,
                             row.height() / 2 - kButtonHeight / 2, kButtonWidth, kButtonHeight));
}

// Changes only the displayed text: "抽奖一次" shows as "抽奖机会", while the gift keeps its own title.
QString AwardInfoCell::shownName(const QString& titleStr) {
    return titleStr.contains(QString::fromUtf8(kLotteryWord)) ? QString::fromUtf8(kLotteryName)
                                                              : titleStr;
}

// Copies the gift's values into the views, so a later change to the gift shows only after another
// call. A null gift leaves the views as they are, and clickButton then does nothing.
void AwardInfoCell::setAwardModel(const std::shared_ptr<AwardModel>& awardModel) {
    awardModel_ = awardModel;
    if (!awardModel_) {
        return;
    }
    const bool can = awardModel_->canExchange();
    const QColor color = can ? QEBConstants::themeMainColor() : ListCellStyle::lightGrey();
    button_->setEnabled(can);
    button_->setBorderColor(color);
    button_->setTitleColor(color, platform::Control::StateNormal);
    button_->setTitleColor(color, platform::Control::StateHighlighted);
    // A disabled button keeps the same grey title.
    button_->setTitleColor(color, platform::Control::StateDisabled);
    coverImageView_->setImageWithURLPlaceholderImage(
        QUrl(awardModel_->coverURL()), platform::Image::named(QString::fromLatin1(kPlaceholder)));
    awardNameLabel_->setText(shownName(awardModel_->titleStr()));
    // A price of 500 reads " 500积分兑换", with the format's leading space.
    awardInfoLabel_->setText(
        QString::fromUtf8(kPriceFormat).arg(QString::number(awardModel_->store())));
    awardInfoLabel_->setTextColor(QEBConstants::themeMainColor());
    awardUseLimitLabel_->setText(awardModel_->awardInfo());
}

// Passes the row's own button rather than the sender; without a delegate or a gift the press is
// ignored.
void AwardInfoCell::clickButton(platform::Button*) {
    if (delegate_ && awardModel_) {
        delegate_->OnClickConvertBtn(button_, awardModel_);
    }
}
