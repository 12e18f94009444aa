/*
 * Steps a shared prepared statement through its rows and turns the current row's columns into Qt
 * values. A read by name first looks up the column index in KQStatement, then takes the same path
 * as a read by index. Reads through SQLite's column functions pass through readable(), which
 * yields -1 off a row or outside the columns. While onRow_ is true, statement_ is set; closing,
 * moving and the end of the rows keep that so. close() hands the statement back rewound and marked
 * free.
 */
#include "src/data/KQResultSet.h"

#include "src/data/KQDatabase.h"

#include <sqlite3.h>

KQStatement::KQStatement(sqlite3_stmt* statement)
    : statement_(statement) {}

KQStatement::~KQStatement() {
    sqlite3_finalize(statement_);
}

// With columns id, title and author, finding title at 1 sets lastFound_ to 2, so a following
// author matches at the first comparison. That sets it to 3, which wraps to 0 for the next row's
// id.
int KQStatement::columnIndex(const char* name) {
    if (!columnsRead_) {
        const int count = sqlite3_column_count(statement_);
        columns_.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            QByteArray column(sqlite3_column_name(statement_, i));
            // The first of two equal names wins, as "SELECT *" over a join reads it; the later
            // one is never matched.
            for (const QByteArray& earlier : columns_) {
                if (qstricmp(earlier.constData(), column.constData()) == 0) {
                    column.clear();
                    break;
                }
            }
            // A repeated name is still pushed, as an empty entry, so positions here stay equal to
            // SQLite's column indexes: id, name, id becomes id, name, empty.
            columns_.push_back(column);
        }
        columnsRead_ = true;
    }
    const std::size_t count = columns_.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (lastFound_ + step) % count;
        if (!columns_[i].isEmpty() && qstricmp(columns_[i].constData(), name) == 0) {
            lastFound_ = i + 1;
            return int(i);
        }
    }
    return -1;
}

// sqlite3_reset() leaves the bound arguments in place, so they are cleared separately; otherwise a
// later run could see old values.
void KQStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

KQResultSet::KQResultSet(std::shared_ptr<KQStatement> statement)
    : statement_(std::move(statement)) {}

KQResultSet::~KQResultSet() {
    close();
}

KQResultSet::KQResultSet(KQResultSet&& other) noexcept
    : statement_(std::move(other.statement_))
    , onRow_(other.onRow_) {
    // The moved-from cursor has lost its statement, and readable() would dereference it if onRow_
    // stayed true.
    other.onRow_ = false;
}

KQResultSet& KQResultSet::operator=(KQResultSet&& other) noexcept {
    if (this != &other) {
        // Hands back the statement held so far before it is overwritten; without this it would
        // stay marked in use.
        close();
        statement_ = std::move(other.statement_);
        onRow_ = other.onRow_;
        other.onRow_ = false;
    }
    return *this;
}

bool KQResultSet::next() {
    if (!statement_) {
        return false;
    }
    // A finished query, a busy database and an error all end the loop alike. Closing then makes
    // later calls return false, where stepping the finished statement again would restart the
    // query.
    onRow_ = sqlite3_step(statement_->handle()) == SQLITE_ROW;
    if (!onRow_) {
        close();
    }
    return onRow_;
}

void KQResultSet::close() {
    if (statement_) {
        // Rewinds and clears the statement before marking it free, and only then drops the
        // pointer. A second close() finds no statement and does nothing.
        statement_->reset();
        statement_->inUse = false;
        statement_.reset();
    }
    onRow_ = false;
}

int KQResultSet::columnCount() const {
    return statement_ ? sqlite3_column_count(statement_->handle()) : 0;
}

int KQResultSet::columnIndexForName(const char* name) const {
    return statement_ ? statement_->columnIndex(name) : -1;
}

int KQResultSet::columnIndexForName(const QString& name) const {
    // The temporary UTF-8 array lives until the full expression ends, so the pointer stays valid
    // during the lookup.
    return statement_ ? statement_->columnIndex(name.toUtf8().constData()) : -1;
}

int KQResultSet::readable(int index) const {
    // onRow_ is tested first because a closed or empty cursor has no statement to ask for its
    // column count.
    if (!onRow_ || index < 0 || index >= sqlite3_column_count(statement_->handle())) {
        return -1;
    }
    return index;
}

// In this and the following reads by name, an unknown name becomes index -1, which then reads as a
// missing value instead of failing.
bool KQResultSet::columnIsNull(const char* name) const {
    return columnIndexIsNull(columnIndexForName(name));
}
bool KQResultSet::columnIsNull(const QString& name) const {
    return columnIndexIsNull(columnIndexForName(name));
}
qint32 KQResultSet::intForColumn(const char* name) const {
    return intForColumnIndex(columnIndexForName(name));
}
qint32 KQResultSet::intForColumn(const QString& name) const {
    return intForColumnIndex(columnIndexForName(name));
}
qint64 KQResultSet::longLongIntForColumn(const char* name) const {
    return longLongIntForColumnIndex(columnIndexForName(name));
}
qint64 KQResultSet::longLongIntForColumn(const QString& name) const {
    return longLongIntForColumnIndex(columnIndexForName(name));
}
double KQResultSet::doubleForColumn(const char* name) const {
    return doubleForColumnIndex(columnIndexForName(name));
}
double KQResultSet::doubleForColumn(const QString& name) const {
    return doubleForColumnIndex(columnIndexForName(name));
}
bool KQResultSet::boolForColumn(const char* name) const {
    return boolForColumnIndex(columnIndexForName(name));
}
bool KQResultSet::boolForColumn(const QString& name) const {
    return boolForColumnIndex(columnIndexForName(name));
}
QString KQResultSet::stringForColumn(const char* name) const {
    return stringForColumnIndex(columnIndexForName(name));
}
QString KQResultSet::stringForColumn(const QString& name) const {
    return stringForColumnIndex(columnIndexForName(name));
}
QDateTime KQResultSet::dateForColumn(const char* name) const {
    return dateForColumnIndex(columnIndexForName(name));
}
QDateTime KQResultSet::dateForColumn(const QString& name) const {
    return dateForColumnIndex(columnIndexForName(name));
}
QByteArray KQResultSet::dataForColumn(const char* name) const {
    return dataForColumnIndex(columnIndexForName(name));
}
QByteArray KQResultSet::dataForColumn(const QString& name) const {
    return dataForColumnIndex(columnIndexForName(name));
}

bool KQResultSet::columnIndexIsNull(int index) const {
    const int column = readable(index);
    return column < 0 || sqlite3_column_type(statement_->handle(), column) == SQLITE_NULL;
}

qint32 KQResultSet::intForColumnIndex(int index) const {
    const int column = readable(index);
    // Wider values need longLongIntForColumnIndex(): 4294967297 reads as 1 here.
    return column < 0 ? 0 : sqlite3_column_int(statement_->handle(), column);
}

qint64 KQResultSet::longLongIntForColumnIndex(int index) const {
    const int column = readable(index);
    return column < 0 ? 0 : sqlite3_column_int64(statement_->handle(), column);
}

double KQResultSet::doubleForColumnIndex(int index) const {
    const int column = readable(index);
    return column < 0 ? 0 : sqlite3_column_double(statement_->handle(), column);
}

bool KQResultSet::boolForColumnIndex(int index) const {
    // The value is converted to an integer first, so a stored 0.5 reads as false.
    return intForColumnIndex(index) != 0;
}

QString KQResultSet::stringForColumnIndex(int index) const {
    const int column = readable(index);
    // The type is asked before the text, since reading the text may convert the value and leave
    // its type undefined.
    if (column < 0 || sqlite3_column_type(statement_->handle(), column) == SQLITE_NULL) {
        return {};
    }
    const auto* text =
        reinterpret_cast<const char*>(sqlite3_column_text(statement_->handle(), column));
    // Asked after the text, so the size counts the UTF-8 bytes just produced; passing it on keeps
    // embedded zero characters.
    const int bytes = sqlite3_column_bytes(statement_->handle(), column);
    // An empty text stays an empty text, apart from a missing one.
    return text ? QString::fromUtf8(text, bytes) : QStringLiteral("");
}

QDateTime KQResultSet::dateForColumnIndex(int index) const {
    // Without this test a NULL would read as 0 seconds and become the start of 1970 instead of no
    // date.
    if (columnIndexIsNull(index)) {
        return {};
    }
    return KQDatabase::dateFromSeconds(doubleForColumnIndex(index));
}

QByteArray KQResultSet::dataForColumnIndex(int index) const {
    const int column = readable(index);
    if (column < 0 || sqlite3_column_type(statement_->handle(), column) == SQLITE_NULL) {
        return {};
    }
    const void* bytes = sqlite3_column_blob(statement_->handle(), column);
    const int size = sqlite3_column_bytes(statement_->handle(), column);
    // Copies the bytes, since SQLite's pointer ends with the next step or reset. SQLite gives a
    // null pointer for a zero-length blob, so that reads as null data too; columnIndexIsNull()
    // tells it from NULL.
    return QByteArray(static_cast<const char*>(bytes), size);
}
