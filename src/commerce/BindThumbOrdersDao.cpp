/*
 * Sends one login-bound POST with the device id and turns its outcome into a delegate call. The
 * request object is made once in the constructor and set up again for each send.
 */
#include "src/commerce/BindThumbOrdersDao.h"

#include "src/net/RXRequest.h"
#include "src/util/ZODOdevUtils.h"

BindThumbOrdersDao::BindThumbOrdersDao()
    : request_(RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource))) {}

BindThumbOrdersDao::~BindThumbOrdersDao() {
    request_->cancel();
}

void BindThumbOrdersDao::requestbindThumbOrders() {
    setLoadingData(true);
    request_->setIsNeedLogin(true);
    request_->setParameters({{QStringLiteral("device_id"), ZODOdevUtils::uuid()}});
    // The request is cancelled when this object goes, so the closures never outlive it.
    request_->setCompletionBlock([this](const QString&) {
        // Cleared before the delegate is told, so that a delegate which starts a new request from
        // its callback keeps the flag that request sets.
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    });
    request_->setFailBlock([this](const QString& message, qint64 code) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFailDAO(*this, {{QStringLiteral("code"), quint32(code)},
                                           {QStringLiteral("message"), message}});
        }
    });
    request_->start();
}
