/*
 * Turns a page and a size into a gateway request and the reply into OrderModels for the delegate.
 * Both lists run through the same start and the same two httpRequest callbacks, though each has
 * its own channel. What tells their replies apart is the function id in the request's model, which
 * is passed on so that the delegate can tell them apart too.
 */
#include "src/commerce/orders/PersonOrderDAO.h"

#include "src/commerce/orders/OrderModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kResultListKey[] = "resultList";
constexpr char kCurrentPageKey[] = "currentPage";
constexpr char kPageSizeKey[] = "pageSize";

// A request without a model gives an empty id, which matches neither list, so its reply is
// dropped.
QString functionIdOf(const QVHttpRequest& request) {
    return request.requestModel() ? request.requestModel()->functionId() : QString();
}

bool isListFunction(const QString& functionId) {
    return functionId == QLatin1String(PersonOrderDAO::kInOneMonthFunction) ||
           functionId == QLatin1String(PersonOrderDAO::kOutOneMonthFunction);
}

} // namespace

PersonOrderDAO::PersonOrderDAO()
    : inOneMonthOrderRequest_(QVHttpRequest::create())
    , outOneMonthOrderRequest_(QVHttpRequest::create()) {
    inOneMonthOrderRequest_->setDelegate(this);
    outOneMonthOrderRequest_->setDelegate(this);
}

PersonOrderDAO::~PersonOrderDAO() {
    for (const auto& channel : {inOneMonthOrderRequest_, outOneMonthOrderRequest_}) {
        // The delegate goes first, so that nothing cancel() sets off can call back into an object
        // being destroyed.
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

void PersonOrderDAO::start(QVHttpRequest& channel, const char* functionId, qint64 page,
                           qint64 size) {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(QString::fromLatin1(functionId));
    // Page and size are copied into the parameters here; setting them afterwards affects only the
    // next request.
    model->setParams(QVariantMap{{QString::fromLatin1(kCurrentPageKey), page},
                                 {QString::fromLatin1(kPageSizeKey), size}});
    channel.startRequestWithSetupModel(model);
}

void PersonOrderDAO::requestInOneMonthOrderDatas() {
    start(*inOneMonthOrderRequest_, kInOneMonthFunction, inOneMonthOrderCurrentPage_,
          inOneMonthOrderPageSize_);
}

void PersonOrderDAO::requestOutOneMonthOrderDatas() {
    start(*outOneMonthOrderRequest_, kOutOneMonthFunction, outOneMonthOrderCurrentPage_,
          outOneMonthOrderPageSize_);
}

void PersonOrderDAO::reloadData() {
    // This override leaves the page numbers and sizes as they are, so a caller wanting the first
    // page again has to set it.
    QVBaseDAO::reloadData();
    inOneMonthOrderRequest_->cancel();
    outOneMonthOrderRequest_->cancel();
}

void PersonOrderDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    // Cleared before the delegate runs. If it were cleared afterwards, a request started from
    // inside didFinishDAO would have its loading mark wiped.
    setLoadingData(false);
    const QString functionId = functionIdOf(request);
    if (!isListFunction(functionId)) {
        return;
    }
    QVariantList orders;
    const QVariant list = ObjectForKeyReturnNil::objectForKeyNotNull(
        responseData, QString::fromLatin1(kResultListKey));
    // An invalid value converts to an empty list, so such a reply still finishes, with no orders.
    for (const QVariant& entry : list.toList()) {
        // Stored as shared_ptr<OrderModel>, and a reader has to ask the QVariant for exactly that
        // type.
        orders.append(QVariant::fromValue(std::make_shared<OrderModel>(entry.toMap())));
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this,
                                 QVariantMap{{QString::fromLatin1(kOrdersKey), orders},
                                             {QString::fromLatin1(kFunctionIdKey), functionId}});
    }
}

void PersonOrderDAO::httpRequest(QVHttpRequest& request, const QVariant&,
                                 const NetError& errorMsg) {
    setLoadingData(false);
    const QString functionId = functionIdOf(request);
    // The failure's response data is ignored; the delegate gets the error code and the list it
    // belongs to.
    if (isListFunction(functionId) && delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), qint64(errorMsg.code)},
                                       {QString::fromLatin1(kFunctionIdKey), functionId}});
    }
}
