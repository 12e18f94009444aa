#pragma once
// Told when the send button of a gift order is tapped: on an order row (with the row's order)
// or at the foot of the order detail (with nothing).

#include <memory>

class OrderModel;

class OrderSendBookBtnDelegate {
public:
    virtual ~OrderSendBookBtnDelegate() = default;
    virtual void OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) = 0;
};
