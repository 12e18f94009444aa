#pragma once
// Loads pictures by URL for views: the cache first (memory, then disk), else a download through
// the HTTP client, decoded and stored in the cache. Several requests for one URL share one
// download, decoded and stored off the main thread. URLs that failed are not tried again unless
// asked. Low-priority loads start only when no normal load waits. A memory warning of the
// application empties the cache's memory. Main thread only; completions run on the main
// thread. The cache must outlive the loader.

#include "platform/components/ImageCache.h"
#include "platform/components/ImageFit.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace platform {

enum class ImageLoadOption : unsigned {
    None = 0,
    RetryFailed = 1u << 0,     // try a URL again that failed before
    LowPriority = 1u << 1,     // start after every normal load
    CacheMemoryOnly = 1u << 2, // keep the downloaded picture out of the disk cache
    RefreshCached = 1u << 3,   // download even when the cache holds the picture
    // For the image-view helpers of WebImage: the picture comes cut and scaled as the view
    // shows it (its bounds, content mode and contents rectangle at the screen's scale), off the
    // main thread. The loader itself takes a fit as a parameter.
    FitToView = 1u << 4,
};
using ImageLoadOptions = unsigned;
constexpr ImageLoadOptions operator|(ImageLoadOption a, ImageLoadOption b) {
    return unsigned(a) | unsigned(b);
}
constexpr bool hasOption(ImageLoadOptions options, ImageLoadOption option) {
    return (options & unsigned(option)) != 0;
}

enum class ImageCacheSource { None, Memory, Disk, Network };

struct ImageLoadResult {
    Image image; // null on failure
    QUrl url;    // as requested
    ImageCacheSource source = ImageCacheSource::None;
    QString errorMessage; // empty on success
    bool isSuccess() const { return !image.isNull(); }
};

class ImageLoader : public QObject {
    Q_OBJECT

public:
    using Token = std::uint64_t; // never 0
    using Completion = std::function<void(const ImageLoadResult&)>;

    static constexpr int kDefaultMaxConcurrentDownloads = 4;

    explicit ImageLoader(ImageCache& cache);
    ~ImageLoader() override;

    // The loader over ImageCache::sharedImageCache().
    static ImageLoader& sharedLoader();

    ImageCache& cache() const { return cache_; }
    void setMaxConcurrentDownloads(int count);
    int maxConcurrentDownloads() const { return maxConcurrent_; }
    void setTimeoutSeconds(double seconds) { timeoutSeconds_ = seconds; }

    // Starts loading `url`. A picture in memory completes before load() returns (and 0 is
    // returned); every other answer comes later, on the main thread. An empty or invalid URL,
    // or one that failed before (without RetryFailed), fails. File URLs are read from disk.
    // With a valid `fit` the answer is the picture as that fit shows it, cut and scaled off
    // the main thread where it is decoded (ImageFit::apply); the memory cache keeps that copy
    // under the URL's key and the fit's suffix, and the full picture only for loads without
    // a fit.
    Token load(const QUrl& url, ImageLoadOptions options, Completion completion,
               const ImageFit& fit = ImageFit());
    // Drops a load's completion; a download nobody waits for any more is cancelled.
    void cancel(Token token);
    void cancelAll();

    bool isFailedUrl(const QUrl& url) const { return failedUrls_.count(url) > 0; }
    void clearFailedUrls() { failedUrls_.clear(); }
    // Downloads running and waiting.
    int runningCount() const { return running_; }
    int queuedCount() const { return int(normalQueue_.size() + lowQueue_.size()); }
    // Loads not answered yet: downloads waiting, running or being decoded, and pictures being
    // read from disk or answered later.
    int pendingCount() const { return int(downloads_.size() + pendingAnswers_.size()); }

    // The cache key of a URL (its full text).
    static QString cacheKeyForUrl(const QUrl& url);

private:
    struct Download;
    struct Waiter {
        Token token = 0;
        Completion completion;
        ImageFit fit;
    };
    // A download's pictures as its waiters' fits show them, by the fits' cache suffixes.
    using FittedImages = std::map<QString, Image>;

    void finishLater(Token token, ImageLoadResult result, Completion completion);
    void enqueue(const QUrl& url, ImageLoadOptions options, Waiter waiter);
    void startQueued();
    void onDownloaded(const QUrl& url, const HttpResponse& response);
    void complete(const QUrl& url, std::uint64_t serial, const ImageLoadResult& result,
                  const FittedImages& fitted);

    ImageCache& cache_;
    Token nextToken_ = 1;
    std::uint64_t nextSerial_ = 1;
    int maxConcurrent_ = kDefaultMaxConcurrentDownloads;
    double timeoutSeconds_ = 15;
    int running_ = 0;
    std::map<QUrl, std::unique_ptr<Download>> downloads_;
    std::deque<QUrl> normalQueue_;
    std::deque<QUrl> lowQueue_;
    std::set<QUrl> failedUrls_;
    // Loads answered from disk or failed at once, not yet delivered.
    std::map<Token, Completion> pendingAnswers_;
};

} // namespace platform
