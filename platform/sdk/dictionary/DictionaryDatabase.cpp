/*
 * Stores dictionary entries in an SQLite table that maps a headword to its body as compact JSON.
 * create() fills the table, countEntries() checks a file and counts its rows, and openReadOnly()
 * gives an object whose body() looks up one headword. Headwords are normalized when written but
 * not when looked up, so body() must be given the normalized form. Handles sit in unique pointers
 * with Closer as deleter, so the early returns release them.
 */
#include "platform/sdk/dictionary/DictionaryDatabase.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <sqlite3.h>

namespace platform {

namespace {

// The primary key both rejects repeated headwords in create() and gives the lookup its index.
constexpr char kCreateSql[] = "CREATE TABLE entries(headword TEXT PRIMARY KEY, body TEXT NOT NULL)";
constexpr char kInsertSql[] = "INSERT INTO entries(headword, body) VALUES(?1, ?2)";
constexpr char kCountSql[] = "SELECT count(*) FROM entries";
// Fetches no rows: preparing it is the test, as that fails when the table or either column is
// missing.
constexpr char kColumnsSql[] = "SELECT headword, body FROM entries LIMIT 0";
constexpr char kLookupSql[] = "SELECT body FROM entries WHERE headword = ?1";

using DatabaseHandle = std::unique_ptr<sqlite3, DictionaryDatabase::Closer>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, DictionaryDatabase::Closer>;

DatabaseHandle openDatabase(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    // SQLite can hand back a connection even when opening fails, and it must still be closed, so
    // it is wrapped before the result is checked.
    DatabaseHandle handle(db);
    if (rc != SQLITE_OK) {
        return nullptr;
    }
    return handle;
}

StatementHandle prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return StatementHandle(statement);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString lastError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

// The file may exist already, but not with an entries table, as CREATE TABLE would then fail.
// `error` may be null and is written only on failure.
bool DictionaryDatabase::create(const QString& path,
                                const std::vector<DictionaryPackage::Entry>& entries,
                                QString* error) {
    const auto failWith = [error](const QString& message) {
        if (error != nullptr) {
            *error = message;
        }
        return false;
    };
    const DatabaseHandle db = openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) {
        return failWith(QStringLiteral("cannot make the database %1").arg(path));
    }
    // Written once and then only read: no journal is needed while it is made.
    if (!exec(db.get(), "PRAGMA journal_mode=OFF") || !exec(db.get(), "PRAGMA synchronous=OFF") ||
        !exec(db.get(), kCreateSql) || !exec(db.get(), "BEGIN")) {
        return failWith(lastError(db.get()));
    }
    // Can only be prepared once the table exists. Declared after db, it is finalized before the
    // connection closes.
    const StatementHandle insert = prepare(db.get(), kInsertSql);
    if (!insert) {
        return failWith(lastError(db.get()));
    }
    for (const auto& [word, body] : entries) {
        const QByteArray headword = DictionaryPackage::normalizedHeadword(word).toUtf8();
        if (headword.isEmpty()) {
            return failWith(QStringLiteral("an empty headword"));
        }
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        sqlite3_bind_text(insert.get(), 1, headword.constData(), int(headword.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(insert.get());
        // A stepped statement takes no new bindings until it is reset, so this runs on each pass;
        // the step's result is kept in rc first.
        sqlite3_reset(insert.get());
        // Words that differ as given but normalize to the same headword also end here.
        if (rc == SQLITE_CONSTRAINT) {
            return failWith(
                QStringLiteral("the headword \"%1\" repeats").arg(QString::fromUtf8(headword)));
        }
        if (rc != SQLITE_DONE) {
            return failWith(lastError(db.get()));
        }
    }
    if (!exec(db.get(), "COMMIT")) {
        return failWith(lastError(db.get()));
    }
    return true;
}

std::optional<qint64> DictionaryDatabase::countEntries(const QString& path, QString* error) {
    const auto failWith = [error](const QString& message) -> std::optional<qint64> {
        if (error != nullptr) {
            *error = message;
        }
        return std::nullopt;
    };
    if (!QFile::exists(path)) {
        return failWith(QStringLiteral("no database"));
    }
    const DatabaseHandle db = openDatabase(path, SQLITE_OPEN_READONLY);
    if (!db) {
        return failWith(QStringLiteral("the database does not open"));
    }
    // SQLite reads the file lazily, so one that is no database may open without error and is
    // caught only by these statements.
    const StatementHandle columns = prepare(db.get(), kColumnsSql);
    const StatementHandle count = prepare(db.get(), kCountSql);
    if (!columns || !count || sqlite3_step(count.get()) != SQLITE_ROW) {
        return failWith(QStringLiteral("the database has no entries table"));
    }
    return sqlite3_column_int64(count.get(), 0);
}

std::unique_ptr<DictionaryDatabase> DictionaryDatabase::openReadOnly(const QString& path) {
    DatabaseHandle db = openDatabase(path, SQLITE_OPEN_READONLY);
    if (!db) {
        return nullptr;
    }
    // Preparing the lookup here also checks the file, so a file without the expected table gives
    // null rather than an object whose lookups fail.
    StatementHandle lookup = prepare(db.get(), kLookupSql);
    if (!lookup) {
        return nullptr;
    }
    std::unique_ptr<DictionaryDatabase> database(new DictionaryDatabase);
    database->db_ = std::move(db);
    database->lookup_ = std::move(lookup);
    return database;
}

DictionaryDatabase::~DictionaryDatabase() = default;

void DictionaryDatabase::Closer::operator()(sqlite3* db) const {
    // The v2 close waits for statements that are still open, so the connection and its lookup
    // statement may be released in either order.
    sqlite3_close_v2(db);
}

void DictionaryDatabase::Closer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Every call shares the one prepared statement, so calls on the same object must not overlap,
// although the method is const. No value means the headword is absent.
std::optional<QByteArray> DictionaryDatabase::body(const QString& headword) const {
    sqlite3_stmt* const lookup = lookup_.get();
    const QByteArray key = headword.toUtf8();
    sqlite3_bind_text(lookup, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    std::optional<QByteArray> result;
    if (sqlite3_step(lookup) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(lookup, 0));
        // Copies the bytes, because SQLite's pointer is no longer valid after the reset below.
        result = QByteArray(text, sqlite3_column_bytes(lookup, 0));
    }
    // Ends the read and readies the statement for the next call, whether or not a row was found.
    sqlite3_reset(lookup);
    sqlite3_clear_bindings(lookup);
    return result;
}

} // namespace platform
