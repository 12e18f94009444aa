/*
 * Stores secrets in one JSON file, each under its pair of service and account, with the data as
 * Base64. Every operation takes the same lock and loads the whole file; add, update and remove
 * then change that copy and write all of it back through save(). Nothing is cached between calls,
 * so objects on the same path see each other's changes. A file that parse() rejects is renamed by
 * keepAside(), and the store goes on empty.
 */
#include "platform/crypto/FileKeychainBackend.h"

#include "platform/core/Clock.h"
#include "platform/crypto/Base64.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

#include <mutex>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "zozuru.keychain")

constexpr int kFormatVersion = 1;
// These names and the version are the format on disk. With any of them changed, files already
// holding items no longer parse and load() moves them aside.
const QLatin1String kVersionKey("version");
const QLatin1String kItemsKey("items");
const QLatin1String kServiceKey("service");
const QLatin1String kAccountKey("account");
const QLatin1String kDataKey("data");

constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Every read-change-write of any store object goes through this lock, so two objects on the
// same file never lose each other's changes.
std::mutex& fileLock() {
    // The mutex is not recursive: load(), save() and keepAside() run with it held and must not
    // take it themselves.
    static std::mutex lock;
    return lock;
}

// The items of a store file, or nothing when the file cannot be understood.
std::optional<std::map<std::pair<QString, QString>, QByteArray>> parse(const QByteArray& bytes) {
    // Broken JSON and an empty file both end up as an empty object here, whose version reads as 0
    // and fails the test below.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    if (root.value(kVersionKey).toInt() != kFormatVersion || !root.value(kItemsKey).isArray()) {
        return std::nullopt;
    }
    std::map<std::pair<QString, QString>, QByteArray> items;
    for (const QJsonValue& entry : root.value(kItemsKey).toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonValue service = item.value(kServiceKey);
        const QJsonValue account = item.value(kAccountKey);
        const auto data = Base64::decode(item.value(kDataKey).toString());
        // The data needs its own isString() test: a missing value turns into empty text, which
        // decodes successfully to no bytes. One bad entry rejects the whole file, because going on
        // without it would lose it at the next save.
        if (!service.isString() || !account.isString() || !item.value(kDataKey).isString() ||
            !data) {
            return std::nullopt;
        }
        items[{service.toString(), account.toString()}] = *data;
    }
    return items;
}

} // namespace

FileKeychainBackend::FileKeychainBackend(QString path)
    : path_(std::move(path)) {}

std::optional<FileKeychainBackend::Items> FileKeychainBackend::load(QString& error) const {
    QFile file(path_);
    if (!file.exists()) {
        return Items{};
    }
    // A file that exists but cannot be opened is an error, not an empty store; otherwise the next
    // add() would replace it with a single item.
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the keychain file: ") + file.errorString();
        return std::nullopt;
    }
    auto items = parse(file.readAll());
    // Closed before keepAside() renames it, since some platforms refuse to rename an open file.
    file.close();
    if (items) {
        return items;
    }
    // A damaged or foreign file may still hold items someone can recover: it goes aside
    // untouched and the store starts afresh.
    const QString aside = keepAside();
    // Without a copy set aside, answering with no items would let the next save overwrite the
    // damaged file, so the operation fails instead.
    if (aside.isEmpty()) {
        error = QStringLiteral("the keychain file is damaged and cannot be moved aside");
        qCWarning(lcKeychain) << "damaged keychain file" << path_ << "could not be moved aside";
        return std::nullopt;
    }
    qCWarning(lcKeychain) << "damaged keychain file" << path_ << "kept as" << aside
                          << "; starting an empty keychain";
    return Items{};
}

QString FileKeychainBackend::keepAside() const {
    const QString stem = path_ + QStringLiteral(".damaged-") +
                         Clock::current().now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    // Two damaged files within one second would share a name, so the second gets "-2", the next
    // "-3". exists() follows links and is false for a dangling one, hence the extra symlink test.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        aside = stem + u'-' + QString::number(n);
    }
    return QFile::rename(path_, aside) ? aside : QString();
}

KeychainResult FileKeychainBackend::save(const Items& items) const {
    const QString folder = QFileInfo(path_).absolutePath();
    // The folder is narrowed to its owner on every save, even when it already existed, so the path
    // should lie in a folder that nobody else needs to enter.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kFolderMode)) {
        return KeychainResult::failed(QStringLiteral("cannot prepare the keychain folder"));
    }
    QJsonArray entries;
    // The map iterates in order of service, then account, so the same items produce the same text.
    for (const auto& [key, data] : items) {
        entries.append(QJsonObject{
            {kServiceKey, key.first},
            {kAccountKey, key.second},
            {kDataKey, Base64::encode(data)},
        });
    }
    const QJsonObject root{{kVersionKey, kFormatVersion}, {kItemsKey, entries}};

    QSaveFile file(path_);
    // Narrow the mode before any data goes in; the rename keeps it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kFileMode)) {
        return KeychainResult::failed(QStringLiteral("cannot write the keychain file: ") +
                                      file.errorString());
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // The result of write() needs no test of its own: QSaveFile remembers a write error and
    // commit() then fails. Until the commit succeeds, the previous file stays in place.
    if (!file.commit()) {
        return KeychainResult::failed(QStringLiteral("cannot write the keychain file: ") +
                                      file.errorString());
    }
    return KeychainResult::ok();
}

KeychainResult FileKeychainBackend::add(const QString& service, const QString& account,
                                        const QByteArray& data) {
    const std::lock_guard guard(fileLock());
    QString error;
    auto items = load(error);
    if (!items) {
        return KeychainResult::failed(error);
    }
    // emplace() leaves an existing value alone, and returning here skips the save, so a duplicate
    // does not touch the file.
    if (!items->emplace(Key{service, account}, data).second) {
        return KeychainResult::alreadyExists();
    }
    return save(*items);
}

KeychainResult FileKeychainBackend::update(const QString& service, const QString& account,
                                           const QByteArray& data) {
    const std::lock_guard guard(fileLock());
    QString error;
    auto items = load(error);
    if (!items) {
        return KeychainResult::failed(error);
    }
    // Looked up with find() because operator[] would create the missing item instead of reporting
    // it.
    const auto found = items->find(Key{service, account});
    if (found == items->end()) {
        return KeychainResult::notFound();
    }
    found->second = data;
    return save(*items);
}

KeychainResult FileKeychainBackend::read(const QString& service, const QString& account) {
    // Reading needs the lock as well, since load() may rename a damaged file.
    const std::lock_guard guard(fileLock());
    QString error;
    const auto items = load(error);
    if (!items) {
        return KeychainResult::failed(error);
    }
    const auto found = items->find(Key{service, account});
    return found == items->end() ? KeychainResult::notFound() : KeychainResult::ok(found->second);
}

KeychainResult FileKeychainBackend::remove(const QString& service, const QString& account) {
    const std::lock_guard guard(fileLock());
    QString error;
    auto items = load(error);
    if (!items) {
        return KeychainResult::failed(error);
    }
    // erase() returns how many items it removed, 0 or 1 in a map, so the file is rewritten only
    // when something went.
    if (items->erase(Key{service, account}) == 0) {
        return KeychainResult::notFound();
    }
    return save(*items);
}

} // namespace platform
