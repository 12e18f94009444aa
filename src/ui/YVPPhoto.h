#pragma once
// A post photo with three levels fetched lazily through the image loader: a thumbnail sized like
// the timeline's image box, a screen-sized picture and the full-size picture. The browser shows
// the best level held; each finished download posts a notification with the photo as object.
// Downloads hold the photo weakly: a photo let go meanwhile gets no update.

#include "platform/components/ImageLoader.h"
#include "platform/components/PhotoBrowserPhoto.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class YVPPhoto : public platform::PhotoBrowserPhoto {
public:
    // Bits of loadImageErrors().
    enum LoadError : std::uint8_t { ThumbFailed = 1, NormalFailed = 2, OriginFailed = 4 };
    // A thumbnail taller than this share of its width skips the screen-sized level.
    static constexpr double kTallRatio = 2.67;

    // Stores both addresses and starts the thumbnail download at once.
    static std::shared_ptr<YVPPhoto> initWithURLThumbURL(const QString& url,
                                                         const QString& thumbUrl);
    ~YVPPhoto() override;

    QString url() const { return url_; }
    QString thumbUrl() const { return thumbUrl_; }
    std::function<void(double)> progressUpdateBlock() const { return progressUpdateBlock_; }
    void setProgressUpdateBlock(std::function<void(double)> block) {
        progressUpdateBlock_ = std::move(block);
    }
    bool waitForThumb() const { return waitForThumb_; }
    std::uint8_t loadImageErrors() const { return loadImageErrors_; }
    platform::Image thumbImage() const { return thumbImage_; }
    platform::Image image() const { return image_; }
    platform::Image originImage() const { return originImage_; }
    bool isLoadingThumbImage() const { return thumbLoading_; }
    bool isLoadingNormalImage() const { return normalLoading_; }

    // The full-size picture, else the screen-sized one, else null (never the thumbnail).
    platform::Image underlyingImage() const override;
    // The thumbnail when held; otherwise starts its download and answers null.
    std::optional<platform::Image> placeholderImage() override;
    void loadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;
    bool isLoadingOriginImage() const override { return originLoading_; }
    bool isOriginImageLoaded() const override { return !originImage_.isNull(); }
    void loadOriginImageAndNotify() override;
    void loadNormalImageAndNotify();
    void loadThumbImage();

    // The box the screen-sized level asks for, for a thumbnail of `thumb` on the current screen.
    static QSizeF normalImageBox(const QSizeF& thumb);

    // The same object, or one of exactly this class with an equal url.
    bool isEqual(const PhotoBrowserPhoto& other) const;

private:
    YVPPhoto(QString url, QString thumbUrl);

    enum class Level { Normal, Origin };
    void loadLevel(Level level, const QString& address);
    void finishLevel(Level level, const platform::ImageLoadResult& result);

    QString url_;
    QString thumbUrl_;
    std::function<void(double)> progressUpdateBlock_;
    bool waitForThumb_ = false;
    std::uint8_t loadImageErrors_ = 0;
    platform::Image thumbImage_;
    platform::Image image_;
    platform::Image originImage_;
    bool thumbLoading_ = false;
    bool normalLoading_ = false;
    bool originLoading_ = false;
    platform::ImageLoader::Token normalToken_ = 0;
};
