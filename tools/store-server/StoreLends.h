#pragma once
// Lending between readers: a reader who holds a bought book offers it to other readers for so
// many days (table user_lends), while the reader's lending switch is on (lend_switches). A
// loan from a lender (buy_borrow_loans) keeps that lender's copy taken until it ends, and
// shows in the borrower's list of loans from other readers (user_buy_borrows). Every borrow
// decision of the gateway reads these records, never the client's word.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace storeserver {

class ApiRegistry;
class Store;

class StoreLends {
public:
    // The points a borrow from a reader costs.
    static constexpr qint64 kBorrowScore = 10;

    struct Lender {
        QString pin;
        qint64 days = 0;
        bool lentOut = false; // a loan of this lender's copy is running
    };

    static void registerTables(ApiRegistry& registry);

    // The reader lends the book for `days` from now on: the book is held as bought and the
    // lending switch is on. False when the store failed.
    static bool lend(Store& store, const QString& pin, qint64 bookId, qint64 days);
    // The readers other than `except` who lend the book now, oldest offer first; nothing when
    // the store failed.
    static std::optional<std::vector<Lender>> lenders(Store& store, qint64 bookId,
                                                      const QString& except, const QDateTime& now);
    // Whether the reader ever borrowed the book from another reader.
    static bool borrowedBefore(Store& store, const QString& pin, qint64 bookId);
    // Records the loan from `lender` for `days` from `now` (in the borrower's list too); false
    // when the store failed.
    static bool recordLoan(Store& store, const QString& borrower, const Lender& lender,
                           qint64 bookId, const QDateTime& now);
};

} // namespace storeserver
