/*
 * Fills a wallet row from a top-up rule, with the title built by a static function that needs no
 * cell.
 */
#include "src/commerce/payment/WalletSimpleCell.h"

#include "src/commerce/payment/WalletRule.h"

#include "platform/views/Label.h"

WalletSimpleCell::WalletSimpleCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleListCell(style, reuseIdentifier) {}

QString WalletSimpleCell::ruleTitle(const WalletRule& rule) {
    // Costs 30 and credits 30: "30.00Kora币". Costs 30 and credits 35: "30.00Kora币（送5Kora币）".
    if (rule.gotAmount() == rule.costAmount()) {
        return QString::asprintf(kAmountFormat, rule.costAmount());
    }
    return QString::asprintf(kBonusFormat, rule.costAmount(), rule.gotAmount() - rule.costAmount());
}

// One unit of the currency costs one yuan.
void WalletSimpleCell::updateRule(const WalletRule& rule) {
    textLabel()->setText(ruleTitle(rule));
    detailTextLabel()->setText(QString::asprintf(kPriceFormat, rule.costAmount()));
}
