/*
 * Keeps a ledger of credited top-ups in one SQL table and answers which wallet a transaction went
 * to. The transaction id is the primary key, so the database itself decides whether a top-up is
 * new. No wallet balance is changed here; recording a row and crediting a wallet are separate
 * steps.
 */
#include "tools/store-server/WalletRecharges.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

namespace storeserver {

void WalletRecharges::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS wallet_recharges ("
                                     " transaction_id TEXT PRIMARY KEY,"
                                     " owner TEXT NOT NULL,"
                                     " rule_id INTEGER NOT NULL,"
                                     " product_id TEXT NOT NULL,"
                                     " amount INTEGER NOT NULL,"
                                     " returned_amount INTEGER NOT NULL,"
                                     " created_at INTEGER NOT NULL)"));
    // Owner first, then time, so one wallet's rows can be read in date order without scanning the
    // table.
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS wallet_recharges_owner"
                                     " ON wallet_recharges (owner, created_at)"));
}

bool WalletRecharges::record(Store& store, const QString& owner, const QString& transactionId,
                             qint64 ruleId, const QString& productId, qint64 amount,
                             qint64 returned, qint64 at) {
    if (owner.isEmpty() || transactionId.isEmpty()) {
        return false;
    }
    // A transaction recorded before answers no row, and nothing is written.
    const auto rows = store.query(
        QStringLiteral("INSERT INTO wallet_recharges (transaction_id, owner, rule_id, product_id,"
                       " amount, returned_amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (transaction_id) DO NOTHING RETURNING transaction_id"),
        {transactionId, owner, ruleId, productId, amount, returned, at});
    // RETURNING yields a row only for a real insert: one row means new, none a repeated id, and no
    // result a failed store.
    return rows && rows->size() == 1;
}

std::optional<QString> WalletRecharges::ownerOf(Store& store, const QString& transactionId) {
    const auto rows =
        store.query(QStringLiteral("SELECT owner FROM wallet_recharges WHERE transaction_id = ?"),
                    {transactionId});
    // A failed query and an unknown transaction both give nothing, so callers can't tell them
    // apart here.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front().value(QStringLiteral("owner")).toString();
}

} // namespace storeserver
