/*
 * Stores wallet balances and the top-up rules' amounts as whole hundredths, and converts tables
 * that still hold REAL amounts. Registration hands over both table definitions and a start task
 * that does the conversion. Balances are keyed by an owner string built from the user or device
 * id, and a debit is a balance read followed by a write of the new total.
 */
#include "tools/store-server/Wallets.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/ApiRequest.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// Data folders made when balances and rule amounts were kept as REAL amounts of the currency:
// their rows are rewritten in hundredths once.
bool toHundredths(Store& store, const QString& table, const QString& realColumn,
                  const QString& create, const QString& copy) {
    // The declared column type tells whether work remains: the rebuilt table has INTEGER there, so
    // a later start stops here, as it does when the table is absent.
    const bool real = store.integer(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1')"
                                                   " WHERE name = '%2' AND type = 'REAL'")
                                        .arg(table, realColumn)) > 0;
    if (!real) {
        return true;
    }
    const QString old = table + QStringLiteral("_before_hundredths");
    // The order matters: the old table must be renamed before the create statement runs, or its IF
    // NOT EXISTS would find the old table and do nothing. The savepoint stays open if a step
    // fails, for the caller to undo.
    return store.exec(QStringLiteral("SAVEPOINT hundredths")) &&
           store.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old)) &&
           store.exec(create) && store.exec(copy.arg(old)) &&
           store.exec(QStringLiteral("DROP TABLE %1").arg(old)) &&
           store.exec(QStringLiteral("RELEASE hundredths"));
}

const QString& walletsTable() {
    static const QString statement =
        QStringLiteral("CREATE TABLE IF NOT EXISTS wallets ("
                       " owner TEXT PRIMARY KEY, balance INTEGER NOT NULL)");
    return statement;
}

const QString& rulesTable() {
    static const QString statement = QStringLiteral("CREATE TABLE IF NOT EXISTS pay_rules ("
                                                    " id INTEGER PRIMARY KEY,"
                                                    " app_store_product_id TEXT NOT NULL,"
                                                    " cost_amount INTEGER NOT NULL,"
                                                    " got_amount INTEGER NOT NULL,"
                                                    " description TEXT NOT NULL)");
    return statement;
}

bool migrateAmounts(ServerContext& context) {
    Store& store = context.store;
    // ROUND comes before CAST because CAST truncates: 0.29 * 100 is slightly under 29 in floating
    // point and would become 28. Each table has its own savepoint, so wallets is finished before
    // pay_rules begins.
    const bool done =
        toHundredths(store, QStringLiteral("wallets"), QStringLiteral("balance"), walletsTable(),
                     QStringLiteral("INSERT INTO wallets (owner, balance) SELECT owner,"
                                    " CAST(ROUND(balance * 100) AS INTEGER) FROM %1")) &&
        toHundredths(store, QStringLiteral("pay_rules"), QStringLiteral("cost_amount"),
                     rulesTable(),
                     QStringLiteral("INSERT INTO pay_rules SELECT id, app_store_product_id,"
                                    " CAST(ROUND(cost_amount * 100) AS INTEGER),"
                                    " CAST(ROUND(got_amount * 100) AS INTEGER), description"
                                    " FROM %1"));
    if (!done) {
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it.
        store.exec(QStringLiteral("ROLLBACK TO hundredths"));
        store.exec(QStringLiteral("RELEASE hundredths"));
    }
    return done;
}

} // namespace

void Wallets::registerTables(ApiRegistry& registry) {
    registry.addTable(walletsTable());
    registry.addTable(rulesTable());
    registry.addStartTask(migrateAmounts);
}

QString Wallets::userOwner(qint64 userId) {
    return QStringLiteral("user:%1").arg(userId);
}

// The prefix keeps the two kinds of id apart: user 7 is "user:7", a device named 7 is "device:7".
QString Wallets::deviceOwner(const QString& deviceId) {
    return QStringLiteral("device:") + deviceId;
}

QString Wallets::owner(const ApiRequest& request) {
    return request.user ? userOwner(request.user->id)
                        : deviceOwner(request.fields.value(QStringLiteral("device_id")).toString());
}

std::optional<qint64> Wallets::balance(Store& store, const QString& owner) {
    const auto rows =
        store.query(QStringLiteral("SELECT balance FROM wallets WHERE owner = ?"), {owner});
    if (!rows) {
        return std::nullopt;
    }
    // No row means an empty wallet, while a failed query gave nothing above, so an error is not
    // mistaken for 0.
    return rows->empty() ? 0 : rows->front().value(QStringLiteral("balance")).toLongLong();
}

// Writes an absolute total, not a change, and creates the row if the wallet has none.
bool Wallets::setBalance(Store& store, const QString& owner, qint64 hundredths) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO wallets (owner, balance) VALUES (?, ?)"),
             {owner, hundredths})
        .has_value();
}

bool Wallets::debit(Store& store, const QString& owner, qint64 hundredths) {
    const auto before = balance(store, owner);
    // The exact amount is allowed: with 500 held, taking 500 leaves 0 and taking 501 is refused.
    if (!before || *before < hundredths) {
        return false;
    }
    return setBalance(store, owner, *before - hundredths);
}

} // namespace storeserver
