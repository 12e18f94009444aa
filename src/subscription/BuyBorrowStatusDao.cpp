/*
 * Fetches and changes one server-side setting over two requests that share this object as
 * delegate. The httpRequest overloads tell them apart by comparing the request's address with
 * getRequest_, and infoFor labels each report with the function it answers. Starting either kind
 * cancels the earlier request on its own channel and leaves the other alone.
 */
#include "src/subscription/BuyBorrowStatusDao.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

namespace {

const QString kCodeKey = QStringLiteral("code");

} // namespace

BuyBorrowStatusDao::BuyBorrowStatusDao()
    : getRequest_(QVHttpRequest::create())
    , updateRequest_(QVHttpRequest::create()) {
    getRequest_->setDelegate(this);
    updateRequest_->setDelegate(this);
}

BuyBorrowStatusDao::~BuyBorrowStatusDao() {
    // Both requests are shared through accessors and can outlive this object, so each is detached
    // before its cancel.
    for (const auto& channel : {getRequest_, updateRequest_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

void BuyBorrowStatusDao::getBuyBorrowStateRequest() {
    reloadGetBuyBorrowStateRequest();
    getRequest_->startRequestWithFunctionId(QString::fromLatin1(kGetFunctionId), QVariantMap());
}

void BuyBorrowStatusDao::updateBuyBorrowStateRequest(const QString& lendStatus) {
    reloadUpdateBuyBorrowStateRequest();
    updateRequest_->startRequestWithFunctionId(
        QString::fromLatin1(kUpdateFunctionId),
        QVariantMap{{QString::fromLatin1(kLendStatusKey), lendStatus}});
}

// Only cancels; nothing is sent until getBuyBorrowStateRequest starts the channel again.
void BuyBorrowStatusDao::reloadGetBuyBorrowStateRequest() {
    getRequest_->cancel();
}

void BuyBorrowStatusDao::reloadUpdateBuyBorrowStateRequest() {
    updateRequest_->cancel();
}

namespace {

// {"functionId": the request's function} plus the reply's entries when it is a dictionary.
QVariantMap infoFor(const QString& functionId, const QVariant& reply) {
    QVariantMap info;
    if (reply.typeId() == QMetaType::QVariantMap) {
        info = reply.toMap();
    }
    // Inserted after the reply's entries are copied, so a "functionId" in the reply is
    // overwritten.
    info.insert(QString::fromLatin1(BuyBorrowStatusDao::kFunctionIdKey), functionId);
    return info;
}

} // namespace

// A write's reply is passed on whatever its code, so the owner has to look at "code" itself. For a
// read, toString lets a numeric 0 match as well as "0".
void BuyBorrowStatusDao::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    const bool isRead = &request == getRequest_.get();
    const QString functionId = QString::fromLatin1(isRead ? kGetFunctionId : kUpdateFunctionId);
    // A read counts only with the code "0" itself; a reply without one is dropped.
    if (isRead &&
        !(responseData.contains(kCodeKey) && responseData.value(kCodeKey).toString() == u"0")) {
        return;
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, infoFor(functionId, responseData));
    }
}

void BuyBorrowStatusDao::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                     const NetError&) {
    const bool isRead = &request == getRequest_.get();
    const QString functionId = QString::fromLatin1(isRead ? kGetFunctionId : kUpdateFunctionId);
    // A transport failure carries {"error": ...} rather than a reply: the function alone.
    QVariant reply = responseData;
    if (!reply.toMap().contains(kCodeKey)) {
        reply = QVariant();
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, infoFor(functionId, reply));
    }
}
