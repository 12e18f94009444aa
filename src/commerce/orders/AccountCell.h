#pragma once
// The record row of the wallet history and of the tablet's points records: a description with
// its time below on the left, an amount with its currency below on the right. A wallet purchase
// names its books in title brackets and shows what it cost in the theme colour; a top-up or
// points earned show a signed amount in green.

#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

class AccountInfo;
class AccountScoreRecordModel;

class AccountCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kPurchaseWord[] = "购买";
    static constexpr char kFirstBookFormat[] = "购买《%1》";
    static constexpr char kMiddleBookFormat[] = ",《%1》";
    static constexpr char kLastBookFormat[] = ",%1";
    static constexpr char kPurchaseAmountFormat[] = "-%.2f";
    static constexpr char kTopUpAmountFormat[] = "%+.2f";
    static constexpr char kWalletCurrency[] = "Kora币";
    static constexpr char kGiftFormat[] = "兑换%1";
    static constexpr char kSpentPointsFormat[] = "%ld";
    static constexpr char kEarnedPointsFormat[] = "+%ld";
    static constexpr char kPointsCurrency[] = "积分";
    static constexpr qreal kPhoneMargin = 16;
    static constexpr qreal kPadMargin = 32;
    static constexpr qreal kTop = 10;
    static constexpr qreal kLineHeight = 22;
    static constexpr qreal kPriceWidth = 64;
    static constexpr qreal kPriceGap = 5;

    // A row for a table `width` wide.
    AccountCell(qreal width, const QString& identifier);
    static AccountCell* initWithWidth(qreal width, const QString& identifier) {
        return new AccountCell(width, identifier);
    }

    static QColor earnedGreen() { return QColor(119, 178, 36); }

    // A wallet movement.
    void updateAccount(const AccountInfo& account);
    // A points record.
    void updateAccountScoreRecord(const AccountScoreRecordModel& record);

    platform::Label* descriptionLable() const { return descriptionLable_; }
    platform::Label* timeLable() const { return timeLable_; }
    platform::Label* priceLable() const { return priceLable_; }
    platform::Label* currencyLable() const { return currencyLable_; }

    // The shown text of a purchase's description: the book names after its last "购买".
    static QString purchaseDescription(const QString& desc);

private:
    platform::Label* addLabel(const QRectF& frame, qreal fontSize, const QColor& color,
                              platform::TextAlignment alignment);

    QPointer<platform::Label> descriptionLable_;
    QPointer<platform::Label> timeLable_;
    QPointer<platform::Label> priceLable_;
    QPointer<platform::Label> currencyLable_;
};
