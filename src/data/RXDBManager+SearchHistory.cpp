// The keywords each user searched in the store, one row per user and keyword, newest first.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/SearchHistoryModel.h"

namespace {

// Pin and keyword together identify a row, so two users can hold the same keyword with separate
// dates.
const QString kHasKeyword =
    QStringLiteral("SELECT COUNT(*) FROM searchhistory WHERE user_pin=? AND key=?");
const QString kUpdateKeyword =
    QStringLiteral("UPDATE searchhistory SET search_date=? WHERE user_pin=? AND key=?");
const QString kInsertKeyword = QStringLiteral(
    "INSERT OR REPLACE INTO searchhistory (user_pin,key,search_date) values (?,?,?)");
const QString kDeleteKeyword =
    QStringLiteral("DELETE FROM searchhistory WHERE user_pin=? AND key=?");
const QString kDeleteAllKeywords = QStringLiteral("DELETE FROM searchhistory WHERE user_pin=?");
const QString kSelectKeywords =
    QStringLiteral("SELECT * FROM searchhistory WHERE user_pin=? ORDER BY search_date DESC");

} // namespace

bool RXDBManager::addSearchHistoryModel(const std::shared_ptr<SearchHistoryModel>& model) {
    bool ok = false;
    if (!model) {
        return ok;
    }
    inDatabase([&](KQDatabase& db) {
        // Decides between update and insert. Searching a stored keyword again moves its date,
        // which brings it to the front of the list without a second row.
        const bool exists = db.boolForQuery(kHasKeyword, {model->userPin, model->key});
        db.beginTransaction();
        // The statements bind in different orders: the update takes the date first because its SET
        // precedes the WHERE, the insert takes it last.
        ok =
            exists
                ? db.executeUpdate(kUpdateKeyword, {model->searchDate, model->userPin, model->key})
                : db.executeUpdate(kInsertKeyword, {model->userPin, model->key, model->searchDate});
        // The commit is evaluated first, so the transaction is closed even when the write failed.
        ok = db.commit() && ok;
    });
    return ok;
}

bool RXDBManager::deleteSearchHistoryModelWithUserPin(const QString& userPin, const QString& key) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(kDeleteKeyword, {userPin, key});
        ok = db.commit() && ok;
    });
    return ok;
}

bool RXDBManager::deleteAllSearchHistoryModelWithUserPin(const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        // Bound to one pin; the keywords of other users on the device stay.
        ok = db.executeUpdate(kDeleteAllKeywords, {userPin});
        ok = db.commit() && ok;
    });
    return ok;
}

RXDBManager::SearchHistoryModels
RXDBManager::selectAllSearchHistoryModelsWithUserPin(const QString& userPin) {
    // The order by date comes from the statement, and parseSearchHistory keeps it by appending row
    // after row.
    return parsedRows(kSelectKeywords, {userPin}, parseSearchHistory);
}

RXDBManager::SearchHistoryModels RXDBManager::parseSearchHistory(KQResultSet& rows) {
    SearchHistoryModels models;
    while (rows.next()) {
        models.push_back(SearchHistoryModel::initWithKQRSResult(rows));
    }
    // The result set is closed here, after the last row, so the callers of the parser need not do
    // it.
    rows.close();
    return models;
}
