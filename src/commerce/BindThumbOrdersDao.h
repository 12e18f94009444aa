#pragma once
// After a first login on the device: asks the community server to attach the orders made
// under this device's id to the account now logged in ("/orders/bind_thumb_orders"). Main
// thread.

#include "src/net/QVBaseDAO.h"

#include <memory>

class RXRequest;

class BindThumbOrdersDao : public QVBaseDAO {
public:
    static constexpr char kResource[] = "/orders/bind_thumb_orders";

    BindThumbOrdersDao();
    // A reply still on its way is dropped.
    ~BindThumbOrdersDao() override;

    // didFinishDAO with nothing; didFailDAO with {"code", "message"}.
    void requestbindThumbOrders();
    const std::shared_ptr<RXRequest>& request() const { return request_; }

private:
    std::shared_ptr<RXRequest> request_;
};
