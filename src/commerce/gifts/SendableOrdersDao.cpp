/*
 * Loads the order list of one book and reports the outcome in a fixed order. A fetch first clears
 * what an earlier one left, so the stored list is filled only by a reply whose code is 0. On such
 * a reply the delegate is told first and the block second; a request error reaches the block
 * alone.
 */
#include "src/commerce/gifts/SendableOrdersDao.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/ServerReply.h"

SendableOrdersDao::SendableOrdersDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

SendableOrdersDao::~SendableOrdersDao() {
    // Detached before the cancel, so that no callback the cancel may cause reaches an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void SendableOrdersDao::fetchOrderListWithBookID(qint64 bookID) {
    finishedLoadData_ = false;
    orderList_.reset();
    request_->cancel();
    request_->startRequestWithFunctionId(QString::fromLatin1(kFunctionId),
                                         QVariantMap{{QString::fromLatin1(kBookIdKey), bookID}});
}

qint64 SendableOrdersDao::orderIdOf(const QVariant& entry) {
    bool ok = false;
    // Text is trimmed before it is parsed: " 42 " gives 42, while "abc", "" and "-3" all give 0.
    const qint64 id = entry.typeId() == QMetaType::QString
                          ? entry.toString().trimmed().toLongLong(&ok)
                          : entry.toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

void SendableOrdersDao::complete(const std::optional<QVariantList>& list) {
    // Taken first: the block may set a new one or start another fetch.
    CompleteBlock block = std::move(completeBlock_);
    completeBlock_ = nullptr;
    if (block) {
        block(list);
    }
}

void SendableOrdersDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    const QVariant code = responseData.value(QString::fromLatin1(kCodeKey));
    const bool isInteger = code.typeId() == QMetaType::QString ? ServerReply::isDecimalInteger(code)
                                                               : code.canConvert<qint64>();
    if (code.isValid() && isInteger && ServerReply::intValue(code) == 0) {
        finishedLoadData_ = true;
        // A success reply without the list key stores an empty list, which still counts as loaded.
        orderList_ = responseData.value(QString::fromLatin1(kOrderListKey)).toList();
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    }
    complete(orderList_);
}

void SendableOrdersDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    complete(std::nullopt);
}
