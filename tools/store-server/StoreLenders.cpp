/*
 * Works out who lends a book from the current rows of three tables: an offer counts only while its
 * owner holds the book as bought and both flags of their switch are set. offerToLend writes those
 * three rows, and markLent stamps the offer with the second its loan ends, which both lookups
 * compare with the current time. The borrower's side comes from user_buy_borrows, which is only
 * read here.
 */
#include "tools/store-server/StoreLenders.h"

#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

// One row per reader and book. lent_until is in seconds since the epoch; its default of 0 lies in
// the past, so a new offer is available at once.
QString StoreLenders::tableSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS lend_offers ("
                          " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                          " days INTEGER NOT NULL, lent_until INTEGER NOT NULL DEFAULT 0,"
                          " PRIMARY KEY (user_pin, book_id))");
}

namespace {

// The offers of readers who hold the book bought and have their lending switch on, other than
// the reader bound second; the book is bound first.
const char kLendLiveOffers[] =
    "SELECT lend_offers.user_pin AS pin, lend_offers.days AS days,"
    " lend_offers.lent_until AS lent_until FROM lend_offers"
    " JOIN book_holdings ON book_holdings.user_pin = lend_offers.user_pin"
    " AND book_holdings.book_id = lend_offers.book_id AND book_holdings.bought != 0"
    " JOIN lend_switches ON lend_switches.user_pin = lend_offers.user_pin"
    " AND lend_switches.offered != 0 AND lend_switches.lending != 0"
    " WHERE lend_offers.book_id = ? AND lend_offers.user_pin != ? AND lend_offers.days > 0";

} // namespace

std::optional<QList<LendOffer>> StoreLenders::availableLenders(Store& store, qint64 bookId,
                                                               const QString& borrowerPin) {
    // Placeholders are filled by position: the shared text takes the book and the reader to leave
    // out, the added condition takes the current second. A loan that ends in this very second
    // already counts as over.
    const auto rows = store.query(
        QString::fromLatin1(kLendLiveOffers) +
            QStringLiteral(" AND lend_offers.lent_until <= ? ORDER BY lend_offers.rowid"),
        {bookId, borrowerPin, QDateTime::currentSecsSinceEpoch()});
    if (!rows) {
        return std::nullopt;
    }
    QList<LendOffer> lenders;
    for (const QVariantMap& row : *rows) {
        lenders.append({row.value(QStringLiteral("pin")).toString(), bookId,
                        row.value(QStringLiteral("days")).toLongLong()});
    }
    return lenders;
}

QVariantMap StoreLenders::detailFields(Store& store, qint64 bookId, const QString& userPin) {
    // Available lenders first, then those whose copy is out on loan.
    const auto offers = store.query(
        QString::fromLatin1(kLendLiveOffers) +
            QStringLiteral(" ORDER BY (lend_offers.lent_until > ?), lend_offers.rowid LIMIT 1"),
        {bookId, userPin, QDateTime::currentSecsSinceEpoch()});
    // Without a user there is no loan to look up. A failed query leaves the optional empty too, so
    // both cases read as not borrowed below.
    const auto loans = userPin.isEmpty()
                           ? std::nullopt
                           : store.query(QStringLiteral("SELECT end_time FROM user_buy_borrows"
                                                        " WHERE user_pin = ? AND book_id = ?"
                                                        " ORDER BY rowid DESC LIMIT 1"),
                                         {userPin, bookId});
    const bool lent = offers && !offers->empty();
    const bool borrowed = loans && !loans->empty();
    QVariantMap fields{{QStringLiteral("isBuyBorrow"), lent || borrowed},
                       {QStringLiteral("canBuyBorrowDays"),
                        lent ? offers->front().value(QStringLiteral("days")).toLongLong() : 0},
                       {QStringLiteral("isAlreadyUserBuyBorrow"), borrowed}};
    // The latest loan is reported even when its end has passed, as end_time is not compared with
    // the current time.
    if (borrowed) {
        fields.insert(QStringLiteral("userBuyBorrowEndTime"),
                      loans->front().value(QStringLiteral("end_time")));
    }
    return fields;
}

// Writes the three rows the live-offer join asks for, stopping at the first statement that fails.
// Calling it again for the same reader and book updates the days but leaves lent_until alone, so a
// copy out on loan stays out.
bool StoreLenders::offerToLend(Store& store, const QString& pin, qint64 bookId, qint64 days) {
    return store
               .run(QStringLiteral(
                        "INSERT INTO book_holdings (user_pin, book_id, bought, card_reader,"
                        " card_added) VALUES (?, ?, 1, 0, 0) ON CONFLICT (user_pin, book_id)"
                        " DO UPDATE SET bought = 1"),
                    {pin, bookId})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT INTO lend_switches (user_pin, offered, lending)"
                                   " VALUES (?, 1, 1) ON CONFLICT (user_pin)"
                                   " DO UPDATE SET offered = 1, lending = 1"),
                    {pin})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT INTO lend_offers (user_pin, book_id, days)"
                                   " VALUES (?, ?, ?) ON CONFLICT (user_pin, book_id)"
                                   " DO UPDATE SET days = excluded.days"),
                    {pin, bookId, days})
               .has_value();
}

bool StoreLenders::markLent(Store& store, const QString& pin, qint64 bookId, qint64 untilSecs) {
    const QVariantList key{pin, bookId};
    // An UPDATE that matches no row is not an error in SQL, so the offer is looked for first to
    // tell a missing one apart.
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM lend_offers"
                                     " WHERE user_pin = ? AND book_id = ?"),
                      key) == 0) {
        return false;
    }
    return store
        .run(QStringLiteral("UPDATE lend_offers SET lent_until = ?"
                            " WHERE user_pin = ? AND book_id = ?"),
             {untilSecs, pin, bookId})
        .has_value();
}

} // namespace storeserver
