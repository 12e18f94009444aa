/*
 * Wraps one SQLite connection and turns its C calls into Qt values. Statements with arguments go
 * through query(), which prepares, binds with bindAll(), steps, and reads cells with
 * columnValue(); run() and integer() are thin layers over it. exec() takes the separate path for
 * plain SQL text. A failure in these comes back as an empty or false answer, with the reason left
 * in lastError_ until a later failure replaces it.
 */
#include "tools/store-server/Store.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

namespace storeserver {

namespace {

// Finalises a prepared statement however the caller leaves.
struct StatementGuard {
    // Stays null when preparing fails; sqlite3_finalize() accepts null, so the guard needs no
    // check.
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

bool bindAll(sqlite3_stmt* statement, const QVariantList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& value = args[i];
        // SQLite numbers its parameters from 1, the list from 0.
        const int index = i + 1;
        int status = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            status = sqlite3_bind_null(statement, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            status = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            status = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
            // array is gone before the statement is stepped.
            status = sqlite3_bind_blob64(statement, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            status =
                sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (status != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

QVariant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    // SQL NULL becomes an invalid QVariant, which bindAll() binds as NULL again.
    default:
        return {};
    }
}

} // namespace

std::unique_ptr<Store> Store::open(const QString& path, QString& error) {
    sqlite3* db = nullptr;
    const int status = sqlite3_open_v2(
        path.toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (status != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails: it carries the message and
        // still has to be closed. It is null when no memory was left for it.
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    auto store = std::unique_ptr<Store>(new Store(db));
    // SQLite keeps this setting per connection, so it has to be made at each open. The negative
    // cache size below counts KiB: 32768 of them are 32 MiB.
    store->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Room for the catalogue and its search index, so a search reads no page from the file.
    store->exec(QStringLiteral("PRAGMA cache_size = -32768"));
    return store;
}

Store::Store(sqlite3* db)
    : db_(db) {}

QString Store::folder() const {
    const char* file = sqlite3_db_filename(db_, "main");
    if (file == nullptr || *file == '\0') {
        return {};
    }
    return QFileInfo(QString::fromUtf8(file)).absolutePath();
}

Store::~Store() {
    // sqlite3_close() refuses while statements are unfinalised; StatementGuard has finalised those
    // of query() by now.
    sqlite3_close(db_);
}

bool Store::exec(const QString& sql) {
    char* message = nullptr;
    // The text may hold several statements; they run in order up to the first that fails. SQLite
    // allocates the message, so it goes back through sqlite3_free().
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        lastError_ = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<std::vector<QVariantMap>> Store::query(const QString& sql, const QVariantList& args) {
    StatementGuard guard;
    const QByteArray text = sql.toUtf8();
    // Binding is tried only after a successful prepare. The null tail pointer means that SQL after
    // the first statement is ignored.
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &guard.statement, nullptr) !=
            SQLITE_OK ||
        !bindAll(guard.statement, args)) {
        lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return std::nullopt;
    }
    std::vector<QVariantMap> rows;
    const int columns = sqlite3_column_count(guard.statement);
    for (;;) {
        const int status = sqlite3_step(guard.statement);
        // A statement without rows, such as an INSERT, ends here at once with an empty vector,
        // which callers must tell apart from nullopt.
        if (status == SQLITE_DONE) {
            return rows;
        }
        if (status != SQLITE_ROW) {
            lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return std::nullopt;
        }
        QVariantMap row;
        for (int column = 0; column < columns; ++column) {
            // Rows are keyed by name, so of two columns with the same name the later one wins;
            // joins need an alias for such a column.
            row.insert(QString::fromUtf8(sqlite3_column_name(guard.statement, column)),
                       columnValue(guard.statement, column));
        }
        rows.push_back(std::move(row));
    }
}

std::optional<qint64> Store::run(const QString& sql, const QVariantList& args) {
    if (!query(sql, args)) {
        return std::nullopt;
    }
    // SQLite keeps this id from the last successful insert, so after an UPDATE or an ignored
    // insert it says nothing about the statement just run.
    return sqlite3_last_insert_rowid(db_);
}

qint64 Store::integer(const QString& sql, const QVariantList& args, qint64 fallback) {
    const auto rows = query(sql, args);
    if (!rows || rows->empty() || rows->front().isEmpty()) {
        return fallback;
    }
    // The map is sorted by column name, so first() is the wanted value when the statement selects
    // one column. SQL NULL gives the fallback too.
    const QVariant value = rows->front().first();
    return value.isValid() ? value.toLongLong() : fallback;
}

} // namespace storeserver
