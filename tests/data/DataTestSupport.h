#pragma once
// Small fixtures for the data tests: the current user's pin, statements run straight on the
// shared database's queue, and copies of the package database to change.

#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Paths.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

namespace datatest {

class FixedPin : public UserPinProvider {
public:
    explicit FixedPin(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }

private:
    QString pin_;
};

inline void setCurrentUserPin(const QString& pin) {
    UserPinProvider::install(std::make_shared<FixedPin>(pin));
}

inline RXDBManager& manager() {
    return RXDBManager::sharedInstance();
}

// Runs one statement on the shared database.
inline bool exec(const QString& sql, const QVariantList& arguments = {}) {
    bool ok = false;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) { ok = db.executeUpdate(sql, arguments); });
    return ok;
}

inline qint64 number(const QString& sql, const QVariantList& arguments = {}) {
    qint64 value = 0;
    manager().dbQueue()->inDatabase(
        [&](KQDatabase& db) { value = db.longForQuery(sql, arguments); });
    return value;
}

inline double real(const QString& sql, const QVariantList& arguments = {}) {
    double value = 0;
    manager().dbQueue()->inDatabase(
        [&](KQDatabase& db) { value = db.doubleForQuery(sql, arguments); });
    return value;
}

inline QString text(const QString& sql, const QVariantList& arguments = {}) {
    QString value;
    manager().dbQueue()->inDatabase(
        [&](KQDatabase& db) { value = db.stringForQuery(sql, arguments); });
    return value;
}

inline bool isNull(const QString& sql, const QVariantList& arguments = {}) {
    bool null = true;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(sql, arguments);
        null = !rows.next() || rows.columnIndexIsNull(0);
    });
    return null;
}

// The package database the build made.
inline QString packagePath() {
    return platform::Paths::bundleResource(QString::fromLatin1(RXDBManager::kDatabaseFileName));
}

// A writable copy of the package database under the app home, named `name`.
inline QString packageCopy(const QString& name) {
    const QString path = platform::Paths::home() + u'/' + name;
    platform::Paths::ensureDirectory(platform::Paths::home());
    QFile::remove(path);
    QFile::copy(packagePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Runs statements on a database file of the tests' own.
inline bool execOn(const QString& path, const QStringList& statements,
                   const QVariantList& arguments = {}) {
    KQDatabase db(path);
    if (!db.open()) {
        return false;
    }
    for (const QString& statement : statements) {
        if (!db.executeUpdate(statement, arguments)) {
            return false;
        }
    }
    return true;
}

} // namespace datatest
