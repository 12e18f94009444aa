/*
 * Sends a borrow request and turns its answer into a report for the DAO's delegate. The object is
 * its request's own delegate, so answers land in the two httpRequest overloads: the map form for
 * success, the NetError form for failure. Both lower the loading flag that the send raised, then
 * report if a delegate is set.
 */
#include "src/subscription/BorrowBookDao.h"

#include "src/data/UserPinProvider.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/util/DateUtil.h"

BorrowBookDao::BorrowBookDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

BorrowBookDao::~BorrowBookDao() {
    // request() shares the request out, so it may outlive this object; detaching it first leaves
    // it no destroyed delegate to call.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void BorrowBookDao::setRequest(const std::shared_ptr<QVHttpRequest>& request) {
    // Setting the same request again must not cancel a borrow under way.
    if (request_ == request) {
        return;
    }
    request_->setDelegate(nullptr);
    request_->cancel();
    request_ = request;
    if (request_) {
        request_->setDelegate(this);
    }
}

void BorrowBookDao::requestBorrowBookWithBookID(qint64 bookID) {
    if (bookID <= 0 || !request_) {
        return;
    }
    // Raised only after the checks: a rejected call gets no answer that would lower the flag.
    setLoadingData(true);
    const QVariantMap params{
        {QString::fromLatin1(kBookIdKey), bookID},
        {QString::fromLatin1(kPinKey), UserPinProvider::current()},
    };
    request_->startRequestWithFunctionId(QString::fromLatin1(kFunctionId), params,
                                         ServerAddresses::rightsService());
}

void BorrowBookDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (!delegate()) {
        return;
    }
    // A missing state reads as 0, the same as a state of 0.
    QVariantMap info{{QString::fromLatin1(kIsAlreadyBorrowKey),
                      responseData.value(QString::fromLatin1(kStateKey)).toLongLong()}};
    const QVariant end = responseData.value(QString::fromLatin1(kEndTimeKey));
    if (end.typeId() == QMetaType::QString) {
        const QDateTime date = DateUtil::dateFromString(end.toString());
        if (date.isValid()) {
            info.insert(QString::fromLatin1(kEndTimeKey), date);
        }
    }
    delegate()->didFinishDAO(*this, info);
}

void BorrowBookDao::httpRequest(QVHttpRequest&, const QVariant& responseData, const NetError&) {
    setLoadingData(false);
    if (delegate()) {
        // A transport failure comes as {"error": ...}, not as the server's reply: report none.
        QVariantMap reply = responseData.toMap();
        if (!reply.contains(QStringLiteral("code"))) {
            reply.clear();
        }
        delegate()->didFailDAO(*this, reply);
    }
}
