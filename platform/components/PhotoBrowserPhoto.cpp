/*
 * Announces the end of photo loads and supplies the photo held in memory or read from a file on
 * request. The notification goes out from a scheduled call, not from inside the load itself.
 */
#include "platform/components/PhotoBrowserPhoto.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

namespace platform {

void PhotoBrowserPhoto::postNotification(const char* name) {
    NotificationCenter::defaultCenter().post(
        Notification{QString::fromUtf8(name), NotificationObject(weak_from_this().lock()), {}});
}

PhotoBrowserLocalPhoto::PhotoBrowserLocalPhoto(const Image& image, const QString& caption)
    : image_(image)
    , caption_(caption) {}

std::shared_ptr<PhotoBrowserLocalPhoto> PhotoBrowserLocalPhoto::withFile(const QString& path,
                                                                         const QString& caption) {
    std::shared_ptr<PhotoBrowserLocalPhoto> photo(new PhotoBrowserLocalPhoto());
    photo->path_ = path;
    photo->caption_ = caption;
    return photo;
}

void PhotoBrowserLocalPhoto::loadUnderlyingImageAndNotify() {
    if (image_.isNull() && !path_.isEmpty()) {
        image_ = Image::fromFile(path_);
    }
    const std::weak_ptr<PhotoBrowserPhoto> weak = weak_from_this();
    // The weak pointer lets a photo dropped before then go unannounced. A failed read is announced
    // too, with the image still null.
    Clock::current().schedule(0, [weak] {
        if (const auto photo = weak.lock()) {
            photo->postNotification(kLoadingDidEndNotification);
        }
    });
}

void PhotoBrowserLocalPhoto::unloadUnderlyingImage() {
    // Without a path the picture could not be read again, so it is kept.
    if (!path_.isEmpty()) {
        image_ = Image();
    }
}

} // namespace platform
