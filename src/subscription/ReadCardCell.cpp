/*
 * Draws one card in two stacked pictures, built once in the constructor and refilled by
 * setReadCardModel for whichever card the row shows next. The constructor fixes frames, fonts and
 * the parts that stay the same for every card; the setter changes only texts, pictures and the
 * ribbon. Because a recycled cell still holds the previous card's content, each path through the
 * setter must write every part that varies.
 */
#include "src/subscription/ReadCardCell.h"

#include "src/ui/ListCellStyle.h"

#include "platform/views/Image.h"

namespace {

constexpr char kReadCardCellFont[] = "HelveticaNeue";
constexpr char kReadCardCellBoldFont[] = "HelveticaNeue-Bold";
constexpr qreal kReadCardPictureTop = 8;
constexpr qreal kReadCardPictureHeight = 82;
constexpr qreal kReadCardLowerTop = 90;
constexpr qreal kReadCardLowerHeight = 70;

QFont readCardCellFont(const char* family, qreal size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(family)), size);
}

platform::Label* readCardCellLabel(platform::View* parent, const QRectF& frame, const QFont& font,
                                   const QColor& color, platform::TextAlignment alignment) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

} // namespace

ReadCardCell::ReadCardCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    const qreal margin = ListCellStyle::isPad() ? kPadMargin : kPhoneMargin;
    // The margin is taken off both sides: a 375 wide table on a phone gives 375 - 2 * 16 = 343.
    const qreal cardWidth = width - 2 * margin;
    const QColor grey = ListCellStyle::lightGrey();
    const auto left = platform::TextAlignment::Left;
    const auto centre = platform::TextAlignment::Center;

    titleImage_ = new platform::ImageView(
        QRectF(margin, kReadCardPictureTop, cardWidth, kReadCardPictureHeight));
    contentView()->addSubview(titleImage_);
    readCardCellLabel(titleImage_, QRectF(0, 18, cardWidth, 16),
                      readCardCellFont(kReadCardCellFont, 16), Qt::white, centre)
        ->setText(QString::fromUtf8(kBrand));
    titleNameLable_ =
        readCardCellLabel(titleImage_, QRectF(0, 42, cardWidth, 28),
                          readCardCellFont(kReadCardCellBoldFont, 28), Qt::white, centre);
    cardRibbonView_ = new platform::ImageView(QRectF(0.5, 0.5, 43, 39));
    // Hidden until a model arrives, since only two of the card groups have a ribbon.
    cardRibbonView_->setHidden(true);
    titleImage_->addSubview(cardRibbonView_);

    // The lower picture starts at 90, where the upper one ends (8 + 82), and ends at 160, leaving
    // 8 of the 168 high row free. It needs no member because its image stays the same for every
    // card.
    auto* lower =
        new platform::ImageView(QRectF(margin, kReadCardLowerTop, cardWidth, kReadCardLowerHeight));
    lower->setImage(platform::Image::named(QString::fromLatin1(kLowerPicture)));
    contentView()->addSubview(lower);
    const QFont small = readCardCellFont(kReadCardCellFont, 11);
    cardNumLabel_ = readCardCellLabel(lower, QRectF(8, 13, 180, 12), small, grey, left);
    // Placed from the right edge: on a 343 wide card it spans 215 to 335, clear of the number
    // label, which ends at 188.
    cardUseLabel_ = readCardCellLabel(lower, QRectF(cardWidth - 128, 13, 120, 12), small, grey,
                                      platform::TextAlignment::Right);
    cardTimeLabel_ = readCardCellLabel(lower, QRectF(8, 41, cardWidth, 12), small, grey, left);
}

QString ReadCardCell::nameStringWithAmountType(const QString& amountType, int nameType) {
    // A throwaway model carrying just the type is enough for the lookup, so the naming rules stay
    // in ZestReadCardModel.
    ZestReadCardModel kind;
    kind.amountType = amountType;
    switch (nameType) {
    case ImageName:
        return kind.amountTypeImageName();
    case KindName:
        return kind.amountTypeName();
    default:
        return {};
    }
}

void ReadCardCell::setReadCardModel(const ZestReadCardModel& model) {
    readCardModel_ = model;
    // The kind's picture goes in first because the group switch below may replace it.
    titleImage_->setImage(
        platform::Image::named(nameStringWithAmountType(model.amountType, ImageName)));
    titleNameLable_->setText(nameStringWithAmountType(model.amountType, KindName));
    cardNumLabel_->setText(QString::fromUtf8(kCardNumberFormat).arg(model.cardIdString));

    const QString prefix = QString::fromUtf8(kBooksReadPrefix);
    const QString read = QString::number(model.readBook);
    const QString used = prefix + read + QLatin1Char('/') + QString::number(model.maxBook);
    if (model.readBook > 0) {
        platform::StyledText styled(used);
        QTextCharFormat count;
        count.setForeground(countColor());
        // Offsets count QString's UTF-16 units, not UTF-8 bytes. The prefix has 6, so for 12 books
        // of 30 the colour covers 2 units from offset 6, the "12" alone, and leaves "/30" plain.
        styled.addFormat(int(prefix.size()), int(read.size()), count);
        cardUseLabel_->setAttributedText(styled);
    } else {
        cardUseLabel_->setText(used);
    }

    cardTimeLabel_->setText(model.cardStatus == 0
                                ? QString::fromUtf8(kNotActivated)
                                : QString::fromUtf8(kValidityFormat).arg(model.useDura));
    // Each branch sets the ribbon's hidden state, or a recycled cell would keep the ribbon of the
    // card it showed before.
    switch (model.group()) {
    case ZestReadCardModel::Group::InUse:
        cardRibbonView_->setImage(platform::Image::named(QString::fromLatin1(kUsingRibbon)));
        cardRibbonView_->setHidden(false);
        break;
    case ZestReadCardModel::Group::Waiting:
        cardRibbonView_->setImage(platform::Image::named(QString::fromLatin1(kWaitingRibbon)));
        cardRibbonView_->setHidden(false);
        break;
    // Every remaining group lands here: the grey picture replaces the kind's picture set above,
    // while the kind's name stays.
    default:
        cardRibbonView_->setHidden(true);
        titleImage_->setImage(platform::Image::named(QString::fromLatin1(kFailedPicture)));
        break;
    }
}
