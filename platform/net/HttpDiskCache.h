#pragma once
// The disk cache of GET replies and images in Library/Caches/http: used by HttpClient for
// requests that ask for it, and a store of bytes by URL for the image loader.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkDiskCache>

#include <mutex>
#include <optional>

namespace platform {

class HttpDiskCache : public QNetworkDiskCache {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaximumSize = 200LL * 1024 * 1024;

    // The cache in Library/Caches/http; made on first use, lives on the main thread.
    static HttpDiskCache& shared();
    // Points the shared cache at the caches folder of the app home as it is now (test cases
    // each get a home of their own); what the old folder held stays there.
    static void followAppHome();

    // A cache kept in `directory`, at most kDefaultMaximumSize bytes (oldest go first).
    explicit HttpDiskCache(const QString& directory, QObject* parent = nullptr);

    // Byte store for callers outside the network stack, keyed by URL. Safe from any thread.
    bool storeData(const QUrl& key, const QByteArray& data);
    std::optional<QByteArray> storedData(const QUrl& key);
    bool removeData(const QUrl& key) { return remove(key); }
    // Removes every cached reply and answers the files of the cache that are still there
    // afterwards (empty when all went). Safe from any thread.
    QStringList removeAllCachedResponses();

    // QNetworkDiskCache, made safe from any thread.
    QNetworkCacheMetaData metaData(const QUrl& url) override;
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;
    QIODevice* data(const QUrl& url) override;
    bool remove(const QUrl& url) override;
    qint64 cacheSize() const override;
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void insert(QIODevice* device) override;

public Q_SLOTS:
    void clear() override;

protected:
    qint64 expire() override;

private:
    mutable std::recursive_mutex mutex_;
};

} // namespace platform
