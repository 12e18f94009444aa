#pragma once
// The conversions from the in-app purchase store's objects to the values a receipt check
// sends: a product's id, a transaction's product id, and its receipt as Base64 text.

#include "platform/sdk/store/PaymentTransaction.h"
#include "platform/sdk/store/Product.h"

#include <QtCore/QString>

class IAPAssistant {
public:
    IAPAssistant() = delete;

    // A null text for no product.
    static QString productIDWithProduct(const platform::store::Product* product);
    // The payment's product id; a null text for no transaction.
    static QString
    productIDWithPaymentTransaction(const platform::store::PaymentTransaction* transaction);
    static QString
    productIDWithPaymentTransaction(const platform::store::TransactionPtr& transaction) {
        return productIDWithPaymentTransaction(transaction.get());
    }
    // The receipt in standard Base64 (padded, no line breaks); a null text for no transaction
    // or one without a receipt.
    static QString
    receiptByBase64WithPaymentTransaction(const platform::store::PaymentTransaction* transaction);
    static QString
    receiptByBase64WithPaymentTransaction(const platform::store::TransactionPtr& transaction) {
        return receiptByBase64WithPaymentTransaction(transaction.get());
    }
};
