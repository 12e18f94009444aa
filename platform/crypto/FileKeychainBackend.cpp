#include "platform/crypto/FileKeychainBackend.h"

#include "platform/crypto/Base64.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

#include <mutex>

namespace platform {

namespace {

constexpr int kFormatVersion = 1;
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
    static std::mutex lock;
    return lock;
}

} // namespace

FileKeychainBackend::FileKeychainBackend(QString path)
    : path_(std::move(path)) {}

std::optional<FileKeychainBackend::Items> FileKeychainBackend::load(QString& error) const {
    QFile file(path_);
    if (!file.exists()) {
        return Items{};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the keychain file: ") + file.errorString();
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    if (root.value(kVersionKey).toInt() != kFormatVersion || !root.value(kItemsKey).isArray()) {
        return Items{}; // damaged or foreign: treated as empty, replaced on the next write
    }
    Items items;
    for (const QJsonValue& entry : root.value(kItemsKey).toArray()) {
        const QJsonObject item = entry.toObject();
        const QJsonValue service = item.value(kServiceKey);
        const QJsonValue account = item.value(kAccountKey);
        const auto data = Base64::decode(item.value(kDataKey).toString());
        if (!service.isString() || !account.isString() || !item.value(kDataKey).isString() ||
            !data) {
            return Items{};
        }
        items[{service.toString(), account.toString()}] = *data;
    }
    return items;
}

KeychainResult FileKeychainBackend::save(const Items& items) const {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kFolderMode)) {
        return KeychainResult::failed(QStringLiteral("cannot prepare the keychain folder"));
    }
    QJsonArray entries;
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
    const auto found = items->find(Key{service, account});
    if (found == items->end()) {
        return KeychainResult::notFound();
    }
    found->second = data;
    return save(*items);
}

KeychainResult FileKeychainBackend::read(const QString& service, const QString& account) {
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
    if (items->erase(Key{service, account}) == 0) {
        return KeychainResult::notFound();
    }
    return save(*items);
}

} // namespace platform
