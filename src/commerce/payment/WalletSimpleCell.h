#pragma once
// The wallet's balance and top-up rows: a list row in the subtitle style (reuse identifier
// "walletCell"), the amount on the left and the price or balance detail on the right.

#include "src/ui/RXSimpleListCell.h"

class WalletRule;

class WalletSimpleCell : public RXSimpleListCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "walletCell";
    static constexpr char kAmountFormat[] = "%.2fKora币";
    static constexpr char kBonusFormat[] = "%.2fKora币（送%.0fKora币）";
    static constexpr char kPriceFormat[] = "¥%.2f";

    explicit WalletSimpleCell(
        CellStyle style = CellStyle::Subtitle,
        const QString& reuseIdentifier = QString::fromLatin1(kReuseIdentifier));

    // The rule's amount (with the bonus when it credits more than it costs) and its price.
    void updateRule(const WalletRule& rule);
    // The title of `updateRule`: "%.2fKora币", or "%.2fKora币（送%.0fKora币）" with the bonus.
    static QString ruleTitle(const WalletRule& rule);
};
