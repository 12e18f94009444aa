// The store purchases of books the server verified, kept for every account of the device so
// the payment screens can list and restore them; one record per book.

#include "src/data/IAPModel.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

namespace {

const QString kCountPurchase = QStringLiteral("SELECT COUNT(*) FROM buyed_iap WHERE book_id=?");
const QString kUpdatePurchase =
    QStringLiteral("UPDATE buyed_iap SET transaction_id=?,transaction_dt=? WHERE book_id=?");
const QString kInsertPurchase =
    QStringLiteral("INSERT INTO buyed_iap (book_id,transaction_id,transaction_dt) values (?,?,?)");
const QString kSelectPurchase = QStringLiteral("SELECT * FROM buyed_iap WHERE book_id=?");
const QString kSelectAllPurchases = QStringLiteral("SELECT * FROM buyed_iap");

} // namespace

void RXDBManager::addBuyedIAPWithIAPModel(const std::shared_ptr<IAPModel>& purchase) {
    if (!purchase) {
        return;
    }
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountPurchase, {purchase->bookID}) > 0) {
            db.executeUpdate(kUpdatePurchase, {purchase->transactionID, purchase->transactionDate,
                                               purchase->bookID});
        } else {
            db.executeUpdate(kInsertPurchase, {purchase->bookID, purchase->transactionID,
                                               purchase->transactionDate});
        }
    });
}

std::shared_ptr<IAPModel> RXDBManager::iapModelWithBookID(const QString& bookID) {
    const IAPModels found = parsedRows(kSelectPurchase, {bookID}, parseIAPModel);
    return found.empty() ? nullptr : found.back();
}

RXDBManager::IAPModels RXDBManager::allBuyedIAPs() {
    return parsedRows(kSelectAllPurchases, {}, parseIAPModel);
}

RXDBManager::IAPModels RXDBManager::parseIAPModel(KQResultSet& rows) {
    IAPModels purchases;
    while (rows.next()) {
        auto purchase = std::make_shared<IAPModel>();
        purchase->bookID = rows.stringForColumn("book_id");
        purchase->transactionID = rows.stringForColumn("transaction_id");
        // Read as the stored number: a date would round it to the millisecond.
        purchase->transactionDate = rows.doubleForColumn("transaction_dt");
        purchases.push_back(purchase);
    }
    rows.close();
    return purchases;
}
