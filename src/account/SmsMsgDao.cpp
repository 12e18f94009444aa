/*
 * Sends one gateway request per sendSmsMsg call and turns its outcome into a dictionary for the
 * delegate. One of the two httpRequest overloads fills resultDic_, which sendSmsMsg has emptied,
 * and hands it on.
 */
#include "account/SmsMsgDao.h"

#include "net/QVHttpRequest.h"
#include "net/QVRequestSetupModel.h"
#include "util/ZODOdevUtils.h"

namespace {

QString text(const char* latin) {
    return QString::fromLatin1(latin);
}

} // namespace

SmsMsgDao::SmsMsgDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

SmsMsgDao::~SmsMsgDao() {
    // The delegate goes first, so that nothing cancel sets off can call back into an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void SmsMsgDao::sendSmsMsg(const QString& phoneNumber) {
    // A key left from an earlier outcome would be read as this one's ("41" after a dropped
    // connection).
    resultDic_.clear();
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(text(kFunctionId));
    model->setParams(QVariantMap{{text(kPhoneNumParam), phoneNumber}});
    request_->startRequestWithSetupModel(model);
}

void SmsMsgDao::httpRequest(QVHttpRequest& /*request*/, const QVariantMap& responseData) {
    // The code is stored even when the reply has none; its key then holds an invalid QVariant.
    resultDic_.insert(text(kCodeKey), responseData.value(text(kCodeKey)));
    const QVariant message = responseData.value(text(kMessageKey));
    if (ZODOdevUtils::validateString(message)) {
        resultDic_.insert(text(kMessageKey), message);
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, resultDic_);
    }
}

void SmsMsgDao::httpRequest(QVHttpRequest& /*request*/, const QVariant& responseData,
                            const NetError& errorMsg) {
    resultDic_.insert(text(kErrCodeKey), QString::number(errorMsg.code));
    // Without a reply map this is empty, so both keys below are skipped and the delegate gets
    // errCode alone.
    const QVariantMap reply = responseData.toMap();
    const QVariant code = reply.value(text(kCodeKey));
    if (!code.isNull() && !code.toString().isEmpty()) {
        resultDic_.insert(text(kMsgCodeKey), code.toString());
    }
    const QVariant message = reply.value(text(kMessageKey));
    if (ZODOdevUtils::validateString(message)) {
        resultDic_.insert(text(kMessageKey), message);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, resultDic_);
    }
}
