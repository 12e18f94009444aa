#pragma once
// The rows a query gives, read one at a time with typed reads by column name or index; and
// the prepared statement it walks, which its connection keeps for reuse by SQL text.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

// A prepared statement; finalised when the last holder lets go.
class KQStatement {
public:
    explicit KQStatement(sqlite3_stmt* statement);
    ~KQStatement();
    KQStatement(const KQStatement&) = delete;
    KQStatement& operator=(const KQStatement&) = delete;

    sqlite3_stmt* handle() const { return statement_; }
    // The index of a result column by name, compared without letter case; -1 when unknown.
    // Rows are mostly read column after column, so the search starts after the last match.
    int columnIndex(const char* name);
    // Makes the statement ready for its next use: rewound, arguments cleared.
    void reset();

    // A result set walks it; a second query of the same text must prepare its own.
    bool inUse = false;

private:
    sqlite3_stmt* statement_;
    std::vector<QByteArray> columns_;
    bool columnsRead_ = false;
    std::size_t lastFound_ = 0;
};

// A cursor over the rows of one query. An empty cursor (a query that failed) has no rows and
// reads every value as 0, false or none. Closing (or destroying) it hands the statement back.
// A NULL value reads as 0, false, a null text, no date or null data.
class KQResultSet {
public:
    KQResultSet() = default;
    explicit KQResultSet(std::shared_ptr<KQStatement> statement);
    ~KQResultSet();
    KQResultSet(KQResultSet&& other) noexcept;
    KQResultSet& operator=(KQResultSet&& other) noexcept;
    KQResultSet(const KQResultSet&) = delete;
    KQResultSet& operator=(const KQResultSet&) = delete;

    // False for the empty cursor of a failed query.
    bool isValid() const { return statement_ != nullptr; }
    // Moves to the next row; false (and closed) after the last one or on an error.
    bool next();
    void close();

    int columnCount() const;
    int columnIndexForName(const char* name) const;
    int columnIndexForName(const QString& name) const;

    // Column names are ASCII; the QString forms convert and ask the same.
    bool columnIsNull(const char* name) const;
    qint32 intForColumn(const char* name) const;
    qint64 longLongIntForColumn(const char* name) const;
    double doubleForColumn(const char* name) const;
    bool boolForColumn(const char* name) const;
    QString stringForColumn(const char* name) const;
    // A number of seconds since 1970 as a UTC date.
    QDateTime dateForColumn(const char* name) const;
    QByteArray dataForColumn(const char* name) const;

    bool columnIsNull(const QString& name) const;
    qint32 intForColumn(const QString& name) const;
    qint64 longLongIntForColumn(const QString& name) const;
    double doubleForColumn(const QString& name) const;
    bool boolForColumn(const QString& name) const;
    QString stringForColumn(const QString& name) const;
    QDateTime dateForColumn(const QString& name) const;
    QByteArray dataForColumn(const QString& name) const;

    bool columnIndexIsNull(int index) const;
    qint32 intForColumnIndex(int index) const;
    qint64 longLongIntForColumnIndex(int index) const;
    double doubleForColumnIndex(int index) const;
    bool boolForColumnIndex(int index) const;
    QString stringForColumnIndex(int index) const;
    QDateTime dateForColumnIndex(int index) const;
    QByteArray dataForColumnIndex(int index) const;

private:
    // The column index when the cursor stands on a row and the column exists, else -1.
    int readable(int index) const;

    std::shared_ptr<KQStatement> statement_;
    bool onRow_ = false;
};
