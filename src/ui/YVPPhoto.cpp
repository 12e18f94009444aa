/*
 * Fetches one photo at up to three sizes and picks the next one to load from what it already
 * holds. Creation starts the thumbnail, and a request for the picture waits for that download,
 * because the thumbnail's shape decides between the screen-sized and the full-size picture. Each
 * completion clears its loading flag, stores the image or an error bit, and then posts a
 * notification.
 */
#include "ui/YVPPhoto.h"

#include "platform/core/DeviceProfile.h"
#include "util/TweetImageURL.h"

#include <QtCore/QUrl>

#include <typeinfo>

namespace {
constexpr auto kRetryFailed = unsigned(platform::ImageLoadOption::RetryFailed);
}

std::shared_ptr<YVPPhoto> YVPPhoto::initWithURLThumbURL(const QString& url,
                                                        const QString& thumbUrl) {
    // weak_from_this() is empty until a shared_ptr owns the photo, so the download can't start in
    // the constructor: its completion would find no photo and drop the result.
    std::shared_ptr<YVPPhoto> photo(new YVPPhoto(url, thumbUrl));
    photo->loadThumbImage();
    return photo;
}

YVPPhoto::YVPPhoto(QString url, QString thumbUrl)
    : url_(std::move(url))
    , thumbUrl_(std::move(thumbUrl)) {}

YVPPhoto::~YVPPhoto() {
    // Only the screen-sized download is cancelled; completions of the other two find the weak
    // pointer expired. Token 0 means there is nothing to cancel.
    if (normalLoading_ && normalToken_ != 0) {
        platform::ImageLoader::sharedLoader().cancel(normalToken_);
    }
}

platform::Image YVPPhoto::underlyingImage() const {
    return !originImage_.isNull() ? originImage_ : image_;
}

std::optional<platform::Image> YVPPhoto::placeholderImage() {
    if (!thumbImage_.isNull()) {
        return thumbImage_;
    }
    loadThumbImage();
    return platform::Image();
}

void YVPPhoto::loadUnderlyingImageAndNotify() {
    if (thumbImage_.isNull() && thumbLoading_) {
        // The thumbnail's completion runs this again.
        waitForThumb_ = true;
        return;
    }
    // The screen-sized request needs the thumbnail's proportions, so a failed thumbnail leads
    // straight to the full-size picture.
    if (thumbImage_.isNull() && (loadImageErrors_ & ThumbFailed) != 0) {
        loadOriginImageAndNotify();
        return;
    }
    if (!thumbImage_.isNull()) {
        loadNormalImageAndNotify();
    }
}

void YVPPhoto::unloadUnderlyingImage() {
    originImage_ = platform::Image();
    image_ = platform::Image();
}

QSizeF YVPPhoto::normalImageBox(const QSizeF& thumb) {
    const auto profile = platform::DeviceProfile::current();
    const double s = profile.scale();
    const QSizeF points = profile.screenSize();
    const double pw = points.width() * s;
    const double ph = points.height() * s;
    const double w = thumb.width();
    const double h = thumb.height();
    // On a 375 x 667 point screen at scale 2, a 200 x 100 thumbnail gives 1334 / 200 = 6.67 and a
    // box of 1334 x 667. Above scale 2 the box is cut to 2.6 pixels per point.
    double k = h < w ? ph / w : pw / w;
    if (s > 2) {
        k = k / s * 2.6;
    }
    return QSizeF(w * k, h * k);
}

void YVPPhoto::loadNormalImageAndNotify() {
    if (normalLoading_ || !image_.isNull()) {
        return;
    }
    const QSizeF thumb = thumbImage_.size();
    // The width test guards the division. A 100 x 268 thumbnail gives 2.68 and skips to full size;
    // 100 x 200 gives 2 and goes on.
    if (thumb.width() > 0 && thumb.height() / thumb.width() > kTallRatio) {
        loadOriginImageAndNotify();
        return;
    }
    loadLevel(Level::Normal,
              TweetImageURL::rx_preferredImageURL_inBox(url_, normalImageBox(thumb)));
}

void YVPPhoto::loadOriginImageAndNotify() {
    if (originLoading_ || !originImage_.isNull()) {
        return;
    }
    loadLevel(Level::Origin, url_);
}

void YVPPhoto::loadLevel(Level level, const QString& address) {
    (level == Level::Normal ? normalLoading_ : originLoading_) = true;
    const std::weak_ptr<PhotoBrowserPhoto> weak = weak_from_this();
    const auto token = platform::ImageLoader::sharedLoader().load(
        QUrl(address), kRetryFailed, [weak, level](const platform::ImageLoadResult& result) {
            if (const auto self = std::static_pointer_cast<YVPPhoto>(weak.lock())) {
                self->finishLevel(level, result);
            }
        });
    // If the completion already ran inside load(), finishLevel has cleared the flag, and storing
    // the token now would leave a stale one.
    if (level == Level::Normal && normalLoading_) {
        normalToken_ = token;
    }
}

void YVPPhoto::finishLevel(Level level, const platform::ImageLoadResult& result) {
    const bool normal = level == Level::Normal;
    (normal ? normalLoading_ : originLoading_) = false;
    if (normal) {
        normalToken_ = 0;
    }
    const std::uint8_t bit = normal ? NormalFailed : OriginFailed;
    if (result.isSuccess()) {
        (normal ? image_ : originImage_) = result.image;
        // Clears this level's bit only: 6 becomes 4 after a screen-sized success.
        loadImageErrors_ &= std::uint8_t(~bit);
    } else {
        loadImageErrors_ |= bit;
    }
    postNotification(kLoadingDidEndNotification);
}

void YVPPhoto::loadThumbImage() {
    if (thumbLoading_ || thumbUrl_.isEmpty()) {
        return;
    }
    thumbLoading_ = true;
    const std::weak_ptr<PhotoBrowserPhoto> weak = weak_from_this();
    platform::ImageLoader::sharedLoader().load(
        QUrl(thumbUrl_), kRetryFailed, [weak](const platform::ImageLoadResult& result) {
            const auto self = std::static_pointer_cast<YVPPhoto>(weak.lock());
            if (!self) {
                return;
            }
            self->thumbLoading_ = false;
            if (result.isSuccess()) {
                self->thumbImage_ = result.image;
                self->loadImageErrors_ &= std::uint8_t(~ThumbFailed);
            } else {
                self->loadImageErrors_ |= ThumbFailed;
            }
            // thumbLoading_ is already false here, so the repeated request moves on instead of
            // waiting again.
            if (self->waitForThumb_) {
                self->waitForThumb_ = false;
                self->loadUnderlyingImageAndNotify();
            }
            self->postNotification(kThumbLoadingDidEndNotification);
        });
}

bool YVPPhoto::isEqual(const PhotoBrowserPhoto& other) const {
    if (&other == this) {
        return true;
    }
    // The exact class match is what makes the cast below valid.
    if (typeid(other) != typeid(*this)) {
        return false;
    }
    return static_cast<const YVPPhoto&>(other).url_ == url_;
}
