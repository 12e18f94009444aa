#pragma once
// The payment queue's own hold on its transactions: making and changing them (only the queue
// does), and the file of the app home that keeps the unfinished ones and the finishes the
// provider has not heard of yet, written whole and atomically, so both survive a kill.

#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform::store {

class TransactionStore {
public:
    // What the file holds.
    struct Contents {
        QList<TransactionPtr> transactions; // oldest first
        QStringList pendingFinishes;        // provider ids finished here, not yet told
    };

    // The most transactions and pending finishes the file is read with.
    static constexpr qsizetype kMaxEntries = 1000;

    // The file: Library/StoreKit/PaymentQueue.json in the app home.
    static QString path();
    // What the file holds; empty when there is none. A file that cannot be read is set aside
    // (renamed with ".unreadable") rather than overwritten, and the queue starts empty.
    static Contents load();
    static bool save(const Contents& contents);

    static TransactionPtr create(const Payment& payment, const QString& localId);
    // A transaction the provider reports (an undelivered purchase, a restored one) from its
    // JSON object ("id", "product", "date", "receipt" in Base64, "original": {"id", "date"}).
    static std::optional<TransactionPtr> fromProvider(const QVariantMap& object,
                                                      PaymentTransaction::State state,
                                                      const QString& localId);

    static QString localId(const PaymentTransaction& transaction) { return transaction.localId_; }
    static void setPurchased(PaymentTransaction& transaction, const QString& identifier,
                             const QDateTime& date, const QByteArray& receipt);
    static void setFailed(PaymentTransaction& transaction, const PaymentError& error);
    static void setDeferred(PaymentTransaction& transaction);

    static QVariantMap toVariant(const PaymentTransaction& transaction);
    static std::optional<TransactionPtr> fromVariant(const QVariantMap& object);

private:
    // Sets the first purchase from the object's "original" ({"id", "date"}) when it has one;
    // false when that is malformed.
    static bool withOriginal(const TransactionPtr& transaction, const QVariantMap& object);
};

} // namespace platform::store
