/*
 * Asks the server for the current account's community id through one request object that is
 * started again on each call. The reply or failure clears the loading flag before the delegate
 * hears anything.
 */
#include "src/community/people/RXUserIDDao.h"

#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

RXUserIDDao::RXUserIDDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kResource))) {}

RXUserIDDao::~RXUserIDDao() {
    // setRequest may have left a null pointer here. The cancel matters because the closures hold a
    // bare `this`.
    if (request_) {
        request_->cancel();
    }
}

void RXUserIDDao::setRequest(std::shared_ptr<RXRequest> request) {
    request_ = std::move(request);
}

void RXUserIDDao::requestRXUserID() {
    setLoadingData(true);
    request_->setCompletionBlock([this](const QString& reply) {
        setLoadingData(false);
        const qint64 id = platform::Json::parseObject(reply.toUtf8())
                              .value.value(QStringLiteral("current_user_id"))
                              .toLongLong();
        // A missing or non-numeric field also converts to 0, so userID_ keeps its last value.
        if (id == 0) {
            return;
        }
        userID_ = id;
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    });
    request_->setFailBlock([this](const QString& message, qint64 code) {
        setLoadingData(false);
        if (delegate()) {
            // "messgae" is the key the owners read.
            delegate()->didFailDAO(
                *this, {{QStringLiteral("code"), code}, {QStringLiteral("messgae"), message}});
        }
    });
    request_->start();
}
