#pragma once
// One book line of an order, read from an entry of "foLianOrderDetailList"'s "resultList":
// the order's state and kind, the line's price, who claimed a gift and when, and the book.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;

class OrderDetailModel {
public:
    // The reply's claim time and the form it is shown in.
    static constexpr char kAcceptTimeReplyFormat[] = "yyyy-MM-dd'T'HH:mm:ss";
    static constexpr char kAcceptTimeShownFormat[] = "yyyy-MM-dd HH:mm";

    // A null or missing value leaves its field at 0 or empty.
    explicit OrderDetailModel(const QVariantMap& dic = {});

    qint64 orderId() const { return orderId_; }
    qint64 orderStatus() const { return orderStatus_; }
    const QString& orderStatusName() const { return orderStatusName_; }
    const QString& orderTime() const { return orderTime_; }
    double price() const { return price_; }
    void setPrice(double price) { price_ = price; }
    qint64 orderMode() const { return orderMode_; }
    void setOrderMode(qint64 mode) { orderMode_ = mode; }
    qint64 sentStatus() const { return sentStatus_; }
    const QString& sentNickName() const { return sentNickName_; }
    const QString& acceptNickName() const { return acceptNickName_; }
    // "yyyy-MM-dd HH:mm" in the device's time zone; empty when the reply's did not parse.
    const QString& acceptTime() const { return acceptTime_; }
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }

private:
    qint64 orderId_ = 0;
    qint64 orderStatus_ = 0;
    QString orderStatusName_;
    QString orderTime_;
    double price_ = 0;
    qint64 orderMode_ = 0;
    qint64 sentStatus_ = 0;
    QString sentNickName_;
    QString acceptNickName_;
    QString acceptTime_;
    std::shared_ptr<BookModel> bookModel_;
};

Q_DECLARE_METATYPE(std::shared_ptr<OrderDetailModel>)
