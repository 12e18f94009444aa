#pragma once
// The server's SQLite file: schema statements, and statements with bound arguments that answer
// their rows as maps from column name to value. One connection, used under the caller's lock.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace storeserver {

class Store {
public:
    // Opens (and makes) the file; nothing when SQLite cannot, with the reason in `error`.
    static std::unique_ptr<Store> open(const QString& path, QString& error);
    ~Store();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs statements without arguments (schema, transactions). False on an error.
    bool exec(const QString& sql);
    // One statement with `args` bound in order (texts, integers, doubles, byte arrays, null
    // for an invalid QVariant); its rows, or nothing on an error.
    std::optional<std::vector<QVariantMap>> query(const QString& sql,
                                                  const QVariantList& args = {});
    // One statement that changes rows; the row id of the last insert, or nothing on an error.
    std::optional<qint64> run(const QString& sql, const QVariantList& args = {});
    // The first column of the first row as an integer, or `fallback`.
    qint64 integer(const QString& sql, const QVariantList& args = {}, qint64 fallback = 0);

    const QString& lastError() const { return lastError_; }
    // The folder of the SQLite file; "" for a database in memory.
    QString folder() const;

private:
    explicit Store(sqlite3* db);

    sqlite3* db_;
    QString lastError_;
};

} // namespace storeserver
