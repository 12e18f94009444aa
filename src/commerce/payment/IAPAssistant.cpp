/*
 * Reads ids and receipts out of store objects, guarding each read against a null pointer. Base64
 * output is plain ASCII, so turning it into a QString through Latin-1 loses nothing.
 */
#include "src/commerce/payment/IAPAssistant.h"

QString IAPAssistant::productIDWithProduct(const platform::store::Product* product) {
    return product ? product->productIdentifier : QString();
}

QString IAPAssistant::productIDWithPaymentTransaction(
    const platform::store::PaymentTransaction* transaction) {
    return transaction ? transaction->payment().productIdentifier : QString();
}

QString IAPAssistant::receiptByBase64WithPaymentTransaction(
    const platform::store::PaymentTransaction* transaction) {
    if (!transaction || transaction->transactionReceipt().isEmpty()) {
        return {};
    }
    return QString::fromLatin1(transaction->transactionReceipt().toBase64());
}
