#pragma once
// The store's own payment sheet, shown before a payment goes to the provider: the product's
// title and price, the store account that pays, and "购买" and "取消". A small dialog of its
// own, as the platform's sheet is, apart from the app's window.

#include "platform/sdk/store/Product.h"

#include <QtWidgets/QDialog>

class QPushButton;

namespace platform::store {

class PaymentSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr char kBuyTitle[] = "购买";
    static constexpr char kCancelTitle[] = "取消";

    PaymentSheet(const Product& product, const QString& storeAccount, QWidget* parent = nullptr);

    QPushButton* buyButton() const { return buy_; }
    QPushButton* cancelButton() const { return cancel_; }

    // "¥6.00" for the yuan, else the currency's code before the price.
    static QString priceText(const Product& product);

private:
    QPushButton* buy_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace platform::store
