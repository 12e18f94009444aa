// The message that came with a gifted book, once per book and receiving user, and the query
// hook the reading screen reads it through.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

namespace {

const QString kInsertGiftMessage = QStringLiteral(
    "INSERT INTO book_gift_message (book_id,from_user_name,to_user_pin,message) VALUES "
    "(?,?,?,?)");
const QString kCountGiftMessages =
    QStringLiteral("SELECT COUNT(*) FROM book_gift_message WHERE book_id=? AND to_user_pin=?");

} // namespace

void RXDBManager::saveGiftMessage(const QString& message, qint64 bookID, const QString& from,
                                  const QString& to) {
    inDatabase([&](KQDatabase& db) {
        db.executeUpdate(kInsertGiftMessage, {bookID, from, to, message});
    });
}

bool RXDBManager::hasGiftMessage(qint64 bookID, const QString& toUser) {
    bool has = false;
    inDatabase([&](KQDatabase& db) {
        has = db.longForQuery(kCountGiftMessages, {bookID, toUser}) > 0;
    });
    return has;
}

void RXDBManager::query(const QString& sql, const ResultBlock& resultBlock,
                        const QVariantList& arguments) {
    sharedInstance().inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(sql, arguments);
        if (resultBlock) {
            resultBlock(rows);
        }
        rows.close();
    });
}
