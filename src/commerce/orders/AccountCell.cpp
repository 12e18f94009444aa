/*
 * Builds a two-line record row and fills it from either a wallet movement or a points record. The
 * constructor places each label from the frame of an earlier one, so the order in which they are
 * made matters. Each update method then writes into the same four labels, setting the amount's
 * colour along with its text because a reused row still holds the previous record's look.
 */
#include "src/commerce/orders/AccountCell.h"

#include "src/commerce/orders/AccountInfo.h"
#include "src/commerce/orders/AccountScoreRecordModel.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

namespace {

QString accountCellText(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

AccountCell::AccountCell(qreal width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    // For a phone table 375 wide the description takes 375 - 32 - 69 = 274 and spans 16 to 290;
    // the price then spans 295 to 359, which leaves the same margin of 16 on the right.
    const qreal margin = ListCellStyle::isPad() ? kPadMargin : kPhoneMargin;
    const QColor dark = ListCellStyle::darkGrey();
    const QColor light = ListCellStyle::lightGrey();
    const auto natural = platform::TextAlignment::Natural;
    const auto right = platform::TextAlignment::Right;
    descriptionLable_ =
        addLabel(QRectF(margin, kTop, width - 2 * margin - (kPriceWidth + kPriceGap), kLineHeight),
                 14, dark, natural);
    // The second line starts where the first ends: 10 to 32, then 32 to 54, which fits the wallet
    // history's row height of 60.
    const QRectF description = descriptionLable_->frame();
    timeLable_ =
        addLabel(QRectF(description.left(), description.bottom(), description.width(), kLineHeight),
                 12, light, natural);
    priceLable_ = addLabel(QRectF(description.right() + kPriceGap, kTop, kPriceWidth, kLineHeight),
                           14, QEBConstants::themeMainColor(), right);
    const QRectF price = priceLable_->frame();
    currencyLable_ =
        addLabel(QRectF(price.left(), price.bottom(), kPriceWidth, kLineHeight), 12, light, right);
}

platform::Label* AccountCell::addLabel(const QRectF& frame, qreal fontSize, const QColor& color,
                                       platform::TextAlignment alignment) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    contentView()->addSubview(label);
    return label;
}

// Traced for "购买A,B,C": the text after the word is split into A, B and C, and the result is
// "购买《A》,《B》,C". A text without the word is used whole.
QString AccountCell::purchaseDescription(const QString& desc) {
    const QString word = accountCellText(kPurchaseWord);
    const qsizetype last = desc.lastIndexOf(word);
    const QString books = last < 0 ? desc : desc.mid(last + word.size());
    // Splitting yields at least one name, even for an empty text, so first() has an element to
    // return.
    const QStringList names = books.split(QLatin1Char(','));
    QString shown = accountCellText(kFirstBookFormat).arg(names.first());
    // The bound leaves out the last name, which has its own format below; with two names the loop
    // does not run.
    for (qsizetype i = 1; i + 1 < names.size(); ++i) {
        shown += accountCellText(kMiddleBookFormat).arg(names.at(i));
    }
    if (names.size() >= 2) {
        shown += accountCellText(kLastBookFormat).arg(names.last());
    }
    return shown;
}

void AccountCell::updateAccount(const AccountInfo& account) {
    if (account.consumptionType() == AccountInfo::kPurchase) {
        descriptionLable_->setText(purchaseDescription(account.desc()));
        // The minus sign comes from the format, not from the amount: 12.5 shows as "-12.50".
        priceLable_->setText(QString::asprintf(kPurchaseAmountFormat, account.amount()));
        priceLable_->setTextColor(QEBConstants::themeMainColor());
    } else {
        descriptionLable_->setText(account.desc());
        if (account.consumptionType() == AccountInfo::kTopUp) {
            priceLable_->setText(QString::asprintf(kTopUpAmountFormat, account.amount()));
            priceLable_->setTextColor(earnedGreen());
        }
    }
    timeLable_->setText(DateUtil::getFommatedDateString(account.createdAt()));
    currencyLable_->setText(accountCellText(kWalletCurrency));
}

void AccountCell::updateAccountScoreRecord(const AccountScoreRecordModel& record) {
    // Negative points print their own minus, so -50 shows as "-50"; zero falls to the other branch
    // and shows as "+0" in green.
    if (record.store() < 0) {
        descriptionLable_->setText(accountCellText(kGiftFormat).arg(record.giftName()));
        priceLable_->setText(QString::asprintf(kSpentPointsFormat, long(record.store())));
        priceLable_->setTextColor(QEBConstants::themeMainColor());
    } else {
        descriptionLable_->setText(record.storeTypeStr());
        priceLable_->setText(QString::asprintf(kEarnedPointsFormat, long(record.store())));
        priceLable_->setTextColor(earnedGreen());
    }
    timeLable_->setText(record.createdTime());
    currencyLable_->setText(accountCellText(kPointsCurrency));
}
