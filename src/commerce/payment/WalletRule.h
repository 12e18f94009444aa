#pragma once
// One top-up rule of the community server: the wallet currency bought for a price through one
// in-app purchase product, with the bonus it credits. A plain value; copies carry every field.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class WalletRule {
public:
    WalletRule() = default;
    // `initWithDict:`, from one entry of the "rules" of a "/pay/rules" reply: "id",
    // "cost_amount", "got_amount", "description", "app_store_product_id". Missing or null
    // numbers read as 0, a null description as a null text.
    explicit WalletRule(const QVariantMap& dict);

    qint64 ruleID() const { return ruleID_; }
    // The price, which is also the amount of currency bought.
    double costAmount() const { return costAmount_; }
    // The currency credited, bonus included.
    double gotAmount() const { return gotAmount_; }
    const QString& description() const { return description_; }
    const QString& iapProductID() const { return iapProductID_; }
    // The rule id as decimal text.
    QString ruleIDString() const { return QString::number(ruleID_); }

private:
    qint64 ruleID_ = 0;
    double costAmount_ = 0;
    double gotAmount_ = 0;
    QString description_;
    QString iapProductID_;
};

Q_DECLARE_METATYPE(WalletRule)
