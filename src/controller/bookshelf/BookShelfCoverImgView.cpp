/*
 * Loads, shrinks or trims, caches and shows one shelf cover per view. setImgURL() records the URL
 * and starts either the local path (memory, then disk cache and file on a serial queue) or the
 * remote path (cache query, then download). Answers arrive later, so each compares its key with
 * the view's current URL and gives up when they differ; changing or clearing the URL is therefore
 * enough to disown a running load. A load that still belongs to the view sets the picture, then
 * the loaded flag, and tells the delegate last.
 */
#include "src/controller/bookshelf/BookShelfCoverImgView.h"

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/ui/Resizable.h"
#include "src/ui/qvfolian.h"
#include "src/util/GeometryFunctions.h"
#include "src/util/NSStringMD5.h"

#include "platform/components/ImageCache.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

constexpr char kCoverCacheNameSpace[] = "zozuru-cover";
constexpr char kLocalKeyFormat[] = "rx://bookcover/doc/%1";
constexpr char kPlaceholderName[] = "Placeholder_BookCover_Medium";
// Remote covers wider than 3:4 lose their sides, and this much more of each side.
constexpr double kCoverAspect = 0.75;
constexpr double kExtraTrimRate = 0.03;

QString absoluteString(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

platform::Image placeholderImage() {
    return platform::Image::named(QString::fromLatin1(kPlaceholderName));
}

// Cover files missing from the cache are read and shrunk here, one at a time, so their answers
// reach the views in the order they asked and scrolling never waits for a decode.
const std::shared_ptr<platform::DispatchQueue>& localCoverQueue() {
    static const std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::createSerial(QStringLiteral("zozuru.bookcover.local"));
    return queue;
}

// Works in pixels up to the last step, where the fitted size is divided by the screen scale. With
// a limit of 300x400 and scale 2, a 600x800 file is fitted to 300x400 and passed on as 150x200. A
// picture already within the limit comes back unchanged, an unreadable file as a null image.
platform::Image readShrunkCover(const QString& path, const QSizeF& suggested, qreal scale) {
    const platform::Image image = platform::Image::fromFile(path);
    if (image.isNull()) {
        return image;
    }
    const QSizeF pixels = image.qimage().size();
    if (pixels.width() <= suggested.width() && pixels.height() <= suggested.height()) {
        return image;
    }
    const QSizeF fitted = aspectFitSize(pixels, suggested);
    return Resizable::zododev_resizeImageToSize(image, fitted / scale);
}

// For 900x1000 the 3:4 width is 750, so the rate is 150 / 1800 + 0.03, about 0.113 off each side,
// leaving a width near 696. At 750x1000 or narrower nothing is cut, not even the extra trim. A
// zero width also returns early, before the division.
platform::Image trimmedToCoverAspect(const platform::Image& image) {
    const QSizeF size = image.size();
    if (size.width() <= kCoverAspect * size.height()) {
        return image;
    }
    const double rate =
        (size.width() - kCoverAspect * size.height()) / (2 * size.width()) + kExtraTrimRate;
    return imageCroppedByLRRate(image, rate);
}

} // namespace

BookShelfCoverImgView::BookShelfCoverImgView(const QRectF& frame)
    : platform::ImageView(frame) {
    // Filling keeps the picture's proportions and lets it overflow the frame; clipping hides the
    // overflow.
    setContentMode(platform::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
}

BookShelfCoverImgView::~BookShelfCoverImgView() {
    // The delegate goes first, so nothing during teardown can call back into the cell.
    delegate_.reset(nullptr);
    cancelRemoteLoad();
}

platform::ImageCache& BookShelfCoverImgView::bookcoverCache() {
    // A cache of its own, never emptied on memory warnings or at termination: every shelf cover
    // and the reader's cover lookups go through it.
    static platform::ImageCache cache(QString::fromLatin1(kCoverCacheNameSpace));
    return cache;
}

QString BookShelfCoverImgView::localImageKey(const QUrl& url) {
    if (!url.isLocalFile()) {
        return QString();
    }
    // The key depends on the address alone, not on the file's contents. After a cover file is
    // replaced at the same path, the old picture is served until removeBookCoverCache() is called
    // for it.
    return QString::fromLatin1(kLocalKeyFormat).arg(NSStringMD5::MD5String(absoluteString(url)));
}

void BookShelfCoverImgView::removeBookCoverCache(const QUrl& url) {
    const QString key = url.isLocalFile() ? localImageKey(url) : absoluteString(url);
    if (!key.isEmpty()) {
        bookcoverCache().removeImage(key, true);
    }
}

// Setting the current URL again does not retry a failed load; reuse() clears the URL and so allows
// one. The URL is stored before either load starts because both read it from the member. An empty
// URL ends as loaded without a call to the delegate.
void BookShelfCoverImgView::setImgURL(const QUrl& url) {
    // No URL is never "the same" as no URL: it always empties the view and marks it loaded.
    if (!url.isEmpty() && absoluteString(url) == absoluteString(imgURL_)) {
        return;
    }
    imgURL_ = url;
    setHasLoadedImg(false);
    cancelRemoteLoad();
    if (url.isEmpty()) {
        setImage(platform::Image());
        setHasLoadedImg(true);
        return;
    }
    if (url.isLocalFile()) {
        loadImageFromFile();
    } else {
        loadFromRemote();
    }
}

void BookShelfCoverImgView::setCustomImage(const platform::Image& image) {
    // Clearing the URL makes the key checks of pending answers fail, so a late cover cannot
    // replace this picture.
    imgURL_ = QUrl();
    setHasLoadedImg(true);
    setImage(image);
    tellDelegate(true);
}

void BookShelfCoverImgView::reuse() {
    cancelRemoteLoad();
    imgURL_ = QUrl();
    setImage(platform::Image());
    setHighlightedImage(platform::Image());
    setHasLoadedImg(false);
}

void BookShelfCoverImgView::onDidImageReady(const platform::Image& image) {
    setImage(image);
}

void BookShelfCoverImgView::loadImageFromFile() {
    const QString key = localImageKey(imgURL_);
    if (key.isEmpty()) {
        return;
    }
    setImage(placeholderImage());
    platform::ImageCache& cache = bookcoverCache();
    // A memory hit finishes at once: the delegate is called before setImgURL() returns, so it has
    // to be set beforehand.
    if (const platform::Image cached = cache.imageFromMemoryCache(key); !cached.isNull()) {
        finishLocalLoad(key, cached);
        return;
    }
    // Everything the worker needs is collected here, so that it does not touch the view off the
    // main thread.
    const QString path = imgURL_.toLocalFile();
    const qreal scale = platform::DeviceProfile::current().scale();
    // Local covers are kept no larger than the grid shows them.
    const QSizeF suggested = BookAtShelfGridCell::suggestedImageSize();
    const QString folder = cache.diskCachePath();
    const QString diskPath = cache.cachePathForKey(key);
    QPointer<BookShelfCoverImgView> self(this);
    localCoverQueue()->async([self, key, path, scale, suggested, folder, diskPath] {
        // The disk cache holds the already shrunk picture, so the original file is read only when
        // that misses.
        platform::Image image = bookcoverCache().imageFromDiskCache(key);
        const bool fromDisk = !image.isNull();
        if (!fromDisk) {
            image = readShrunkCover(path, suggested, scale);
        }
        platform::DispatchQueue::main()->async([self, key, image, fromDisk, folder, diskPath] {
            if (!self || localImageKey(self->imgURL_) != key) {
                return; // the view moved on; the newer load owns it
            }
            // Only a freshly shrunk picture is stored. It goes into the memory cache now, while
            // its file is written on the serial queue, so reads queued after that write come after
            // it.
            if (!fromDisk && !image.isNull()) {
                bookcoverCache().storeImage(image, key, false);
                const QByteArray png = image.pngData();
                localCoverQueue()->async([folder, diskPath, png] {
                    platform::ImageCache::writeEncoded(folder, diskPath, png);
                });
            }
            self->finishLocalLoad(key, image);
        });
    });
}

// A null image leaves the placeholder in place. The load still counts as ended, and the delegate
// hears of the failure.
void BookShelfCoverImgView::finishLocalLoad(const QString& key, const platform::Image& image) {
    if (!image.isNull()) {
        onDidImageReady(image);
    }
    setHasLoadedImg(true);
    tellDelegate(!image.isNull());
}

void BookShelfCoverImgView::loadFromRemote() {
    const QUrl url = imgURL_;
    const QString key = absoluteString(url);
    QPointer<BookShelfCoverImgView> self(this);
    // The view may be gone or show another cover by the time this answers, hence the weak pointer
    // and the captured key.
    bookcoverCache().queryDiskCache(key, [self, url, key](const platform::Image& cached) {
        // A view without a delegate never loads a remote cover.
        if (!self || self->delegate() == nullptr) {
            return;
        }
        if (!cached.isNull()) {
            if (absoluteString(self->imgURL_) == key) {
                self->onDidImageReady(cached);
                self->setHasLoadedImg(true);
                self->tellDelegate(true);
            }
            return;
        }
        if (absoluteString(self->imgURL_) != key) {
            return;
        }
        self->setImage(placeholderImage());
        // Going from one URL to another and back can leave two cache queries that both match the
        // current key. The later one drops the download the earlier one began, so one token is
        // enough.
        self->cancelRemoteLoad();
        self->remoteToken_ = platform::ImageLoader::sharedLoader().load(
            url, platform::ImageLoadOptions(platform::ImageLoadOption::None),
            [self, key](const platform::ImageLoadResult& result) {
                if (!self || absoluteString(self->imgURL_) != key) {
                    return;
                }
                // The load is over, so a later cancelRemoteLoad() has nothing to cancel.
                self->remoteToken_ = 0;
                if (result.isSuccess()) {
                    // Trimming comes before storing, so a cached cover is shown as it is and is
                    // not trimmed a second time.
                    const platform::Image cover = trimmedToCoverAspect(result.image);
                    bookcoverCache().storeImage(cover, key, true);
                    self->onDidImageReady(cover);
                }
                // Set on failure too, with the placeholder still showing; the delegate call tells
                // the two outcomes apart.
                self->setHasLoadedImg(true);
                self->tellDelegate(result.errorMessage.isEmpty() && result.isSuccess());
            });
    });
}

// Token 0 means no download is running, which makes repeated calls harmless.
void BookShelfCoverImgView::cancelRemoteLoad() {
    if (remoteToken_ != 0) {
        platform::ImageLoader::sharedLoader().cancel(remoteToken_);
        remoteToken_ = 0;
    }
}

void BookShelfCoverImgView::tellDelegate(bool loaded) {
    BookShelfCoverDelegate* const delegate = delegate_.get();
    if (delegate == nullptr) {
        return;
    }
    if (loaded) {
        delegate->onDidLoadCover(this);
    } else {
        delegate->onFailedLoadCover(this);
    }
}
