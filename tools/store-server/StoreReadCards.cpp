/*
 * Keeps the read_cards table and answers questions about a card owner's rights from it. Reads and
 * inserts share one idea of an owner: a user id wins, a device id counts only without one, and an
 * owner with neither is refused before the database is touched. Rows become ReadCard values
 * through one mapping, and dates are kept as text that sorts like the dates themselves, which the
 * queries rely on for comparing and ordering.
 */
#include "tools/store-server/StoreReadCards.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// Year first and zero-padded, so comparing the texts compares the dates: "2024-09-30" sorts before
// "2024-10-01". Another format would break the end_date test and both ORDER BY clauses.
constexpr char kReadCardDateFormat[] = "yyyy-MM-dd";

QString readCardDate(const QDate& date) {
    return date.toString(QString::fromLatin1(kReadCardDateFormat));
}

// Expects a full row, as SELECT * gives. A column that is missing or not a number reads as 0, and
// a text that does not parse gives an invalid QDate, so nothing here reports a bad row.
ReadCard readCardOfRow(const QVariantMap& row) {
    const auto date = [&](const char* column) {
        return QDate::fromString(row.value(QString::fromLatin1(column)).toString(),
                                 QString::fromLatin1(kReadCardDateFormat));
    };
    const auto number = [&](const char* column) {
        return row.value(QString::fromLatin1(column)).toLongLong();
    };
    // The values fill ReadCard by position, so they must follow the order of its fields. Several
    // neighbours are qint64, and swapping two of them would still compile.
    return {row.value(QStringLiteral("card_no")).toString(),
            number("amount_type"),
            number("card_status"),
            date("start_date"),
            date("end_date"),
            number("ebook_count"),
            number("top_count")};
}

// The WHERE clause naming the owner's cards, and its argument.
std::optional<std::pair<QString, QVariant>> readCardOwnerClause(const ReadCardOwner& owner) {
    // The user id is tested first, so a device id sent along with it is ignored: user 7 on any
    // device gets "user_id = ?" with 7.
    if (owner.userId) {
        return std::make_pair(QStringLiteral("user_id = ?"), QVariant(*owner.userId));
    }
    if (owner.deviceId.isEmpty()) {
        return std::nullopt;
    }
    // The test for a NULL user keeps a card that belongs to an account from being found through a
    // device id alone.
    return std::make_pair(QStringLiteral("user_id IS NULL AND device_id = ?"),
                          QVariant(owner.deviceId));
}

} // namespace

void StoreReadCards::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS read_cards ("
                                     " card_no TEXT PRIMARY KEY,"
                                     " user_id INTEGER REFERENCES users(id),"
                                     " device_id TEXT,"
                                     " amount_type INTEGER NOT NULL,"
                                     " card_name TEXT NOT NULL,"
                                     " face_money INTEGER NOT NULL,"
                                     " ebook_count INTEGER NOT NULL DEFAULT 0,"
                                     " top_count INTEGER NOT NULL,"
                                     " card_status INTEGER NOT NULL,"
                                     " start_date TEXT NOT NULL,"
                                     " end_date TEXT NOT NULL)"));
}

std::optional<std::vector<ReadCard>> StoreReadCards::cards(Store& store,
                                                           const ReadCardOwner& owner) {
    const auto clause = readCardOwnerClause(owner);
    if (!clause) {
        return std::nullopt;
    }
    const auto rows = store.query(QStringLiteral("SELECT * FROM read_cards WHERE ") +
                                      clause->first + QStringLiteral(" ORDER BY end_date, card_no"),
                                  {clause->second});
    // A failed query gives nothing, while an owner without cards gets an empty vector; callers can
    // tell the two apart.
    if (!rows) {
        return std::nullopt;
    }
    std::vector<ReadCard> found;
    for (const QVariantMap& row : *rows) {
        found.push_back(readCardOfRow(row));
    }
    return found;
}

std::optional<ReadCard> StoreReadCards::validCard(Store& store, const ReadCardOwner& owner) {
    const auto clause = readCardOwnerClause(owner);
    if (!clause) {
        return std::nullopt;
    }
    // With today 2024-06-10 and cards in use ending 2024-06-10 and 2024-08-31, both pass the date
    // test and the second is returned. When end dates are equal, the lowest card number wins, so
    // the choice is stable.
    const auto rows =
        store.query(QStringLiteral("SELECT * FROM read_cards WHERE ") + clause->first +
                        QStringLiteral(" AND card_status = ? AND end_date >= ?"
                                       " ORDER BY end_date DESC, card_no LIMIT 1"),
                    {clause->second, kReadCardInUse, readCardDate(AccountClock::today(store))});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return readCardOfRow(rows->front());
}

bool StoreReadCards::countBook(Store& store, const QString& cardNo) {
    // The addition happens inside the statement, so no count read earlier can be written back over
    // a newer one. RETURNING is there because an UPDATE that matches no row still succeeds; the
    // returned row proves the card exists. The book limit is not tested here.
    const auto rows = store.query(QStringLiteral("UPDATE read_cards SET ebook_count ="
                                                 " ebook_count + 1 WHERE card_no = ?"
                                                 " RETURNING card_no"),
                                  {cardNo});
    return rows && !rows->empty();
}

bool StoreReadCards::grant(Store& store, const ReadCardOwner& owner, const NewReadCard& card) {
    if (!owner.userId && owner.deviceId.isEmpty()) {
        return false;
    }
    // Exactly one of user_id and device_id is filled, the other being NULL, which is what the
    // owner clause looks for later. A card number already in the table violates the primary key,
    // so the insert fails and the existing card stays as it was.
    return store
        .run(QStringLiteral("INSERT INTO read_cards (card_no, user_id, device_id, amount_type,"
                            " card_name, face_money, ebook_count, top_count, card_status,"
                            " start_date, end_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {card.cardNo, owner.userId ? QVariant(*owner.userId) : QVariant(),
              owner.userId ? QVariant() : QVariant(owner.deviceId), card.amountType,
              QString::fromUtf8(kCardName), card.faceMoney, card.ebookCount, card.topCount,
              card.status, readCardDate(card.start), readCardDate(card.end)})
        .has_value();
}

} // namespace storeserver
