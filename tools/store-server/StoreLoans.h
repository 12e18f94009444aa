#pragma once
// A reader's loan of a store book (table store_loans): kept relative to the moment it is read,
// started so many seconds ago and ending in so many seconds.

#include <QtCore/QString>

namespace storeserver {

class Store;

struct StoreLoan {
    QString pin;
    qint64 bookId = 0;
    qint64 startedAgo = 0;
    qint64 endsIn = 0;
    QString format = QStringLiteral("epub");
};

// Records the loan, replacing the reader's earlier loan of the book; false when the store
// failed.
bool lendFromStore(Store& store, const StoreLoan& loan);

} // namespace storeserver
