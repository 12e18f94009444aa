/*
 * Keeps HTTP replies and plain bytes on disk by URL, adding a lock and a byte store to Qt's disk
 * cache. The overrides take the mutex and pass the call on to the base class. storeData() holds it
 * over its whole prepare, write and insert sequence, which takes it again on the way, so the mutex
 * has to be recursive.
 */
#include "platform/net/HttpDiskCache.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/net/MainThreadSingleton.h"

#include <QtCore/QDirIterator>
#include <QtCore/QIODevice>

#include <memory>

namespace platform {

namespace {
const QString kCacheFolder = QStringLiteral("/http");
// Entries stored through the byte API stay until removed or pushed out by size.
constexpr qint64 kStoredLifetimeDays = 3650;
} // namespace

HttpDiskCache& HttpDiskCache::shared() {
    return detail::mainThreadSingleton<HttpDiskCache>(
        [] { return std::make_unique<HttpDiskCache>(Paths::caches() + kCacheFolder); });
}

void HttpDiskCache::followAppHome() {
    const QString directory = Paths::caches() + kCacheFolder;
    Paths::ensureDirectory(directory);
    shared().setCacheDirectory(directory);
}

HttpDiskCache::HttpDiskCache(const QString& directory, QObject* parent)
    : QNetworkDiskCache(parent) {
    Paths::ensureDirectory(directory);
    setCacheDirectory(directory);
    setMaximumCacheSize(kDefaultMaximumSize);
}

// Answers false when no entry could be prepared or the write fell short; a partly written entry is
// dropped, so readers do not find it.
bool HttpDiskCache::storeData(const QUrl& key, const QByteArray& data) {
    QNetworkCacheMetaData meta;
    meta.setUrl(key);
    meta.setSaveToDisk(true);
    meta.setLastModified(Clock::current().now());
    meta.setExpirationDate(Clock::current().now().addDays(kStoredLifetimeDays));
    // Raw headers are bytes, so a size of 1200 is given as the text "1200".
    meta.setRawHeaders({{"Content-Length", QByteArray::number(data.size())}});
    std::lock_guard lock(mutex_);
    QIODevice* device = prepare(meta);
    if (!device) {
        return false;
    }
    if (device->write(data) != data.size()) {
        QNetworkDiskCache::remove(key); // drops the prepared entry too
        return false;
    }
    // The entry can be found only from here on; until then it is a prepared device.
    insert(device);
    return true;
}

// An entry with no bytes gives an empty array, while nullopt means there is no entry. The expiry
// date is not looked at.
std::optional<QByteArray> HttpDiskCache::storedData(const QUrl& key) {
    std::lock_guard lock(mutex_);
    // The caller owns the device that data() returns, hence the unique_ptr.
    const std::unique_ptr<QIODevice> device(QNetworkDiskCache::data(key));
    if (!device) {
        return std::nullopt;
    }
    return device->readAll();
}

QNetworkCacheMetaData HttpDiskCache::metaData(const QUrl& url) {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::metaData(url);
}

void HttpDiskCache::updateMetaData(const QNetworkCacheMetaData& metaData) {
    std::lock_guard lock(mutex_);
    QNetworkDiskCache::updateMetaData(metaData);
}

QIODevice* HttpDiskCache::data(const QUrl& url) {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::data(url);
}

bool HttpDiskCache::remove(const QUrl& url) {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::remove(url);
}

qint64 HttpDiskCache::cacheSize() const {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::cacheSize();
}

QIODevice* HttpDiskCache::prepare(const QNetworkCacheMetaData& metaData) {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::prepare(metaData);
}

void HttpDiskCache::insert(QIODevice* device) {
    std::lock_guard lock(mutex_);
    QNetworkDiskCache::insert(device);
}

void HttpDiskCache::clear() {
    std::lock_guard lock(mutex_);
    QNetworkDiskCache::clear();
}

// The lock is held from the clearing to the end of the walk, so no other thread can add an entry
// through the cache and have it listed as left over.
QStringList HttpDiskCache::removeAllCachedResponses() {
    std::lock_guard lock(mutex_);
    QNetworkDiskCache::clear();
    QStringList remaining;
    // clear() returns nothing, so what could not be deleted is found by walking the folder, hidden
    // files and subfolders included.
    QDirIterator files(cacheDirectory(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        remaining << files.next();
    }
    return remaining;
}

// The base class calls this itself to get back under the size limit, also while an override above
// holds the mutex.
qint64 HttpDiskCache::expire() {
    std::lock_guard lock(mutex_);
    return QNetworkDiskCache::expire();
}

} // namespace platform
