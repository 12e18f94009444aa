#pragma once
// A payment request for one product, and the error a transaction can end with.

#include <QtCore/QString>

namespace platform::store {

struct Payment {
    QString productIdentifier;
    // The store sells one unit per payment.
    int quantity = 1;
};

struct PaymentError {
    // Codes as the store reports them: unknown, client invalid, cancelled by the person, payment
    // invalid, payment not allowed, product not available; the provider's own codes pass through.
    static constexpr int kUnknown = 0;
    static constexpr int kClientInvalid = 1;
    static constexpr int kPaymentCancelled = 2;
    static constexpr int kPaymentInvalid = 3;
    static constexpr int kPaymentNotAllowed = 4;
    static constexpr int kProductNotAvailable = 5;

    int code = kUnknown;
    QString localizedDescription;
};

} // namespace platform::store
