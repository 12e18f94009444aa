/*
 * Supplies the device's store account id from memory, else from its file, else by generating one.
 * Both public methods hold one mutex for their whole run, so two threads asking for the first time
 * get the same id. The remembered id is tied to its file path, so a changed library folder leads
 * to a new read.
 */
#include "platform/sdk/store/StoreAccount.h"

#include "platform/core/Paths.h"
#include "platform/core/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <mutex>

namespace platform::store {

namespace {

constexpr char kAccountFile[] = "StoreKit/account";
constexpr qsizetype kMaxIdentifier = 128;

std::mutex& accountMutex() {
    static std::mutex mutex;
    return mutex;
}

// The id last read or made, and the file it belongs to (tests change the app home).
struct Known {
    QString path;
    QString identifier;
};

Known& known() {
    static Known value;
    return value;
}

QString accountPath() {
    return QDir(Paths::library()).filePath(QLatin1String(kAccountFile));
}

bool write(const QString& path, const QString& identifier) {
    return Paths::ensureDirectory(QFileInfo(path).absolutePath()) &&
           StoredFile::writeAtomically(identifier.toUtf8(), path, nullptr);
}

} // namespace

QString StoreAccount::identifier() {
    const std::lock_guard lock(accountMutex());
    const QString path = accountPath();
    Known& current = known();
    // An empty remembered id counts as none and sends the call on to the file.
    if (current.path == path && !current.identifier.isEmpty()) {
        return current.identifier;
    }
    const auto bytes = StoredFile::read(path, nullptr);
    // Trimming keeps a trailing newline in the file from becoming part of the id.
    QString identifier = bytes ? QString::fromUtf8(bytes->trimmed()) : QString();
    // A missing or blank file, or an id over 128 characters, leads to a new UUID, which has 36
    // characters without braces.
    if (identifier.isEmpty() || identifier.size() > kMaxIdentifier) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Kept even when the file cannot be written: the id holds for this run.
        write(path, identifier);
    }
    current = Known{path, identifier};
    return identifier;
}

void StoreAccount::setIdentifierForTesting(const QString& identifier) {
    const std::lock_guard lock(accountMutex());
    const QString path = accountPath();
    write(path, identifier);
    known() = Known{path, identifier};
}

} // namespace platform::store
