// The pages the cart opens after an order is confirmed. The payment screen and the
// payment-success page are the payment's own; until they are built the cart opens the shell's
// empty page of each place, with its title.

#include "src/app/ScreenFactory.h"
#include "src/commerce/cart/BookStoreCartVC.h"

#include "platform/views/ViewController.h"

std::unique_ptr<platform::ViewController> BookStoreCartVC::makePayOrderViewController() const {
    return ScreenFactory::makeEmptyPage("PayOrderViewController", QStringLiteral("确认支付"));
}

std::unique_ptr<platform::ViewController> BookStoreCartVC::makePaySuccessVC() const {
    return ScreenFactory::makeEmptyPage("PaySuccessVC", QStringLiteral("订单完成"));
}
