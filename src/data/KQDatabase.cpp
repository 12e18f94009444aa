/*
 * Wraps one SQLite connection with a cache of prepared statements. Updates and queries both go
 * through prepared(), which finds or compiles the statement and binds its arguments;
 * executeUpdate() then steps it to the end, while executeQuery() hands it to a cursor and marks it
 * in use. The cache is a map from SQL text to statement plus a list of the texts, most recently
 * used first, and the two have to change together. Apart from opening, closing and the error
 * getters, calls on a closed database fail quietly with false, 0 or an empty result.
 */
#include "src/data/KQDatabase.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <sqlite3.h>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "zozuru.database", QtWarningMsg)

int bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length is passed, so a zero character does not end the text early; SQLITE_TRANSIENT
    // makes SQLite copy the bytes, which are gone once this returns.
    return sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return sqlite3_bind_null(statement, index);
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit, so the bits are kept and the largest unsigned value
        // is stored as -1.
        return sqlite3_bind_int64(statement, index, sqlite3_int64(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        // A variant holding a null QString is not itself null in Qt 6, hence the second check. An
        // empty but non-null string is stored as empty text, not as NULL.
        return text.isNull() ? sqlite3_bind_null(statement, index)
                             : bindText(statement, index, text);
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        if (data.isNull()) {
            return sqlite3_bind_null(statement, index);
        }
        return sqlite3_bind_blob64(statement, index, data.constData(), sqlite3_uint64(data.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        // Dates are stored as seconds since 1970 with a fraction, the form dateFromSeconds() reads
        // back; an invalid date becomes NULL.
        const QDateTime date = value.toDateTime();
        return date.isValid()
                   ? sqlite3_bind_double(statement, index, KQDatabase::secondsFromDate(date))
                   : sqlite3_bind_null(statement, index);
    }
    default:
        if (value.typeId() == QMetaType::Nullptr) {
            return sqlite3_bind_null(statement, index);
        }
        return bindText(statement, index, value.toString());
    }
}

// CREATE, ALTER and DROP change which columns a kept "SELECT *" gives.
bool changesSchema(const QString& sql) {
    // Only the start of the text counts, after leading white space and in any case, so "  alter
    // table" matches.
    const QStringView text = QStringView(sql).trimmed();
    for (const char* verb : {"CREATE", "ALTER", "DROP"}) {
        if (text.startsWith(QLatin1String(verb), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

KQDatabase::KQDatabase(QString path)
    : path_(std::move(path)) {}

KQDatabase::~KQDatabase() {
    close();
}

bool KQDatabase::open(OpenMode mode) {
    // An open connection is kept as it is, even when the other mode is asked for; close it first
    // to change the mode.
    if (db_) {
        return true;
    }
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so the connection and
    // its statements must not be used by two threads at once.
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const QByteArray file = QFile::encodeName(path_);
    if (sqlite3_open_v2(file.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle: it holds the error message and has to be
        // closed, in that order.
        qCWarning(lcDatabase) << "cannot open" << path_ << sqlite3_errmsg(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

void KQDatabase::close() {
    if (!db_) {
        return;
    }
    // Statements that an open cursor still holds finalise when it lets go; SQLite defers
    // closing until then.
    clearStatements();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KQDatabase::clearStatements() {
    // Both go together, since each cached statement holds an iterator into recency_.
    statements_.clear();
    recency_.clear();
}

std::shared_ptr<KQStatement> KQDatabase::prepared(const QString& sql,
                                                  const QVariantList& arguments) {
    if (!db_) {
        return nullptr;
    }
    std::shared_ptr<KQStatement> statement;
    if (const auto found = statements_.find(sql); found != statements_.end()) {
        statement = found->statement;
        // Moves the text to the front without copying it; splice keeps the stored iterator valid.
        recency_.splice(recency_.begin(), recency_, found->recency);
    }
    // Compiles when the text is not cached, or when a cursor is still walking the cached
    // statement, as binding anew would disturb that cursor. In the second case the new statement
    // is a one-off: it is not cached and so is not flagged as persistent.
    if (!statement || statement->inUse) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* handle = nullptr;
        const unsigned flags = statement ? 0 : SQLITE_PREPARE_PERSISTENT;
        // Empty or comment-only SQL prepares with SQLITE_OK but yields no handle, which counts as
        // a failure here.
        if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), flags, &handle, nullptr) !=
                SQLITE_OK ||
            !handle) {
            qCDebug(lcDatabase) << "cannot prepare" << sql << lastErrorMessage();
            sqlite3_finalize(handle);
            return nullptr;
        }
        // Read before statement is overwritten below; afterwards the two cases could not be told
        // apart.
        const bool cacheIt = !statement;
        statement = std::make_shared<KQStatement>(handle);
        if (cacheIt) {
            if (statements_.size() >= kStatementCacheLimit) {
                // A cursor still walking the dropped statement keeps it alive until it closes.
                statements_.remove(recency_.back());
                recency_.pop_back();
            }
            // The text goes in first, so that begin() is this statement's own place in the list.
            recency_.push_front(sql);
            statements_.insert(sql, CachedStatement{statement, recency_.begin()});
        }
    }
    if (!bind(*statement, arguments)) {
        statement->reset();
        return nullptr;
    }
    return statement;
}

bool KQDatabase::bind(KQStatement& statement, const QVariantList& arguments) {
    const int expected = sqlite3_bind_parameter_count(statement.handle());
    // The count must match exactly. SQLite keeps earlier values bound across a reset, so a reused
    // statement given too few arguments would run with some from its last use.
    if (expected != arguments.size()) {
        qCWarning(lcDatabase) << "statement wants" << expected << "arguments, got"
                              << arguments.size() << sqlite3_sql(statement.handle());
        return false;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        // SQLite numbers parameters from 1, the list from 0.
        if (bindValue(statement.handle(), i + 1, arguments.at(i)) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

bool KQDatabase::executeUpdate(const QString& sql, const QVariantList& arguments) {
    const std::shared_ptr<KQStatement> statement = prepared(sql, arguments);
    if (!statement) {
        return false;
    }
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW) {
        result = sqlite3_step(statement->handle());
    }
    statement->reset();
    if (result != SQLITE_DONE) {
        qCDebug(lcDatabase) << "statement failed" << sql << lastErrorMessage();
        return false;
    }
    if (changesSchema(sql)) {
        // Kept statements would be prepared again with other columns than they know of.
        clearStatements();
    }
    return true;
}

KQResultSet KQDatabase::executeQuery(const QString& sql, const QVariantList& arguments) {
    std::shared_ptr<KQStatement> statement = prepared(sql, arguments);
    if (!statement) {
        return {};
    }
    // While this is set, prepared() gives the same SQL a statement of its own, so queries with
    // equal text can be nested.
    statement->inUse = true;
    return KQResultSet(std::move(statement));
}

qint64 KQDatabase::longForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    // 0 stands for a failed query as well as for no row; the other single-value getters likewise
    // fall back to a zero or empty value. The cursor ends with this call.
    return rows.next() ? rows.longLongIntForColumnIndex(0) : 0;
}

qint32 KQDatabase::intForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() ? rows.intForColumnIndex(0) : 0;
}

double KQDatabase::doubleForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() ? rows.doubleForColumnIndex(0) : 0;
}

bool KQDatabase::boolForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() && rows.boolForColumnIndex(0);
}

QString KQDatabase::stringForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() ? rows.stringForColumnIndex(0) : QString();
}

QDateTime KQDatabase::dateForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() ? rows.dateForColumnIndex(0) : QDateTime();
}

QByteArray KQDatabase::dataForQuery(const QString& sql, const QVariantList& arguments) {
    KQResultSet rows = executeQuery(sql, arguments);
    return rows.next() ? rows.dataForColumnIndex(0) : QByteArray();
}

bool KQDatabase::beginTransaction() {
    // A plain BEGIN takes no lock until the first read or write. Transactions do not nest: a
    // second BEGIN fails and gives false.
    return executeUpdate(QStringLiteral("BEGIN"));
}
bool KQDatabase::commit() {
    return executeUpdate(QStringLiteral("COMMIT"));
}
bool KQDatabase::rollback() {
    return executeUpdate(QStringLiteral("ROLLBACK"));
}

bool KQDatabase::inTransaction() const {
    // SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK, also when an error
    // makes it roll back by itself.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

qint64 KQDatabase::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int KQDatabase::changes() const {
    // Counts the rows of the latest INSERT, UPDATE or DELETE; other statements leave the number
    // unchanged, so read it right after the update.
    return db_ ? sqlite3_changes(db_) : 0;
}

int KQDatabase::lastErrorCode() const {
    // SQLITE_MISUSE keeps a closed database from looking like success.
    return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
}

QString KQDatabase::lastErrorMessage() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("not open");
}

QString KQDatabase::quotedIdentifier(const QString& name) {
    QString quoted = name;
    // Names cannot be bound as arguments, so they are quoted into the SQL with inner quotes
    // doubled: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

double KQDatabase::secondsFromDate(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime KQDatabase::dateFromSeconds(double seconds) {
    // NaN and infinity have no whole-number value to round to, so they give an invalid date.
    if (!std::isfinite(seconds)) {
        return {};
    }
    // Rounds instead of cutting off, as a stored fraction may come out just below the millisecond
    // it was made from.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}
