#pragma once
// One order of the order lists, read from an entry of the lists' "resultList": its number,
// time, amount and kind, and for a gift order how far the gift went.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class OrderModel {
public:
    // The order kind of a book sent as a gift.
    static constexpr qint64 kGiftOrderMode = 6;
    // orderModelType of a gift order.
    static constexpr qint32 kGiftOrderType = 1;
    // orderStatus of a complete and of an unfinished order.
    static constexpr qint64 kCompleteStatus = 16;
    static constexpr qint64 kUnfinishedStatus = 1;
    // sentStatus of a gift: 0 and 3 may still be sent, 1 waits to be claimed, 2 claimed.
    static constexpr qint32 kSentWaiting = 1;
    static constexpr qint32 kSentClaimed = 2;
    static constexpr qint32 kSentAgain = 3;

    OrderModel() = default;
    // A null or missing value leaves its field at 0 or empty.
    explicit OrderModel(const QVariantMap& dic);

    qint64 orderId() const { return orderId_; }
    void setOrderId(qint64 orderId) { orderId_ = orderId; }
    const QString& orderTime() const { return orderTime_; }
    void setOrderTime(const QString& orderTime) { orderTime_ = orderTime; }
    double format() const { return format_; }
    const QString& readcard() const { return readcard_; }
    qint64 orderMode() const { return orderMode_; }
    void setOrderMode(qint64 orderMode) { orderMode_ = orderMode; }
    qint32 sentStatus() const { return sentStatus_; }
    void setSentStatus(qint32 sentStatus) { sentStatus_ = sentStatus; }
    const QString& sentNickName() const { return sentNickName_; }
    qint64 bookType() const { return bookType_; }
    qint64 orderStatus() const { return orderStatus_; }
    void setOrderStatus(qint64 orderStatus) { orderStatus_ = orderStatus; }
    double price() const { return price_; }
    void setPrice(double price) { price_ = price; }
    const QString& imgUrl() const { return imgUrl_; }
    void setImgUrl(const QString& imgUrl) { imgUrl_ = imgUrl; }
    // 1 for a gift order (orderMode 6), else 0.
    qint32 orderModelType() const { return orderModelType_; }
    void setOrderModelType(qint32 type) { orderModelType_ = type; }

private:
    qint64 orderId_ = 0;
    QString orderTime_;
    double format_ = 0;
    QString readcard_;
    qint64 orderMode_ = 0;
    qint32 sentStatus_ = 0;
    QString sentNickName_;
    qint64 bookType_ = 0;
    qint64 orderStatus_ = 0;
    double price_ = 0;
    QString imgUrl_;
    qint32 orderModelType_ = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<OrderModel>)
