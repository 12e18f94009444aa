#pragma once
// The entries database of a dictionary package: written once by the package writer, opened
// read-only by the engine, one prepared statement for the lookups.

#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class DictionaryDatabase {
public:
    // Writes a new database of the entries (headwords normalised); false (and why) when one is
    // empty or repeated, or the file cannot be written.
    static bool create(const QString& path, const std::vector<DictionaryPackage::Entry>& entries,
                       QString* error);
    // The rows of the entries table of a database opened read-only; nothing (and why) when the
    // file is no database or lacks the table.
    static std::optional<qint64> countEntries(const QString& path, QString* error);
    // Opens read-only for lookups; nothing when it cannot.
    static std::unique_ptr<DictionaryDatabase> openReadOnly(const QString& path);

    ~DictionaryDatabase();

    // Closes the connection and finalises statements.
    struct Closer {
        void operator()(sqlite3* db) const;
        void operator()(sqlite3_stmt* statement) const;
    };

    DictionaryDatabase(const DictionaryDatabase&) = delete;
    DictionaryDatabase& operator=(const DictionaryDatabase&) = delete;

    // The body stored for a normalised headword.
    std::optional<QByteArray> body(const QString& headword) const;

private:
    DictionaryDatabase() = default;

    // Declared in this order so the statement is finalised before the connection closes.
    std::unique_ptr<sqlite3, Closer> db_;
    std::unique_ptr<sqlite3_stmt, Closer> lookup_;
};

} // namespace platform
