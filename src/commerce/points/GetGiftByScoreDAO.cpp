/*
 * Sends a gift exchange as a POST and turns either outcome into a small map for the delegate.
 * fetchData copies giftId_ into a setup model and starts the request object held for the object's
 * whole life, so the id must be set before the call. The answer comes back through one of the two
 * httpRequest overloads, which clear the loading flag before they tell the delegate.
 */
#include "src/commerce/points/GetGiftByScoreDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/LocalizedStrings.h"

namespace {

QString giftExchangeKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The reply's "code" under "code", when the reply has one.
QVariantMap giftExchangeCodeOf(const QVariant& reply) {
    // A reply that cannot be read as a map converts to an empty one, so it counts as a reply
    // without a code.
    const QVariant code = reply.toMap().value(giftExchangeKey(GetGiftByScoreDAO::kCodeKey));
    return code.isValid() && !code.isNull()
               ? QVariantMap{{giftExchangeKey(GetGiftByScoreDAO::kCodeKey), code}}
               : QVariantMap{};
}

} // namespace

GetGiftByScoreDAO::GetGiftByScoreDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

GetGiftByScoreDAO::~GetGiftByScoreDAO() {
    // The request is shared and may outlive this object, so it must drop the raw delegate pointer
    // before it is cancelled.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void GetGiftByScoreDAO::fetchData() {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(giftExchangeKey(kFunctionId));
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kPOST));
    model->setParams(QVariantMap{{giftExchangeKey(kGiftIdKey), giftId_}});
    request_->startRequestWithSetupModel(model);
}

void GetGiftByScoreDAO::reloadData() {
    QVBaseDAO::reloadData();
    request_->cancel();
    setLoadingData(false);
}

void GetGiftByScoreDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFinishDAO(*this, giftExchangeCodeOf(responseData));
    }
}

void GetGiftByScoreDAO::httpRequest(QVHttpRequest&, const QVariant& responseData,
                                    const NetError& errorMsg) {
    setLoadingData(false);
    QVariantMap userInfo;
    // userInfo stays empty on this path, and also after a refusal whose reply has no code, so an
    // empty map alone does not prove a lost connection.
    if (errorMsg.code == kConnectionFailureCode) {
        const platform::LocalizedStrings& table = platform::LocalizedStrings::mainTable();
        const QString name = giftExchangeKey(kConnectionFailureKey);
        platform::ProgressHud::showErrorWithStatus(
            table.contains(name) ? table.localizedString(name) : QString());
    } else {
        userInfo = giftExchangeCodeOf(responseData);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, userInfo);
    }
}
