/*
 * Runs two independent request channels that share this object as delegate: one asks the login
 * bridge, the other makes the review check. Replies are told apart by the request's address first,
 * then by the function id of its setup model. A bridge reply is passed on to the DAO's delegate,
 * while a review reply ends in a flag that the caller reads.
 */
#include "src/store/BannerActivityDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kReviewCheckCodeKey[] = "code";
constexpr char kReviewCheckSuccess[] = "0";

QString channelFunctionId(const QVHttpRequest& request) {
    return request.requestModel() ? request.requestModel()->functionId() : QString();
}

} // namespace

BannerActivityDAO::BannerActivityDAO(qint32 bannerActivityType)
    : loginRequest_(QVHttpRequest::create())
    , isExistCommentRequest_(QVHttpRequest::create())
    , bannerActivityType_(bannerActivityType) {
    loginRequest_->setDelegate(this);
    isExistCommentRequest_->setDelegate(this);
}

BannerActivityDAO::~BannerActivityDAO() {
    // The delegate is cleared before cancelling, so a callback raised by the cancel cannot reach
    // an object being destroyed.
    for (const auto& channel : {loginRequest_, isExistCommentRequest_}) {
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

QString BannerActivityDAO::functionIdForType(qint32 type) {
    switch (type) {
    case kTypeSendBook:
        return QString::fromLatin1(kSendBookFunction);
    case kTypeOneClickBuy:
        return QString::fromLatin1(kOneClickBuyFunction);
    default:
        return QString();
    }
}

void BannerActivityDAO::start(QVHttpRequest& channel, const QString& functionId,
                              const QVariantMap& params) {
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(functionId);
    model->setParams(params);
    model->waitDailog(false, true);
    channel.startRequestWithSetupModel(model);
}

void BannerActivityDAO::getThroughLoginWithUrlValue(const QString& urlValue) {
    // Cancelled before the type is checked, so a call for a type without a bridge still ends the
    // running request.
    loginRequest_->cancel();
    const QString functionId = functionIdForType(bannerActivityType_);
    // An object made for the review check alone has no bridge to ask.
    if (functionId.isNull()) {
        return;
    }
    start(*loginRequest_, functionId, {{QString::fromLatin1(kUrlKey), urlValue}});
}

void BannerActivityDAO::isExistCommentRequest() {
    start(*isExistCommentRequest_, QString::fromLatin1(kIsExistCommentFunction), {});
}

void BannerActivityDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    if (&request == isExistCommentRequest_.get()) {
        const QVariant code = ObjectForKeyReturnNil::objectForKeyNotNull(
            responseData, QString::fromLatin1(kReviewCheckCodeKey));
        // Only the string "0" sets the flag: a numeric 0, another code or a missing one clears it.
        isNeedShowSendBooks_ = code.typeId() == QMetaType::QString &&
                               code.toString() == QLatin1String(kReviewCheckSuccess);
        return;
    }
    const QString functionId = channelFunctionId(request);
    // The type is read again here, so a reply is dropped if setBannerActivityType() changed the
    // type after the request was sent.
    if (functionId.isEmpty() || functionId != functionIdForType(bannerActivityType_) ||
        !delegate()) {
        return;
    }
    QVariantMap userInfo = responseData;
    // Inserted last, so it replaces an entry of the same key in the reply.
    userInfo.insert(QString::fromLatin1(kFunctionIdKey), functionId);
    delegate()->didFinishDAO(*this, userInfo);
}

void BannerActivityDAO::httpRequest(QVHttpRequest& request, const QVariant&, const NetError&) {
    if (delegate()) {
        delegate()->didFailDAO(*this,
                               {{QString::fromLatin1(kFunctionIdKey), channelFunctionId(request)}});
    }
}
