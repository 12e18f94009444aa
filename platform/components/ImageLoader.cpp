/*
 * Answers picture loads by URL from memory, a local file, the disk cache or the network, in that
 * order. Answers that need no download wait in pendingAnswers_ by token; downloads wait in
 * downloads_ by URL, each with its list of waiters. A download passes from enqueue() through
 * startQueued(), onDownloaded() and a background decode to complete(), which fills the cache and
 * calls the waiters. The maps, queues and counters belong to the main thread, so background work
 * gets copies and comes back through the main queue.
 */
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

// One URL's download, from queueing to the end of decoding. Its stage shows in two fields: a
// non-zero requestId means running and counted in running_; decoding means the slot has been given
// back already; neither means it still stands in a queue. cancel() relies on this to know what to
// undo.
struct ImageLoader::Download {
    // Taken from the request that created the download; a later request changes them only by
    // clearing LowPriority.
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
    // Queued and decoding downloads have no request to cancel; a decode that ends later finds its
    // QPointer null and drops the answer.
    for (const auto& [url, download] : downloads_)
        if (download->requestId != 0)
            HttpClient::shared().cancel(download->requestId);
}

ImageLoader& ImageLoader::sharedLoader() {
    static ImageLoader loader(ImageCache::sharedImageCache());
    return loader;
}

// At least 1, since with 0 the queues would never move. Raising the limit starts waiting downloads
// at once; lowering it stops none, and startQueued() holds back until running_ has fallen below
// it.
void ImageLoader::setMaxConcurrentDownloads(int count) {
    maxConcurrent_ = std::max(1, count);
    startQueued();
}

// Stores and lookups must all take the key from here, or a picture kept by one path would be
// missed by another; fitted copies append their suffix to it.
QString ImageLoader::cacheKeyForUrl(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

// Tries the cheapest source first and returns at the first that applies. RefreshCached skips both
// memory and disk but not the list of failed URLs, which only RetryFailed passes.
ImageLoader::Token ImageLoader::load(const QUrl& url, ImageLoadOptions options,
                                     Completion completion, const ImageFit& fit) {
    const Token token = nextToken_++;
    ImageLoadResult result;
    result.url = url;
    if (url.isEmpty() || !url.isValid()) {
        result.errorMessage = kInvalidUrlMessage;
        finishLater(token, result, std::move(completion));
        return token;
    }
    const QString key = cacheKeyForUrl(url);
    const bool fitted = fit.isValid();
    // Where the picture as shown is kept in memory.
    const QString shownKey = fitted ? key + fit.cacheSuffix() : key;
    const bool useCache = !hasOption(options, ImageLoadOption::RefreshCached);
    if (useCache) {
        Image image = cache_.imageFromMemoryCache(shownKey);
        if (image.isNull() && fitted) {
            // The full picture, loaded for a view that shows it otherwise: fitted here, as
            // the view would otherwise fit it when it first draws it.
            if (const Image full = cache_.imageFromMemoryCache(key); !full.isNull()) {
                // The fit can leave nothing to show; storeImage() ignores such a null image and
                // the load goes on as if memory held nothing.
                image = fit.apply(full);
                cache_.storeImage(image, shownKey, false);
            }
        }
        if (!image.isNull()) {
            result.image = image;
            result.source = ImageCacheSource::Memory;
            if (completion)
                completion(result);
            // The completion has already run, so there is nothing to cancel. A caller that assigns
            // the result to a member its completion resets to 0 ends with 0 either way.
            return 0;
        }
    }
    if (url.isLocalFile()) {
        // apply() hands a null picture back as it is, so the one null test below covers a file
        // that cannot be read.
        result.image = fit.apply(Image::fromFile(url.toLocalFile()));
        if (result.image.isNull())
            result.errorMessage = kUnreadableFileMessage;
        else
            result.source = ImageCacheSource::Disk;
        finishLater(token, result, std::move(completion));
        return token;
    }
    // Tested after the memory lookup, so a remembered failure does not hide a picture that memory
    // holds.
    if (isFailedUrl(url) && !hasOption(options, ImageLoadOption::RetryFailed)) {
        result.errorMessage = kFailedBeforeMessage;
        finishLater(token, result, std::move(completion));
        return token;
    }
    if (useCache && cache_.diskImageExists(key)) {
        // Parked before the query starts, because the query may answer at once and its callback
        // looks the token up here. A token no longer found means that the load was cancelled.
        pendingAnswers_[token] = std::move(completion);
        const QPointer<ImageLoader> self(this);
        ImageCache::Prepare prepare;
        if (fitted)
            prepare = [fit](const Image& image) { return fit.apply(image); };
        cache_.queryDiskCache(
            key, shownKey, std::move(prepare),
            [self, token, url, options, fit](const Image& image) {
                if (!self)
                    return;
                const auto found = self->pendingAnswers_.find(token);
                if (found == self->pendingAnswers_.end())
                    return;
                // Moved out and erased before it is called, so that the completion may itself
                // start or cancel loads.
                Completion waiting = std::move(found->second);
                self->pendingAnswers_.erase(found);
                // The new waiter keeps the token the caller already holds, so cancel() still finds
                // the load, now among the downloads.
                if (image.isNull()) {
                    // The file went away or no longer decodes: fetch it again.
                    self->enqueue(url, options, Waiter{token, std::move(waiting), fit});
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
    enqueue(url, options, Waiter{token, std::move(completion), fit});
    return token;
}

// Delivers an answer that is already known through the event loop, so that the caller gets its
// token first and can still cancel. The call is posted to this object, and Qt drops it if the
// loader is destroyed before then.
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

// Joins the URL's download or creates it: operator[] leaves a null pointer for a new URL, which
// the test below takes as "none yet". A waiter may join at any stage, even during decoding, since
// complete() reads the list only at the end.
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
        // Not found when the download already runs or decodes. Clearing the flag still counts
        // while it runs, as onDownloaded() picks the decode's priority from it.
        if (const auto queued = std::find(lowQueue_.begin(), lowQueue_.end(), url);
            queued != lowQueue_.end()) {
            lowQueue_.erase(queued);
            normalQueue_.push_back(url);
        }
    }
    download->waiters.push_back(std::move(waiter));
    startQueued();
}

// Fills the free slots, normal loads first and each queue in order of arrival. With a limit of 4,
// three running, one normal and two low loads waiting, only the normal one starts.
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
        // at() throws for an unknown URL, so a queued URL must have its entry in downloads_;
        // cancel() and cancelAll() therefore remove both together.
        downloads_.at(url)->requestId =
            HttpClient::shared().send(request, [self, url](const HttpResponse& response) {
                if (self)
                    self->onDownloaded(url, response);
            });
    }
}

// Gives the network slot back before decoding, so that the next download need not wait for this
// picture to be decoded.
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
    // Goes along with the decode, because the URL alone cannot tell this download from one started
    // after a cancel.
    const std::uint64_t serial = download.serial;
    const bool toDisk = !hasOption(download.options, ImageLoadOption::CacheMemoryOnly);
    const auto priority = hasOption(download.options, ImageLoadOption::LowPriority)
                              ? DispatchQueue::Priority::Low
                              : DispatchQueue::Priority::Default;
    // The fits its waiters show it by, so that each is cut and scaled where it is decoded.
    std::vector<ImageFit> fits;
    // One fit for each distinct suffix: waiters with suffixes A, A and B lead to two scaled
    // copies, not three.
    for (const Waiter& waiter : download.waiters) {
        const bool known = std::any_of(fits.begin(), fits.end(), [&waiter](const ImageFit& fit) {
            return fit.cacheSuffix() == waiter.fit.cacheSuffix();
        });
        if (waiter.fit.isValid() && !known)
            fits.push_back(waiter.fit);
    }
    // Decoding, fitting and the disk write stay off the main thread; the answer comes back to
    // it.
    const QPointer<ImageLoader> self(this);
    // Key, folder and path are worked out here, so that the background block never touches cache_,
    // which may be gone when it runs.
    const QString key = cacheKeyForUrl(url);
    const QString folder = cache_.diskCachePath();
    const QString path = cache_.cachePathForKey(key);
    DispatchQueue::global(priority)->async(
        [self, url, key, folder, path, response, toDisk, serial, fits] {
            ImageLoadResult result;
            result.url = url;
            FittedImages fitted;
            if (response.isSuccess())
                result.image = Image::fromData(response.body, ImageCache::scaleForKey(key));
            if (!result.image.isNull()) {
                result.source = ImageCacheSource::Network;
                for (const ImageFit& fit : fits)
                    fitted[fit.cacheSuffix()] = fit.apply(result.image);
                // Writes the bytes as received rather than a fitted copy, so that a later load can
                // cut any other fit from the file.
                if (toDisk)
                    ImageCache::writeEncoded(folder, path, response.body);
            } else {
                // The most specific reason wins: a transport error's own message, then the status,
                // such as "HTTP 404", then a body that does not decode.
                result.errorMessage = response.error.isError() ? response.error.message
                                      : response.isHttpError()
                                          ? QStringLiteral("HTTP %1").arg(response.statusCode)
                                          : kUndecodableMessage;
            }
            DispatchQueue::main()->async([self, url, serial, result, fitted] {
                if (self)
                    self->complete(url, serial, result, fitted);
            });
        });
    startQueued();
}

// Files the outcome, then answers the waiters. If the download with serial 7 was cancelled while
// decoding and the URL was asked for again as serial 8, the answer for 7 still goes to the cache
// or the failed list, but the waiters of 8 stay for their own download.
void ImageLoader::complete(const QUrl& url, std::uint64_t serial, const ImageLoadResult& result,
                           const FittedImages& fitted) {
    const QString key = cacheKeyForUrl(url);
    const auto found = downloads_.find(url);
    const bool current = found != downloads_.end() && found->second->serial == serial;
    if (result.isSuccess()) {
        failedUrls_.erase(url);
        // The full picture is kept for the loads that show it as it is (and when nobody
        // waits any more, as before the fits).
        const bool fullWanted =
            !current || std::any_of(found->second->waiters.begin(), found->second->waiters.end(),
                                    [](const Waiter& waiter) { return !waiter.fit.isValid(); });
        if (fullWanted)
            cache_.storeImage(result.image, key, false);
        for (const auto& [suffix, image] : fitted)
            cache_.storeImage(image, key + suffix, false);
    } else {
        failedUrls_.insert(url);
    }
    if (!current)
        return; // every waiter of that download cancelled
    // Out of the map before any completion runs: a completion that loads this URL again then
    // starts afresh, and the list being walked cannot change under the loop.
    const std::unique_ptr<Download> download = std::move(found->second);
    downloads_.erase(found);
    for (const Waiter& waiter : download->waiters) {
        if (!waiter.completion)
            continue;
        if (!waiter.fit.isValid() || !result.isSuccess()) {
            waiter.completion(result);
            continue;
        }
        ImageLoadResult shown = result;
        const QString suffix = waiter.fit.cacheSuffix();
        if (const auto it = fitted.find(suffix); it != fitted.end()) {
            shown.image = it->second;
        } else {
            // A waiter that came while the picture was decoded.
            shown.image = waiter.fit.apply(result.image);
            cache_.storeImage(shown.image, key + suffix, false);
        }
        waiter.completion(shown);
    }
}

// A token stands either in pendingAnswers_ or in one download's waiters, so the search ends at the
// first match. Erasing it is enough to silence a disk query or a posted answer, which find no
// token when they arrive.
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
        // The last waiter has left, and the stage decides what to undo: a running request is
        // cancelled and its slot freed, a queued URL leaves its queue, and a decode runs on and
        // still fills the cache.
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
        // Needed as well as quick: the iterator may have been erased above and must not be
        // advanced.
        return;
    }
}

// Only downloads with a request hold a slot, so only they lower running_. The queues end up empty,
// which leaves nothing to start; cached pictures and the list of failed URLs stay.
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
