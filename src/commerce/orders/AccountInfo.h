#pragma once
// One movement of the wallet history: a top-up (consumption type 0) or a purchase paid from the
// balance (1), with its amount in the wallet currency, its description and when it happened.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class AccountInfo {
public:
    static constexpr qint32 kTopUp = 0;
    static constexpr qint32 kPurchase = 1;

    AccountInfo() = default;
    // From one entry of the reply's "history": a purchase when the entry has the key
    // "order_id" (even with a null value), else a top-up.
    explicit AccountInfo(const QVariantMap& dict);
    static AccountInfo initWithDict(const QVariantMap& dict) { return AccountInfo(dict); }

    qint32 consumptionType() const { return consumptionType_; }
    void setConsumptionType(qint32 type) { consumptionType_ = type; }
    // Purchases only; 0 when missing or null.
    qint64 rxOrderId() const { return rxOrderId_; }
    void setRxOrderId(qint64 id) { rxOrderId_ = id; }
    // A purchase's "recharged_amount"; a top-up's "amount" + "returned_amount".
    double amount() const { return amount_; }
    void setAmount(double amount) { amount_ = amount; }
    const QString& orderStatus() const { return orderStatus_; }
    void setOrderStatus(const QString& status) { orderStatus_ = status; }
    const QString& desc() const { return desc_; }
    void setDesc(const QString& desc) { desc_ = desc; }
    const QDateTime& createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& at) { createdAt_ = at; }

private:
    qint32 consumptionType_ = kTopUp;
    qint64 rxOrderId_ = 0;
    double amount_ = 0;
    QString orderStatus_;
    QString desc_;
    QDateTime createdAt_;
};
