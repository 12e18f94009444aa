/*
 * Turns one entry of a server reply into typed fields and a BookModel of its own. The constructor
 * does all the reading; later only the price and the order mode can be set, and setPrice does not
 * reach the copy of the price given to the book.
 */
#include "src/commerce/orders/OrderDetailModel.h"

#include "src/data/BookModel.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include <QtCore/QDateTime>

namespace {

QVariant value(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

// Seconds are dropped: a time part of T09:05:30 is shown as 09:05. The whole text has to match the
// reply format, so fractions of a second or a zone suffix give an empty string.
QString shownAcceptTime(const QString& replied) {
    const QDateTime time = QDateTime::fromString(
        replied, QString::fromLatin1(OrderDetailModel::kAcceptTimeReplyFormat));
    return time.isValid()
               ? time.toString(QString::fromLatin1(OrderDetailModel::kAcceptTimeShownFormat))
               : QString();
}

} // namespace

OrderDetailModel::OrderDetailModel(const QVariantMap& dic)
    : orderId_(value(dic, "orderId").toLongLong())
    , orderStatus_(qint64(value(dic, "orderStatus").toDouble()))
    , orderStatusName_(value(dic, "orderStatusName").toString())
    , orderTime_(value(dic, "orderTime").toString())
    , price_(value(dic, "price").toDouble())
    , orderMode_(value(dic, "orderMode").toLongLong())
    , sentStatus_(value(dic, "sentStatus").toLongLong())
    , sentNickName_(value(dic, "sentNickName").toString())
    , acceptNickName_(value(dic, "acceptNickName").toString())
    , acceptTime_(shownAcceptTime(value(dic, "acceptTime").toString()))
    , bookModel_(std::make_shared<BookModel>()) {
    bookModel_->setTitle(value(dic, "name").toString());
    bookModel_->setAuthor(value(dic, "author").toString());
    bookModel_->setBookID(value(dic, "bookId").toLongLong());
    bookModel_->setBookFormat(qint32(value(dic, "bookType").toUInt()));
    bookModel_->setCoverURL(value(dic, "imgUrl").toString());
    bookModel_->setLargeCoverURL(value(dic, "largeSizeImgUrl").toString());
    bookModel_->setSize(value(dic, "size").toDouble());
    // The book is given the price as a float, so 19.9 becomes about 19.8999996 there while price_
    // keeps the double.
    bookModel_->setQvPrice(float(price_));
}
