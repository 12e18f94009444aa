#pragma once
// Readers who lend their bought books to other readers (table lend_offers). A reader lends a
// book they hold as bought (book_holdings) for a number of days, while their lending switch
// (lend_switches) is on; a copy out on loan is not offered again until its loan ends. Shared by
// the lender count and the borrow from a reader. Callers hold the handlers' lock.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class Store;

struct LendOffer {
    QString pin;
    qint64 bookId = 0;
    qint64 days = 0;
};

class StoreLenders {
public:
    // The points a borrow from a reader costs.
    static constexpr qint64 kBorrowScore = 10;

    // The table, for the registry.
    static QString tableSql();

    // The readers who lend `bookId` now: they hold it bought, their switch is on, their copy is
    // not out on loan, and they are not `borrowerPin` (may be empty); the oldest offer first.
    // Nothing when the store fails.
    static std::optional<QList<LendOffer>> availableLenders(Store& store, qint64 bookId,
                                                            const QString& borrowerPin);

    // The fields a book's detail reply gives about borrowing from readers, for `userPin` (may be
    // empty): "isBuyBorrow" (another reader lends the book, or the user borrowed it from one),
    // "canBuyBorrowDays" (the days of the first lender, available ones first), and
    // "isAlreadyUserBuyBorrow" with the latest loan's "userBuyBorrowEndTime"
    // ("yyyy-MM-dd HH:mm:ss") from user_buy_borrows.
    static QVariantMap detailFields(Store& store, qint64 bookId, const QString& userPin);

    // The reader holds the book bought, lends it for `days` and has the switch on (a seed and
    // test hook: "a user lends a book for N days"). False when the store failed.
    static bool offerToLend(Store& store, const QString& pin, qint64 bookId, qint64 days);

    // The lender's copy is out on loan until `untilSecs` (seconds since the epoch). False when
    // the reader does not lend the book or the store failed.
    static bool markLent(Store& store, const QString& pin, qint64 bookId, qint64 untilSecs);
};

} // namespace storeserver
