#pragma once
// A gift of the points page: its picture, name, price in points, the line about its use, and
// the "兑换" button, grey and disabled for a gift that cannot be taken. The button hands the
// row's gift to the delegate.

#include "src/commerce/points/AwardModel.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class AwardInfoCellDelegate {
public:
    virtual ~AwardInfoCellDelegate() = default;
    virtual void OnClickConvertBtn(platform::Button* button,
                                   const std::shared_ptr<AwardModel>& award) = 0;
};

class AwardInfoCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kLotteryWord[] = "抽奖";
    static constexpr char kLotteryName[] = "抽奖机会";
    static constexpr char kPriceFormat[] = " %1积分兑换";
    static constexpr char kExchangeTitle[] = "兑换";
    static constexpr char kPlaceholder[] = "Placeholder_BookCover_Medium";
    static constexpr char kFontFamily[] = "HelveticaNeue";
    static constexpr double kCropRate = 0.17;
    static constexpr qreal kTop = 16;
    static constexpr qreal kGap = 16;
    static constexpr qreal kNameHeight = 18;
    static constexpr qreal kPriceGap = 6;
    static constexpr qreal kPriceTrim = 80;
    static constexpr qreal kNameTrim = 48;
    static constexpr qreal kPadCoverShift = 32;
    static constexpr qreal kButtonWidth = 44;
    static constexpr qreal kButtonHeight = 24;
    static constexpr qreal kPhoneButtonInset = 32;
    static constexpr qreal kPadButtonInset = 56;
    static constexpr qreal kButtonBorderPixels = 2;
    static constexpr qreal kButtonCornerRadius = 3;

    explicit AwardInfoCell(CellStyle style = CellStyle::Default,
                           const QString& reuseIdentifier = QString());

    const std::shared_ptr<AwardModel>& awardModel() const { return awardModel_; }
    void setAwardModel(const std::shared_ptr<AwardModel>& awardModel);
    AwardInfoCellDelegate* delegate() const { return delegate_; }
    // Not owned; the owner outlives its rows or clears it.
    void setDelegate(AwardInfoCellDelegate* delegate) { delegate_ = delegate; }

    BookCoverButton* coverImageView() const { return coverImageView_; }
    platform::Label* awardNameLabel() const { return awardNameLabel_; }
    platform::Label* awardInfoLabel() const { return awardInfoLabel_; }
    platform::Label* awardUseLimitLabel() const { return awardUseLimitLabel_; }
    platform::Button* button() const { return button_; }

    // The name a row shows for a gift: lucky-draw chances under one name.
    static QString shownName(const QString& titleStr);

    // The button's action: the delegate gets the row's gift.
    void clickButton(platform::Button* sender);

protected:
    void layoutSubviews() override;

private:
    AwardInfoCellDelegate* delegate_ = nullptr;
    std::shared_ptr<AwardModel> awardModel_;
    QPointer<BookCoverButton> coverImageView_;
    QPointer<platform::Label> awardNameLabel_;
    QPointer<platform::Label> awardInfoLabel_;
    QPointer<platform::Label> awardUseLimitLabel_;
    QPointer<platform::Button> button_;
};
