#include "platform/components/ImageLoader.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
const QString kInvalidUrlMessage = QStringLiteral("The image URL is empty or invalid.");
const QString kFailedBeforeMessage = QStringLiteral("The image URL failed before.");
const QString kUndecodableMessage = QStringLiteral("The downloaded data is not a picture.");
const QString kUnreadableFileMessage = QStringLiteral("The image file cannot be read.");
} // namespace

struct ImageLoader::Download {
    ImageLoadOptions options = 0;
    std::vector<Waiter> waiters;
    HttpClient::RequestId requestId = 0; // 0 while queued or decoding
    bool decoding = false;
    std::uint64_t serial = 0; // tells a decode's answer from a later download of the URL
};

ImageLoader::ImageLoader(ImageCache& cache)
    : cache_(cache) {
    // Decoded pictures are the largest thing the app keeps that it can rebuild: they go first
    // when memory runs short, and come back from disk or the network when shown again.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(Application::kDidReceiveMemoryWarningNotification), nullptr,
        [this](const Notification&) { cache_.clearMemory(); }, this);
}

ImageLoader::~ImageLoader() {
    // The shared loader goes at process exit, after the application and possibly after the
    // shared HTTP client: nothing is left in flight to cancel then.
    if (!QCoreApplication::instance())
        return;
    for (const auto& [url, download] : downloads_)
        if (download->requestId != 0)
            HttpClient::shared().cancel(download->requestId);
}

ImageLoader& ImageLoader::sharedLoader() {
    static ImageLoader loader(ImageCache::sharedImageCache());
    return loader;
}

void ImageLoader::setMaxConcurrentDownloads(int count) {
    maxConcurrent_ = std::max(1, count);
    startQueued();
}

QString ImageLoader::cacheKeyForUrl(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

ImageLoader::Token ImageLoader::load(const QUrl& url, ImageLoadOptions options,
                                     Completion completion) {
    const Token token = nextToken_++;
    ImageLoadResult result;
    result.url = url;
    if (url.isEmpty() || !url.isValid()) {
        result.errorMessage = kInvalidUrlMessage;
        finishLater(token, result, std::move(completion));
        return token;
    }
    const QString key = cacheKeyForUrl(url);
    const bool useCache = !hasOption(options, ImageLoadOption::RefreshCached);
    if (useCache) {
        if (const Image image = cache_.imageFromMemoryCache(key); !image.isNull()) {
            result.image = image;
            result.source = ImageCacheSource::Memory;
            if (completion)
                completion(result);
            return 0;
        }
    }
    if (url.isLocalFile()) {
        result.image = Image::fromFile(url.toLocalFile());
        if (result.image.isNull())
            result.errorMessage = kUnreadableFileMessage;
        else
            result.source = ImageCacheSource::Disk;
        finishLater(token, result, std::move(completion));
        return token;
    }
    if (isFailedUrl(url) && !hasOption(options, ImageLoadOption::RetryFailed)) {
        result.errorMessage = kFailedBeforeMessage;
        finishLater(token, result, std::move(completion));
        return token;
    }
    if (useCache && cache_.diskImageExists(key)) {
        pendingAnswers_[token] = std::move(completion);
        const QPointer<ImageLoader> self(this);
        cache_.queryDiskCache(key, [self, token, url, options](const Image& image) {
            if (!self)
                return;
            const auto found = self->pendingAnswers_.find(token);
            if (found == self->pendingAnswers_.end())
                return;
            Completion waiting = std::move(found->second);
            self->pendingAnswers_.erase(found);
            if (image.isNull()) {
                // The file went away or no longer decodes: fetch it again.
                self->enqueue(url, options, Waiter{token, std::move(waiting)});
                return;
            }
            ImageLoadResult fromDisk;
            fromDisk.url = url;
            fromDisk.image = image;
            fromDisk.source = ImageCacheSource::Disk;
            if (waiting)
                waiting(fromDisk);
        });
        return token;
    }
    enqueue(url, options, Waiter{token, std::move(completion)});
    return token;
}

void ImageLoader::finishLater(Token token, ImageLoadResult result, Completion completion) {
    pendingAnswers_[token] = std::move(completion);
    QMetaObject::invokeMethod(
        this,
        [this, token, result] {
            const auto found = pendingAnswers_.find(token);
            if (found == pendingAnswers_.end())
                return;
            const Completion completion = std::move(found->second);
            pendingAnswers_.erase(found);
            if (completion)
                completion(result);
        },
        Qt::QueuedConnection);
}

void ImageLoader::enqueue(const QUrl& url, ImageLoadOptions options, Waiter waiter) {
    auto& download = downloads_[url];
    const bool low = hasOption(options, ImageLoadOption::LowPriority);
    if (!download) {
        download = std::make_unique<Download>();
        download->options = options;
        download->serial = nextSerial_++;
        (low ? lowQueue_ : normalQueue_).push_back(url);
    } else if (!low && hasOption(download->options, ImageLoadOption::LowPriority)) {
        // A normal request for a URL waiting at low priority moves it up.
        download->options &= ~unsigned(ImageLoadOption::LowPriority);
        if (const auto queued = std::find(lowQueue_.begin(), lowQueue_.end(), url);
            queued != lowQueue_.end()) {
            lowQueue_.erase(queued);
            normalQueue_.push_back(url);
        }
    }
    download->waiters.push_back(std::move(waiter));
    startQueued();
}

void ImageLoader::startQueued() {
    while (running_ < maxConcurrent_ && (!normalQueue_.empty() || !lowQueue_.empty())) {
        auto& queue = normalQueue_.empty() ? lowQueue_ : normalQueue_;
        const QUrl url = queue.front();
        queue.pop_front();
        HttpRequest request(url);
        request.timeoutSeconds = timeoutSeconds_;
        request.owner = this;
        ++running_;
        const QPointer<ImageLoader> self(this);
        downloads_.at(url)->requestId =
            HttpClient::shared().send(request, [self, url](const HttpResponse& response) {
                if (self)
                    self->onDownloaded(url, response);
            });
    }
}

void ImageLoader::onDownloaded(const QUrl& url, const HttpResponse& response) {
    --running_;
    const auto found = downloads_.find(url);
    if (found == downloads_.end()) {
        startQueued();
        return;
    }
    Download& download = *found->second;
    download.requestId = 0;
    download.decoding = true;
    const std::uint64_t serial = download.serial;
    const bool toDisk = !hasOption(download.options, ImageLoadOption::CacheMemoryOnly);
    const auto priority = hasOption(download.options, ImageLoadOption::LowPriority)
                              ? DispatchQueue::Priority::Low
                              : DispatchQueue::Priority::Default;
    // Decoding and the disk write stay off the main thread; the answer comes back to it.
    const QPointer<ImageLoader> self(this);
    const QString key = cacheKeyForUrl(url);
    const QString folder = cache_.diskCachePath();
    const QString path = cache_.cachePathForKey(key);
    DispatchQueue::global(priority)->async(
        [self, url, key, folder, path, response, toDisk, serial] {
            ImageLoadResult result;
            result.url = url;
            if (response.isSuccess())
                result.image = Image::fromData(response.body, ImageCache::scaleForKey(key));
            if (!result.image.isNull()) {
                result.source = ImageCacheSource::Network;
                if (toDisk)
                    ImageCache::writeEncoded(folder, path, response.body);
            } else {
                result.errorMessage = response.error.isError() ? response.error.message
                                      : response.isHttpError()
                                          ? QStringLiteral("HTTP %1").arg(response.statusCode)
                                          : kUndecodableMessage;
            }
            DispatchQueue::main()->async([self, url, serial, result] {
                if (self)
                    self->complete(url, serial, result);
            });
        });
    startQueued();
}

void ImageLoader::complete(const QUrl& url, std::uint64_t serial, const ImageLoadResult& result) {
    if (result.isSuccess()) {
        failedUrls_.erase(url);
        cache_.storeImage(result.image, cacheKeyForUrl(url), false);
    } else {
        failedUrls_.insert(url);
    }
    const auto found = downloads_.find(url);
    if (found == downloads_.end() || found->second->serial != serial)
        return; // every waiter of that download cancelled
    const std::unique_ptr<Download> download = std::move(found->second);
    downloads_.erase(found);
    for (const Waiter& waiter : download->waiters)
        if (waiter.completion)
            waiter.completion(result);
}

void ImageLoader::cancel(Token token) {
    if (token == 0)
        return;
    pendingAnswers_.erase(token);
    for (auto it = downloads_.begin(); it != downloads_.end(); ++it) {
        auto& waiters = it->second->waiters;
        const auto waiter = std::find_if(waiters.begin(), waiters.end(),
                                         [token](const Waiter& w) { return w.token == token; });
        if (waiter == waiters.end())
            continue;
        waiters.erase(waiter);
        if (waiters.empty()) {
            const QUrl url = it->first;
            if (it->second->requestId != 0) {
                HttpClient::shared().cancel(it->second->requestId);
                --running_;
            } else if (!it->second->decoding) {
                std::erase(normalQueue_, url);
                std::erase(lowQueue_, url);
            }
            downloads_.erase(it);
            startQueued();
        }
        return;
    }
}

void ImageLoader::cancelAll() {
    pendingAnswers_.clear();
    for (const auto& [url, download] : downloads_)
        if (download->requestId != 0) {
            HttpClient::shared().cancel(download->requestId);
            --running_;
        }
    downloads_.clear();
    normalQueue_.clear();
    lowQueue_.clear();
}

} // namespace platform
