#pragma once
// What the photo browser asks of a photo: the image to show (loaded on request, with a
// notification when a load ends), the full-size level on request, and optionally a caption and
// a placeholder (a thumbnail). Photos are shared models; notifications carry the photo as their
// object (its address is the identity the browser matches).
//
// PhotoBrowserLocalPhoto is the plain photo of a picture in memory or in a file.

#include "platform/views/Image.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

class PhotoBrowserPhoto : public std::enable_shared_from_this<PhotoBrowserPhoto> {
public:
    // Posted (object: the photo) when a load of the shown image or of the full-size picture ends,
    // with or without an image; and when a load of the thumbnail ends.
    static constexpr const char* kLoadingDidEndNotification =
        "YVPPhoto_LOADING_DID_END_NOTIFICATION";
    static constexpr const char* kThumbLoadingDidEndNotification =
        "YVPPhoto_THUMB_LOADING_DID_END_NOTIFICATION";

    virtual ~PhotoBrowserPhoto() = default;

    // The best image held (never the thumbnail); null while none is.
    virtual Image underlyingImage() const = 0;
    // Starts loading the image to show; posts kLoadingDidEndNotification when it ends.
    virtual void loadUnderlyingImageAndNotify() = 0;
    // Lets the held images go (the thumbnail stays).
    virtual void unloadUnderlyingImage() = 0;
    virtual bool isLoadingOriginImage() const = 0;
    virtual bool isOriginImageLoaded() const = 0;
    virtual void loadOriginImageAndNotify() = 0;

    virtual QString caption() const { return {}; }
    // Photos that have thumbnails answer one (null while it loads); nothing means the photo has
    // no such level.
    virtual std::optional<Image> placeholderImage() { return std::nullopt; }

    // Posts `name` with this photo as the object.
    void postNotification(const char* name);
};

class PhotoBrowserLocalPhoto : public PhotoBrowserPhoto {
public:
    // A picture at hand: always loaded, and its own full size.
    explicit PhotoBrowserLocalPhoto(const Image& image, const QString& caption = {});
    // A picture file, read when the browser asks for it.
    static std::shared_ptr<PhotoBrowserLocalPhoto> withFile(const QString& path,
                                                            const QString& caption = {});

    Image underlyingImage() const override { return image_; }
    // Reads the file (when there is one) and posts the end at the next clock turn.
    void loadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;
    bool isLoadingOriginImage() const override { return false; }
    bool isOriginImageLoaded() const override { return !image_.isNull(); }
    void loadOriginImageAndNotify() override { loadUnderlyingImageAndNotify(); }
    QString caption() const override { return caption_; }
    QString filePath() const { return path_; }

private:
    PhotoBrowserLocalPhoto() = default;

    Image image_;
    QString path_;
    QString caption_;
};

} // namespace platform
