#pragma once
// The books of one order from the general gateway ("foLianOrderDetailList"). The owner gets
// {"orderDetails": the OrderDetailModels in reply order, "functionId"} or, on a failure,
// {"code", "functionId"}; a cancelled request reports nothing. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class QVHttpRequest;

class PersonOrderDetailDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kDetailFunction[] = "foLianOrderDetailList";
    static constexpr char kOrderDetailsKey[] = "orderDetails";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";

    PersonOrderDetailDAO();
    ~PersonOrderDetailDAO() override;
    PersonOrderDetailDAO(const PersonOrderDetailDAO&) = delete;
    PersonOrderDetailDAO& operator=(const PersonOrderDetailDAO&) = delete;

    // Sends the order id with the current page as "pageSize", replacing a running request.
    void requestOrderDetailsWithOrderID(qint64 orderID);
    // The base reset, then the running request is cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> orderDetailRequest_;
};
