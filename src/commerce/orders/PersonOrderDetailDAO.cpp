/*
 * Fetches the books of one order over a single channel and hands them to the delegate as
 * OrderDetailModels. A request sets the loading mark, and either httpRequest callback clears it
 * before checking the function id and reporting. The order id is not part of what is reported, so
 * the delegate has to remember which order it asked for.
 */
#include "src/commerce/orders/PersonOrderDetailDAO.h"

#include "src/commerce/orders/OrderDetailModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kResultListKey[] = "resultList";
constexpr char kOrderIdKey[] = "orderId";
constexpr char kPageSizeKey[] = "pageSize";

// The model is tested before it is read, so a request without one counts as foreign and is not
// reported.
bool isDetailReply(const QVHttpRequest& request) {
    return request.requestModel() && request.requestModel()->functionId() ==
                                         QLatin1String(PersonOrderDetailDAO::kDetailFunction);
}

} // namespace

PersonOrderDetailDAO::PersonOrderDetailDAO()
    : orderDetailRequest_(QVHttpRequest::create()) {
    orderDetailRequest_->setDelegate(this);
}

PersonOrderDetailDAO::~PersonOrderDetailDAO() {
    // Detached before cancelling, so that no callback reaches this object during its destruction.
    orderDetailRequest_->setDelegate(nullptr);
    orderDetailRequest_->cancel();
}

void PersonOrderDetailDAO::requestOrderDetailsWithOrderID(qint64 orderID) {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(QString::fromLatin1(kDetailFunction));
    model->setParams(QVariantMap{{QString::fromLatin1(kOrderIdKey), orderID},
                                 {QString::fromLatin1(kPageSizeKey), currentPage()}});
    // Both requests and reloadData use this one channel, so details of two orders cannot be loaded
    // side by side by one DAO.
    orderDetailRequest_->startRequestWithSetupModel(model);
}

void PersonOrderDetailDAO::reloadData() {
    QVBaseDAO::reloadData();
    orderDetailRequest_->cancel();
}

void PersonOrderDetailDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    // Comes before the early return, so even a reply that is not reported ends the loading state.
    setLoadingData(false);
    if (!isDetailReply(request)) {
        return;
    }
    QVariantList details;
    const QVariant list = ObjectForKeyReturnNil::objectForKeyNotNull(
        responseData, QString::fromLatin1(kResultListKey));
    // Entries keep their order and none is skipped; one that is not a map becomes a model built
    // from an empty map.
    for (const QVariant& entry : list.toList()) {
        details.append(QVariant::fromValue(std::make_shared<OrderDetailModel>(entry.toMap())));
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this,
                                 QVariantMap{{QString::fromLatin1(kOrderDetailsKey), details},
                                             {QString::fromLatin1(kFunctionIdKey),
                                              QString::fromLatin1(kDetailFunction)}});
    }
}

void PersonOrderDetailDAO::httpRequest(QVHttpRequest& request, const QVariant&,
                                       const NetError& errorMsg) {
    setLoadingData(false);
    // Without a delegate the failure ends here, with only the loading mark changed.
    if (isDetailReply(request) && delegate()) {
        delegate()->didFailDAO(
            *this, {{QString::fromLatin1(kCodeKey), qint64(errorMsg.code)},
                    {QString::fromLatin1(kFunctionIdKey), QString::fromLatin1(kDetailFunction)}});
    }
}
