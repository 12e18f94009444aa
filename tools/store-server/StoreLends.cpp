/*
 * Keeps readers' lending offers and a log of loans, and derives whether a copy is out from the
 * loan rows instead of a mark on the offer. lend sets up the offer, holding and switch that
 * lenders joins; recordLoan then adds the row that makes lenders flag that copy until the loan
 * ends. Loan times are stored and compared as text, so they go through one shared format.
 */
#include "tools/store-server/StoreLends.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace storelends {

// Zero-padded fields from the year down make text order equal time order, which the SQL comparison
// of end_time relies on: day "09" sorts before day "10". The text carries no zone, so the times
// passed in must share one.
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr qint64 kDaySeconds = 86400;

QString timeText(const QDateTime& time) {
    return time.toString(QString::fromLatin1(kTimeFormat));
}

} // namespace storelends

void StoreLends::registerTables(ApiRegistry& registry) {
    // The UNIQUE pair is what the upsert in lend names as its conflict target; SQLite rejects that
    // statement without it.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS user_lends ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " days INTEGER NOT NULL, UNIQUE (user_pin, book_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS buy_borrow_loans ("
                                     " borrower_pin TEXT NOT NULL, lender_pin TEXT NOT NULL,"
                                     " book_id INTEGER NOT NULL, start_time TEXT NOT NULL,"
                                     " end_time TEXT NOT NULL)"));
}

// A repeat call changes the days but keeps the row's id, and so the reader's place in the order
// lenders returns. An existing switch row gets only lending set; its offered value stays as it
// was.
bool StoreLends::lend(Store& store, const QString& pin, qint64 bookId, qint64 days) {
    return store
               .run(QStringLiteral("INSERT INTO user_lends (user_pin, book_id, days)"
                                   " VALUES (?, ?, ?) ON CONFLICT (user_pin, book_id)"
                                   " DO UPDATE SET days = excluded.days"),
                    {pin, bookId, days})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT INTO book_holdings (user_pin, book_id, bought,"
                                   " card_reader, card_added) VALUES (?, ?, 1, 0, 0)"
                                   " ON CONFLICT (user_pin, book_id) DO UPDATE SET bought = 1"),
                    {pin, bookId})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT INTO lend_switches (user_pin, offered, lending)"
                                   " VALUES (?, 1, 1) ON CONFLICT (user_pin)"
                                   " DO UPDATE SET lending = 1"),
                    {pin})
               .has_value();
}

std::optional<std::vector<StoreLends::Lender>>
StoreLends::lenders(Store& store, qint64 bookId, const QString& except, const QDateTime& now) {
    // A reader without a switch row or a holding drops out through the joins, while a lent copy
    // stays in the result with its flag set. The time is bound first because its placeholder, in
    // the select list, comes before those of the WHERE clause.
    const auto rows = store.query(
        QStringLiteral("SELECT user_lends.user_pin AS pin, user_lends.days AS days,"
                       " EXISTS (SELECT 1 FROM buy_borrow_loans WHERE buy_borrow_loans.lender_pin ="
                       " user_lends.user_pin AND buy_borrow_loans.book_id = user_lends.book_id"
                       " AND buy_borrow_loans.end_time > ?) AS lent_out"
                       " FROM user_lends"
                       " JOIN lend_switches ON lend_switches.user_pin = user_lends.user_pin"
                       " JOIN book_holdings ON book_holdings.user_pin = user_lends.user_pin"
                       " AND book_holdings.book_id = user_lends.book_id"
                       " WHERE user_lends.book_id = ? AND user_lends.user_pin <> ?"
                       " AND lend_switches.lending = 1 AND book_holdings.bought = 1"
                       " ORDER BY user_lends.id"),
        {storelends::timeText(now), bookId, except});
    if (!rows) {
        return std::nullopt;
    }
    std::vector<Lender> lenders;
    for (const QVariantMap& row : *rows) {
        lenders.push_back({row.value(QStringLiteral("pin")).toString(),
                           row.value(QStringLiteral("days")).toLongLong(),
                           row.value(QStringLiteral("lent_out")).toLongLong() != 0});
    }
    return lenders;
}

// Loans that have ended count too, since end_time is not looked at.
bool StoreLends::borrowedBefore(Store& store, const QString& pin, qint64 bookId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM user_buy_borrows"
                                        " WHERE user_pin = ? AND book_id = ?"),
                         {pin, bookId}) > 0;
}

// Both rows carry the same start and end: the first makes lenders flag the copy as out, the second
// is what borrowedBefore counts. Whether the copy is free is not checked here, so the caller has
// to settle that beforehand.
bool StoreLends::recordLoan(Store& store, const QString& borrower, const Lender& lender,
                            qint64 bookId, const QDateTime& now) {
    const QString start = storelends::timeText(now);
    // A lender with 3 days gives an end 3 * 86400 = 259200 seconds after the start.
    const QString end = storelends::timeText(now.addSecs(lender.days * storelends::kDaySeconds));
    return store
               .run(QStringLiteral("INSERT INTO buy_borrow_loans (borrower_pin, lender_pin,"
                                   " book_id, start_time, end_time) VALUES (?, ?, ?, ?, ?)"),
                    {borrower, lender.pin, bookId, start, end})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT INTO user_buy_borrows (user_pin, book_id, start_time,"
                                   " end_time) VALUES (?, ?, ?, ?)"),
                    {borrower, bookId, start, end})
               .has_value();
}

} // namespace storeserver
