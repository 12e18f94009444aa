#pragma once
// A namespaced picture cache: a memory cache bounded by count and cost (bytes of pixels) that
// drops the least recently used pictures first, over a disk cache of encoded pictures in
// Caches/ImageCache/<namespace>. Memory calls are safe from any thread; disk queries read on a
// background queue and answer on the main thread (make and destroy a cache there).

#include "platform/views/Image.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

class ImageCache {
public:
    using QueryCompletion = std::function<void(const Image& image)>;

    // Pictures under Caches/ImageCache/<nameSpace>; a name that is not a plain folder name
    // is replaced by "default".
    explicit ImageCache(const QString& nameSpace);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The cache the image loader uses ("default"). Its memory holds at most
    // `kSharedMemoryCost` bytes of pixels: the system's cache gives memory back when it runs
    // short, and a long list of covers must not keep every picture it ever showed. A store
    // cover is 300 x 400 pixels (469 KB decoded), so 16 MB keep some 35 covers, a few screens
    // of a list on either device, while the disk cache holds the rest; the process's own
    // first drawing (fonts, code) already costs some 30 MB more.
    static ImageCache& sharedImageCache();
    static constexpr qint64 kSharedMemoryCost = 16ll * 1024 * 1024;

    QString nameSpace() const { return nameSpace_; }
    QString diskCachePath() const { return diskPath_; }

    // 0 means no limit (the default for both).
    void setMaxMemoryCount(int count);
    int maxMemoryCount() const;
    void setMaxMemoryCost(qint64 bytes);
    qint64 maxMemoryCost() const;

    // Keeps `image` in memory and, with `toDisk`, writes `data` (its encoded bytes; PNG of the
    // picture when empty) to disk. A null image or an empty key is ignored.
    void storeImage(const Image& image, const QString& key, bool toDisk = true,
                    const QByteArray& data = QByteArray());
    Image imageFromMemoryCache(const QString& key) const;
    // Memory first, then disk (a disk hit joins the memory cache). Null when absent.
    Image imageFromDiskCache(const QString& key);
    // Reads memory then disk on a background queue; `completion` runs on the main thread with
    // the picture or a null image (at once when memory holds it). A picture read before a
    // removal (or a clearing) that came while the query ran is handed over but not kept.
    void queryDiskCache(const QString& key, QueryCompletion completion);
    // The same for a picture made from the one on disk: `prepare` runs on the background
    // queue on the picture read for `key`, and its result is kept in memory under
    // `preparedKey` (looked up first) and handed over.
    using Prepare = std::function<Image(const Image& image)>;
    void queryDiskCache(const QString& key, const QString& preparedKey, Prepare prepare,
                        QueryCompletion completion);
    bool diskImageExists(const QString& key) const;
    // The file a key is stored in (whether or not it exists).
    QString cachePathForKey(const QString& key) const;
    // Writes encoded picture bytes to `path` in `folder` atomically (any thread; needs no
    // cache object, so a background writer cannot outlive one).
    static bool writeEncoded(const QString& folder, const QString& path, const QByteArray& data);
    // Keys ending in "@2x"/"@3x" (before an extension) hold pictures for that screen scale.
    static qreal scaleForKey(const QString& key);

    void removeImage(const QString& key, bool fromDisk = true);
    void clearMemory();
    // Removes every picture on disk and answers the files and folders that could not be
    // removed (empty when all went).
    QStringList clearDisk();
    // The same on a background queue; `completion` runs on that queue with what remained.
    void clearDiskOnCompletion(std::function<void(const QStringList& remaining)> completion);
    int memoryCount() const;
    qint64 memoryCost() const;
    // Bytes and number of files on disk.
    qint64 diskSize() const;
    int diskCount() const;

private:
    struct Entry {
        Image image;
        qint64 cost = 0;
        std::list<QString>::iterator use;
    };
    void insertLocked(const QString& key, const Image& image) const;
    void trimLocked() const;
    Image readDisk(const QString& key) const;
    static Image readFile(const QString& path, qreal scale);

    QString nameSpace_;
    QString diskPath_;
    mutable std::mutex mutex_;
    mutable std::map<QString, Entry> entries_;
    mutable std::list<QString> uses_; // most recent first
    mutable qint64 cost_ = 0;
    // Counts removals and clearings, so that a disk query that read a picture before one of
    // them does not bring the picture back into memory afterwards.
    quint64 removals_ = 0;
    int maxCount_ = 0;
    qint64 maxCost_ = 0;
    // Disk queries still running when the cache goes away see it expired and drop their result
    // instead of touching the cache.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace platform
