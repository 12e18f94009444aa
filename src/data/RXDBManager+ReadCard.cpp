// The subscription cards each account holds on this device, and the card a stored book was
// taken with (joined through the card number of the book rows).

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadCardModel.h"
#include "src/data/UserPinProvider.h"

namespace {

// In SQL a comparison with = does not match NULL, so the two kinds of card need separate
// statements: this one binds the kind, while its partner for device cards tests the column with
// isnull. The same split runs through the insert and select pairs below.
const QString kCountTypedCard = QStringLiteral(
    "SELECT COUNT(*) FROM readcard WHERE readcard_no=? AND user_pin=? AND readCard_type=?");
const QString kCountDeviceCard = QStringLiteral(
    "SELECT COUNT(*) FROM readcard WHERE readcard_no=? AND user_pin=? AND readCard_type isnull");
const QString kInsertTypedCard = QStringLiteral(
    "INSERT OR REPLACE INTO readcard (readcard_no,is_expired,validity_dt,user_pin,readCard_type) "
    "values (?,?,?,?,?)");
const QString kInsertDeviceCard = QStringLiteral(
    "INSERT OR REPLACE INTO readcard (readcard_no,is_expired,validity_dt,user_pin) values "
    "(?,?,?,?)");
const QString kUpdateCardValidity = QStringLiteral(
    "UPDATE readcard SET validity_dt=?,is_expired=? WHERE user_pin=? AND readcard_no=?");
// The book row supplies the card number and the card row supplies the account. DISTINCT folds the
// repeats that the join yields when several ebook rows carry the same book id and card number.
const QString kSelectTypedCardOfBook = QStringLiteral(
    "SELECT DISTINCT readcard.* FROM ebook,readcard WHERE ebook.book_id=? AND  "
    "ebook.readcard_no == readcard.readcard_no AND readcard.user_pin=? AND readCard_type=?");
const QString kSelectDeviceCardOfBook = QStringLiteral(
    "SELECT DISTINCT readcard.* FROM ebook,readcard WHERE ebook.book_id=? AND  "
    "ebook.readcard_no == readcard.readcard_no AND readcard.user_pin=? AND readCard_type "
    "isnull");

} // namespace

void RXDBManager::addReadCard(const std::shared_ptr<ReadCardModel>& card) {
    if (!card) {
        return;
    }
    // A card without a pin of its own goes to the current user. The choice is made once, before
    // the database block, so the count, the insert and the update work on the same account.
    const QString pin = card->userPin.isEmpty() ? UserPinProvider::current() : card->userPin;
    // Device cards keep their kind NULL in the table.
    const bool typed = card->readCardType != ReadCardModel::kDeviceCard;
    inDatabase([&](KQDatabase& db) {
        const qint64 existing =
            typed ? db.longForQuery(kCountTypedCard, {card->cardNo, pin, card->readCardType})
                  : db.longForQuery(kCountDeviceCard, {card->cardNo, pin});
        db.beginTransaction();
        // The first save of a card counts 0 and inserts it; a repeated save counts 1 and goes to
        // the update. A known card that arrives with an empty validity changes nothing, so the
        // stored date and expiry flag stay.
        if (existing <= 0) {
            if (typed) {
                db.executeUpdate(kInsertTypedCard, {card->cardNo, card->isExpired,
                                                    card->validityDate, pin, card->readCardType});
            } else {
                // The kind is left out of the column list, so the row takes the column's default.
                // That has to remain NULL, or kCountDeviceCard would not find the row at the next
                // save.
                db.executeUpdate(kInsertDeviceCard,
                                 {card->cardNo, card->isExpired, card->validityDate, pin});
            }
        } else if (!card->validityDate.isEmpty()) {
            // The update ignores the kind: both kinds of the number take the new validity.
            db.executeUpdate(kUpdateCardValidity,
                             {card->validityDate, card->isExpired, pin, card->cardNo});
        }
        db.commit();
    });
}

std::shared_ptr<ReadCardModel>
RXDBManager::readCardModelWithBookID(qint64 bookID, const QString& userPin, qint32 readCardType) {
    std::shared_ptr<ReadCardModel> card;
    inDatabase([&](KQDatabase& db) {
        // The kind has to select the statement the same way as in addReadCard, because a device
        // card bound as a number would not match its NULL column.
        KQResultSet rows =
            readCardType != ReadCardModel::kDeviceCard
                ? db.executeQuery(kSelectTypedCardOfBook, {bookID, userPin, readCardType})
                : db.executeQuery(kSelectDeviceCardOfBook, {bookID, userPin});
        const ReadCardModels cards = parseReadCard(rows);
        if (!cards.empty()) {
            // When several cards match, the last row read is returned. Without a match the pointer
            // stays null, which callers have to expect.
            card = cards.back();
        }
    });
    return card;
}

// Reads the result set to its end and closes it, so the caller cannot go through the rows a second
// time.
RXDBManager::ReadCardModels RXDBManager::parseReadCard(KQResultSet& rows) {
    ReadCardModels cards;
    while (rows.next()) {
        auto card = std::make_shared<ReadCardModel>();
        card->cardNo = rows.stringForColumn("readcard_no");
        card->isExpired = rows.boolForColumn("is_expired");
        card->validityDate = rows.stringForColumn("validity_dt");
        card->userPin = rows.stringForColumn("user_pin");
        card->readCardType = rows.intForColumn("readCard_type");
        cards.push_back(card);
    }
    rows.close();
    return cards;
}
