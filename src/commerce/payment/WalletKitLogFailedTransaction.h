#pragma once
// The failure log of in-app purchases, shared by the wallet's top-up observer and the App Store
// purchase manager: each distinct failure is kept once in "KRPaymentFailures" (a property-list
// array under Library/Application Support/Root), reported once to the analytics service and,
// for a logged-in user, sent once as a feedback report; the texts of accepted reports are kept
// in the same file. Receipts are never written: only their length.

#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

// Logs `transaction` (may be null) with the caller's `extra` keys ("rx-api", "qv-api-error",
// …). Returns at once: the record is made now, the rest runs on the default global queue.
void WalletKitLogFailedTransaction(const platform::store::TransactionPtr& transaction,
                                   const QVariantMap& extra = {});

// The log behind WalletKitLogFailedTransaction. Safe from any thread.
class WalletKitFailureLog {
public:
    static constexpr char kFileName[] = "KRPaymentFailures";
    static constexpr char kAnalyticsEvent[] = "In-App Purchase Failed v3";
    static constexpr char kFeedbackFunction[] = "feedback";

    // The failure record of a transaction, as the log keeps it (Data model of the log):
    // `extra`'s entries, "transactionID", "productID", "receipt" (its length), "transactionError",
    // "transactionDate" and "network".
    static QVariantMap recordOf(const platform::store::TransactionPtr& transaction,
                                const QVariantMap& extra);
    // The feedback report of a record: "IAP失败:…" with the label (pin or device id).
    static QString reportTextOf(const QVariantMap& record, const QVariantMap& extra,
                                const QString& label);

    // The log's path and its entries (records and report texts, in the order added).
    static QString filePath();
    static QVariantList entries();
    // Forgets the log in memory, so the next use reads the file of the current home (tests).
    static void resetShared();
};
