#pragma once
// The user's orders from the general gateway, in two lists the server keeps apart: the orders
// of the last month and the older ones, each on a channel of its own and fetched page by page.
// The screens set the pages and sizes before each request. The owner gets
// {"orders": the OrderModels in reply order, "functionId"} or, on a failure,
// {"code", "functionId"}; a cancelled request reports nothing. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class QVHttpRequest;

class PersonOrderDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kInOneMonthFunction[] = "foLianOneMonthOrderList";
    static constexpr char kOutOneMonthFunction[] = "foLianBeforeOneMonthOrderList";
    static constexpr char kOrdersKey[] = "orders";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";

    PersonOrderDAO();
    ~PersonOrderDAO() override;
    PersonOrderDAO(const PersonOrderDAO&) = delete;
    PersonOrderDAO& operator=(const PersonOrderDAO&) = delete;

    qint64 inOneMonthOrderCurrentPage() const { return inOneMonthOrderCurrentPage_; }
    void setInOneMonthOrderCurrentPage(qint64 page) { inOneMonthOrderCurrentPage_ = page; }
    qint64 inOneMonthOrderPageSize() const { return inOneMonthOrderPageSize_; }
    void setInOneMonthOrderPageSize(qint64 size) { inOneMonthOrderPageSize_ = size; }
    qint64 outOneMonthOrderCurrentPage() const { return outOneMonthOrderCurrentPage_; }
    void setOutOneMonthOrderCurrentPage(qint64 page) { outOneMonthOrderCurrentPage_ = page; }
    qint64 outOneMonthOrderPageSize() const { return outOneMonthOrderPageSize_; }
    void setOutOneMonthOrderPageSize(qint64 size) { outOneMonthOrderPageSize_ = size; }

    // Each starts its list's request from the page and size as they are now, replacing a
    // request of that list still running.
    void requestInOneMonthOrderDatas();
    void requestOutOneMonthOrderDatas();
    // The base reset, then both lists' running requests are cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void start(QVHttpRequest& channel, const char* functionId, qint64 page, qint64 size);

    std::shared_ptr<QVHttpRequest> inOneMonthOrderRequest_;
    std::shared_ptr<QVHttpRequest> outOneMonthOrderRequest_;
    qint64 inOneMonthOrderCurrentPage_ = 1;
    qint64 inOneMonthOrderPageSize_ = 0;
    qint64 outOneMonthOrderCurrentPage_ = 1;
    qint64 outOneMonthOrderPageSize_ = 0;
};
