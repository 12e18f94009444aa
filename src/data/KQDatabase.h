#pragma once
// One SQLite connection: statements with bound arguments, result cursors, scalar queries and
// transactions. Statements are prepared once per SQL text and kept for reuse, the most
// recently used kStatementCacheLimit of them.
//
// Arguments bind by their kind: integers and booleans as integers, floats as reals, texts as
// text, data as blobs, dates as REAL seconds since 1970 (UTC), and an empty QVariant, a null
// text, null data or an invalid date as NULL. A connection is used by one thread at a time
// (the database queue sees to that).

#include "src/data/KQResultSet.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <list>
#include <memory>

struct sqlite3;

class KQDatabase {
public:
    enum class OpenMode { ReadWriteCreate, ReadOnly };

    explicit KQDatabase(QString path);
    ~KQDatabase();
    KQDatabase(const KQDatabase&) = delete;
    KQDatabase& operator=(const KQDatabase&) = delete;

    QString databasePath() const { return path_; }
    // Opens the file (creating it in ReadWriteCreate mode); false when SQLite refuses.
    bool open(OpenMode mode = OpenMode::ReadWriteCreate);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one statement to its end; true when it ran, also when it matched no row.
    bool executeUpdate(const QString& sql, const QVariantList& arguments = {});
    // The rows of one statement; an empty cursor when it could not be prepared or bound.
    KQResultSet executeQuery(const QString& sql, const QVariantList& arguments = {});

    // The first column of the first row; 0, false, a null text, no date or null data when the
    // query gives no row or fails.
    qint64 longForQuery(const QString& sql, const QVariantList& arguments = {});
    qint32 intForQuery(const QString& sql, const QVariantList& arguments = {});
    double doubleForQuery(const QString& sql, const QVariantList& arguments = {});
    bool boolForQuery(const QString& sql, const QVariantList& arguments = {});
    QString stringForQuery(const QString& sql, const QVariantList& arguments = {});
    QDateTime dateForQuery(const QString& sql, const QVariantList& arguments = {});
    QByteArray dataForQuery(const QString& sql, const QVariantList& arguments = {});

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    qint64 lastInsertRowId() const;
    // Rows the last update changed.
    int changes() const;
    int lastErrorCode() const;
    QString lastErrorMessage() const;

    // A table or column name as a quoted SQL identifier.
    static QString quotedIdentifier(const QString& name);
    // The app's date convention: REAL seconds since 1970, UTC, to the millisecond.
    static double secondsFromDate(const QDateTime& date);
    static QDateTime dateFromSeconds(double seconds);

    // How many prepared statements the connection keeps; the least recently used goes first.
    static constexpr int kStatementCacheLimit = 64;
    int cachedStatementCount() const { return int(statements_.size()); }
    bool hasCachedStatement(const QString& sql) const { return statements_.contains(sql); }

private:
    struct CachedStatement {
        std::shared_ptr<KQStatement> statement;
        std::list<QString>::iterator recency;
    };

    // A statement ready to run with its arguments bound, or null (error recorded).
    std::shared_ptr<KQStatement> prepared(const QString& sql, const QVariantList& arguments);
    bool bind(KQStatement& statement, const QVariantList& arguments);

    const QString path_;
    sqlite3* db_ = nullptr;
    QHash<QString, CachedStatement> statements_;
    std::list<QString> recency_; // most recently used first
    void clearStatements();
};
