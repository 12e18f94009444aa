#pragma once
// What a receipt check tells its owner: the order service's answer per product, or a failure
// of the whole batch.

#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

class VerifyIAPTransaction;

class VerifyIAPTransactionDelegate {
public:
    virtual ~VerifyIAPTransactionDelegate() = default;

    // The service answered: the maps by product id of the accepted purchases, the refusals
    // (each with its "msg") and the parameter errors; each absent when the reply had none.
    virtual void
    verifyIAPTransactionFinished(VerifyIAPTransaction& verifier,
                                 const QList<platform::store::TransactionPtr>& transactions,
                                 const std::optional<QVariantMap>& verifiySuccess,
                                 const std::optional<QVariantMap>& verifyFail,
                                 const std::optional<QVariantMap>& paramError) = 0;
    // The call failed or the service refused the batch as a whole; the batch is still the
    // verifier's verifyingTransactions() during this call.
    virtual void verifyIAPTransactionFailed(VerifyIAPTransaction& verifier,
                                            const QString& error) = 0;
};
