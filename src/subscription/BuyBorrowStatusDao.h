#pragma once
// Reads ("buyBorrowStatus") and writes ("updateLendStatus") the reader's lending switch on
// the gateway, on two channels of their own so a read and a write can run together. The owner
// hears {"functionId"} plus every entry of the reply, on success or failure. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <memory>

class BuyBorrowStatusDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kGetFunctionId[] = "buyBorrowStatus";
    static constexpr char kUpdateFunctionId[] = "updateLendStatus";
    static constexpr char kLendStatusKey[] = "lendStatus";
    static constexpr char kFunctionIdKey[] = "functionId";

    BuyBorrowStatusDao();
    ~BuyBorrowStatusDao() override;

    // Cancels a read still running, then reads the switch.
    void getBuyBorrowStateRequest();
    // Cancels a write still running, then writes `lendStatus` ("1" lend, "0" stop).
    void updateBuyBorrowStateRequest(const QString& lendStatus);
    void reloadGetBuyBorrowStateRequest();
    void reloadUpdateBuyBorrowStateRequest();

    const std::shared_ptr<QVHttpRequest>& getRequest() const { return getRequest_; }
    const std::shared_ptr<QVHttpRequest>& updateRequest() const { return updateRequest_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> getRequest_;
    std::shared_ptr<QVHttpRequest> updateRequest_;
};
