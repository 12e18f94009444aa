// The note count of a book entity, as the book entity asks for it.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

namespace {

// "%bk_id" names the entity's column and "%au_id" the author's: an own note is found by its
// author's pin, another author's by his numeric id.
const QString kCountNotes =
    QStringLiteral("SELECT count(*) FROM ebooknote WHERE %bk_id=? AND %au_id=? AND deleted=0");

QString withColumns(QString statement, qint64 entityID, bool ownNotes) {
    statement.replace(QStringLiteral("%au_id"),
                      ownNotes ? QStringLiteral("author_pin") : QStringLiteral("author_id"));
    statement.replace(QStringLiteral("%bk_id"),
                      entityID <= 0 ? QStringLiteral("document_id") : QStringLiteral("book_id"));
    return statement;
}

} // namespace

qint64 RXDBManager::allLocalNotesCountWithEbookID(qint64 entityID, const QString& authorUID) {
    qint64 count = 0;
    // Entity 0 names nothing; counting by document_id 0 would count every store book's notes.
    if (entityID == 0) {
        return count;
    }
    const QString currentPin = UserPinProvider::current();
    const QString author = authorUID.isNull() ? currentPin : authorUID;
    const QString statement = withColumns(kCountNotes, entityID, author == currentPin);
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(statement, {entityID < 0 ? -entityID : entityID, author});
    });
    return count;
}
