#pragma once
// A read card drawn as a card picture: the upper part shows the card kind's picture with the
// brand and the kind's name and, while the card is usable, a corner ribbon (in use, or waiting);
// the lower part shows the card number, the books read out of its limit and its validity (or
// that it still waits for its activation). Cards no longer valid show the grey picture.

#include "src/subscription/ZestReadCardModel.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class ReadCardCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kBrand[] = "Quiva电子书Zest VIP";
    static constexpr char kCardNumberFormat[] = "卡    号：%1";
    static constexpr char kBooksReadPrefix[] = "已Zest：";
    static constexpr char kValidityFormat[] = "有效期：%1";
    static constexpr char kNotActivated[] = "本张Zest卡尚未激活，需激活使用！";
    static constexpr char kUsingRibbon[] = "usingCard";
    static constexpr char kWaitingRibbon[] = "unUsingCard";
    static constexpr char kFailedPicture[] = "failedReadCard";
    static constexpr char kLowerPicture[] = "ZestCard_white_BG_withCorners";
    static constexpr qreal kPhoneMargin = 16;
    static constexpr qreal kPadMargin = 32;
    static constexpr qreal kHeight = 168;

    // What nameStringWithAmountType answers: the picture's name, or the kind's name.
    enum NameType { ImageName = 1, KindName = 2 };

    // A row for a table `width` wide.
    ReadCardCell(qreal width, const QString& reuseIdentifier);
    static ReadCardCell* initWithWidth(qreal width, const QString& reuseIdentifier) {
        return new ReadCardCell(width, reuseIdentifier);
    }

    // The card kind `amountType` (1 to 5) as a picture name (nameType 1) or a kind name
    // (nameType 2); "" for another kind or nameType.
    static QString nameStringWithAmountType(const QString& amountType, int nameType);
    // The colour of the books-read count while it is above 0.
    static QColor countColor() { return QColor(217, 65, 78); }

    const ZestReadCardModel& readCardModel() const { return readCardModel_; }
    void setReadCardModel(const ZestReadCardModel& model);

    platform::ImageView* titleImage() const { return titleImage_; }
    platform::Label* titleNameLable() const { return titleNameLable_; }
    platform::ImageView* cardRibbonView() const { return cardRibbonView_; }
    platform::Label* cardNumLabel() const { return cardNumLabel_; }
    platform::Label* cardUseLabel() const { return cardUseLabel_; }
    platform::Label* cardTimeLabel() const { return cardTimeLabel_; }

private:
    ZestReadCardModel readCardModel_;
    QPointer<platform::ImageView> titleImage_;
    QPointer<platform::Label> titleNameLable_;
    QPointer<platform::ImageView> cardRibbonView_;
    QPointer<platform::Label> cardNumLabel_;
    QPointer<platform::Label> cardUseLabel_;
    QPointer<platform::Label> cardTimeLabel_;
};
