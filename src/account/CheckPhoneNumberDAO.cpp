/*
 * Sends one gateway function call and turns its outcome into a small dictionary for the delegate.
 * checkPhoneNumber empties resultDic_ and starts request_, which the constructor made and later
 * calls reuse. One httpRequest overload handles the reply, the other the error.
 */
#include "account/CheckPhoneNumberDAO.h"

#include "net/QVHttpRequest.h"
#include "net/QVRequestSetupModel.h"

namespace {

QString text(const char* latin) {
    return QString::fromLatin1(latin);
}

} // namespace

CheckPhoneNumberDAO::CheckPhoneNumberDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

CheckPhoneNumberDAO::~CheckPhoneNumberDAO() {
    // The delegate goes first, so whatever the cancel may report cannot reach an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void CheckPhoneNumberDAO::checkPhoneNumber(const QString& phoneNumber) {
    resultDic_.clear();
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(text(kFunctionId));
    model->setParams(QVariantMap{{text(kPhoneNumberParam), phoneNumber}});
    request_->startRequestWithSetupModel(model);
}

void CheckPhoneNumberDAO::httpRequest(QVHttpRequest& /*request*/, const QVariantMap& responseData) {
    resultDic_.insert(text(kCodeKey), responseData.value(text(kCodeKey)));
    // Going through a number evens out the type: true, 1 and "1" give "1", a missing key gives
    // "0".
    resultDic_.insert(text(kIsExistKey),
                      QString::number(responseData.value(text(kIsExistKey)).toLongLong()));
    if (delegate()) {
        delegate()->didFinishDAO(*this, resultDic_);
    }
}

void CheckPhoneNumberDAO::httpRequest(QVHttpRequest& /*request*/, const QVariant& /*responseData*/,
                                      const NetError& errorMsg) {
    resultDic_.insert(text(kCodeKey), QString::number(errorMsg.code));
    if (delegate()) {
        delegate()->didFailDAO(*this, resultDic_);
    }
}
