/*
 * Keeps pictures in memory under their keys and as files named by a hash of the key.
 * imageFromDiskCache() and queryDiskCache() try memory first and put into memory what they find on
 * disk. One mutex guards the memory entries, their use order, the cost total, the limits and the
 * removal counter; file work runs outside it. Past a limit, the least recently used entries leave
 * memory first, and the removal counter stops a background read from bringing back a picture
 * removed meanwhile.
 */
#include "platform/components/ImageCache.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

namespace platform {

namespace {

const QString kDefaultNameSpace = QStringLiteral("default");
const QString kCacheFolder = QStringLiteral("ImageCache");

qint64 costOf(const Image& image) {
    return image.qimage().sizeInBytes();
}

} // namespace

qreal ImageCache::scaleForKey(const QString& key) {
    static const QRegularExpression suffix(QStringLiteral("@([23])x(\\.[A-Za-z]+)?$"));
    const QRegularExpressionMatch match = suffix.match(QUrl(key).path());
    return match.hasMatch() ? match.captured(1).toDouble() : 1.0;
}

ImageCache::ImageCache(const QString& nameSpace) {
    const QString cachesRoot = QDir(Paths::caches()).filePath(kCacheFolder);
    const std::optional<QString> joined = Paths::safeJoin(cachesRoot, nameSpace);
    nameSpace_ = joined ? nameSpace : kDefaultNameSpace;
    diskPath_ = joined ? *joined : QDir(cachesRoot).filePath(kDefaultNameSpace);
}

ImageCache& ImageCache::sharedImageCache() {
    static ImageCache cache(kDefaultNameSpace);
    // A static initialiser runs once, so a limit set later by a caller isn't reset on the next
    // call.
    static const bool bounded = (cache.setMaxMemoryCost(kSharedMemoryCost), true);
    Q_UNUSED(bounded);
    return cache;
}

void ImageCache::setMaxMemoryCount(int count) {
    const std::lock_guard lock(mutex_);
    maxCount_ = std::max(0, count);
    trimLocked();
}

int ImageCache::maxMemoryCount() const {
    const std::lock_guard lock(mutex_);
    return maxCount_;
}

void ImageCache::setMaxMemoryCost(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    maxCost_ = std::max<qint64>(0, bytes);
    trimLocked();
}

qint64 ImageCache::maxMemoryCost() const {
    const std::lock_guard lock(mutex_);
    return maxCost_;
}

QString ImageCache::cachePathForKey(const QString& key) const {
    // The hex digest is 32 plain characters, so a key with slashes or of great length still gives
    // a usable file name.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    return QDir(diskPath_).filePath(QString::fromLatin1(digest.toHex()));
}

void ImageCache::storeImage(const Image& image, const QString& key, bool toDisk,
                            const QByteArray& data) {
    if (image.isNull() || key.isEmpty())
        return;
    {
        const std::lock_guard lock(mutex_);
        insertLocked(key, image);
    }
    if (toDisk)
        writeEncoded(diskPath_, cachePathForKey(key), data.isEmpty() ? image.pngData() : data);
}

bool ImageCache::writeEncoded(const QString& folder, const QString& path, const QByteArray& data) {
    // Checked on each write because clearDisk() removes the folder.
    if (!Paths::ensureDirectory(folder))
        return false;
    QSaveFile file(path);
    // QSaveFile replaces the old file at commit(); after a short write commit() is skipped and the
    // old file stays.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

Image ImageCache::imageFromMemoryCache(const QString& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return Image();
    // Marks the picture as most recently used. splice() keeps iterators valid, so the one stored
    // in the entry still fits.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.image;
}

Image ImageCache::readFile(const QString& path, qreal scale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Image();
    return Image::fromData(file.readAll(), scale);
}

Image ImageCache::readDisk(const QString& key) const {
    return key.isEmpty() ? Image() : readFile(cachePathForKey(key), scaleForKey(key));
}

Image ImageCache::imageFromDiskCache(const QString& key) {
    if (const Image inMemory = imageFromMemoryCache(key); !inMemory.isNull())
        return inMemory;
    const Image image = readDisk(key);
    if (!image.isNull()) {
        const std::lock_guard lock(mutex_);
        insertLocked(key, image);
    }
    return image;
}

void ImageCache::queryDiskCache(const QString& key, QueryCompletion completion) {
    queryDiskCache(key, key, Prepare(), std::move(completion));
}

void ImageCache::queryDiskCache(const QString& key, const QString& preparedKey, Prepare prepare,
                                QueryCompletion completion) {
    // Memory is searched for the prepared picture, the disk for the original under key. A hit
    // calls completion before this method returns.
    if (const Image inMemory = imageFromMemoryCache(preparedKey); !inMemory.isNull()) {
        if (completion)
            completion(inMemory);
        return;
    }
    const QString path = cachePathForKey(key);
    const qreal scale = scaleForKey(key);
    const std::weak_ptr<const bool> alive = alive_;
    quint64 removalsAtStart = 0;
    {
        const std::lock_guard lock(mutex_);
        removalsAtStart = removals_;
    }
    DispatchQueue::global(DispatchQueue::Priority::Default)
        ->async([this, alive, key, preparedKey, path, scale, removalsAtStart,
                 prepare = std::move(prepare), completion = std::move(completion)] {
            // Runs on the background queue with path and scale worked out beforehand, so no member
            // is touched here; prepare runs here too.
            Image image = key.isEmpty() ? Image() : readFile(path, scale);
            if (prepare && !image.isNull())
                image = prepare(image);
            DispatchQueue::main()->async(
                [this, alive, preparedKey, image, removalsAtStart, completion] {
                    // The cache may be gone by now; then no member is touched and completion isn't
                    // called.
                    if (alive.expired())
                        return;
                    if (!image.isNull()) {
                        const std::lock_guard lock(mutex_);
                        // Any removal since the query began keeps the picture out of memory, since
                        // it may be the one removed; the completion still gets it.
                        if (removals_ == removalsAtStart)
                            insertLocked(preparedKey, image);
                    }
                    if (completion)
                        completion(image);
                });
        });
}

bool ImageCache::diskImageExists(const QString& key) const {
    return !key.isEmpty() && QFileInfo::exists(cachePathForKey(key));
}

void ImageCache::removeImage(const QString& key, bool fromDisk) {
    {
        const std::lock_guard lock(mutex_);
        // Counted even when the key isn't in memory, since a query may be reading its file right
        // now.
        ++removals_;
        if (const auto found = entries_.find(key); found != entries_.end()) {
            cost_ -= found->second.cost;
            uses_.erase(found->second.use);
            entries_.erase(found);
        }
    }
    if (fromDisk && !key.isEmpty())
        QFile::remove(cachePathForKey(key));
}

void ImageCache::clearMemory() {
    const std::lock_guard lock(mutex_);
    ++removals_;
    entries_.clear();
    uses_.clear();
    cost_ = 0;
}

QStringList ImageCache::clearDisk() {
    {
        const std::lock_guard lock(mutex_);
        ++removals_;
    }
    return Paths::removeItem(diskPath_);
}

void ImageCache::clearDiskOnCompletion(
    std::function<void(const QStringList& remaining)> completion) {
    {
        const std::lock_guard lock(mutex_);
        ++removals_;
    }
    // The task holds a copy of the folder path rather than the cache, so it can outlive the cache.
    // The completion runs on this background queue.
    DispatchQueue::global(DispatchQueue::Priority::Default)
        ->async([folder = diskPath_, completion = std::move(completion)] {
            const QStringList remaining = Paths::removeItem(folder);
            if (completion) {
                completion(remaining);
            }
        });
}

int ImageCache::memoryCount() const {
    const std::lock_guard lock(mutex_);
    return int(entries_.size());
}

qint64 ImageCache::memoryCost() const {
    const std::lock_guard lock(mutex_);
    return cost_;
}

qint64 ImageCache::diskSize() const {
    qint64 total = 0;
    QDirIterator files(diskPath_, QDir::Files);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

int ImageCache::diskCount() const {
    return int(QDir(diskPath_).entryList(QDir::Files).size());
}

void ImageCache::insertLocked(const QString& key, const Image& image) const {
    // The caller holds mutex_. An older entry goes first, or its cost and its place in the use
    // order would be left behind.
    if (const auto found = entries_.find(key); found != entries_.end()) {
        cost_ -= found->second.cost;
        uses_.erase(found->second.use);
        entries_.erase(found);
    }
    uses_.push_front(key);
    const qint64 cost = costOf(image);
    entries_[key] = Entry{image, cost, uses_.begin()};
    cost_ += cost;
    trimLocked();
}

void ImageCache::trimLocked() const {
    // The newest picture stays even when it alone is over the cost limit.
    while (uses_.size() > 1 && ((maxCount_ > 0 && int(uses_.size()) > maxCount_) ||
                                (maxCost_ > 0 && cost_ > maxCost_))) {
        // The use order and the entries hold the same keys, so the lookup succeeds. With a cost
        // limit of 100, an older picture of 60 and a new one of 50 make 110, so the older one goes
        // and 50 remains.
        const auto found = entries_.find(uses_.back());
        cost_ -= found->second.cost;
        entries_.erase(found);
        uses_.pop_back();
    }
}

} // namespace platform
