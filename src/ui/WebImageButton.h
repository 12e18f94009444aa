#pragma once
// A button that shows a web or local picture (avatars, covers) in an inner image view that
// fills it. Web pictures come through the shared image loader; a late answer for an address the
// button no longer shows is dropped, so a reused cell shows only its current picture. A failed
// web picture tries the fallback address once.

#include "platform/components/ImageLoader.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <atomic>

class WebImageButton : public platform::Button {
    Q_OBJECT

public:
    explicit WebImageButton(const QRectF& frame = QRectF());
    ~WebImageButton() override;

    bool hasLoadedImg() const { return hasLoadedImg_.load(); }
    bool asyncLoadFileImg() const { return asyncLoadFileImg_; }
    // Decode local files on a background queue.
    void setAsyncLoadFileImg(bool async) { asyncLoadFileImg_ = async; }
    bool isLoading() const { return isLoading_; }
    bool isReadingFromLocal() const { return isReadingFromLocal_; }
    platform::ImageView* imgView() const { return imgView_; }
    QUrl url() const { return url_; }
    QUrl fallBackUrl() const { return fallBackUrl_; }
    // Tried once when the web picture fails.
    void setFallBackUrl(const QUrl& url) { fallBackUrl_ = url; }
    double cropRateOfLR() const { return cropRateOfLR_; }
    // Only the middle of the picture shows: the share `rate` of its width is hidden each side.
    void setCropRateOfLR(double rate);
    // Web pictures come cut and scaled to the pixels the button shows them at, off the main
    // thread where they are decoded; imgView()->image() is then that copy rather than the
    // picture as downloaded. For lists of covers, whose first drawing would otherwise scale
    // every new cover on the main thread.
    bool fitsImageToView() const { return fitsImageToView_; }
    void setFitsImageToView(bool fits) { fitsImageToView_ = fits; }

    void setImageWithURLPlaceholderImage(const QUrl& url, const platform::Image& placeholder);

private:
    void showImage(const platform::Image& image);
    // The new address and state, with the placeholder shown meanwhile.
    void startShowing(const QUrl& url, const platform::Image& placeholder, bool fromFile);
    void readLocalFile(const QUrl& url, const platform::Image& placeholder);
    void finishLocalRead(const QString& path, const platform::Image& image,
                         const platform::Image& placeholder);
    void loadWebImage(const QUrl& url, const platform::Image& placeholder);
    // How the inner image view shows the picture, for a fitted load; invalid when the button
    // fits no pictures or has no size yet.
    platform::ImageFit shownFit() const;

    std::atomic<bool> hasLoadedImg_{false};
    bool asyncLoadFileImg_ = false;
    bool isLoading_ = false;
    bool isReadingFromLocal_ = false;
    QPointer<platform::ImageView> imgView_;
    QUrl url_;
    QUrl fallBackUrl_;
    double cropRateOfLR_ = 0;
    bool fitsImageToView_ = false;
    // The picture shown came fitted (cropped already), so a new crop loads it again.
    bool shownFitted_ = false;
    platform::Image shown_;
    platform::Image placeholder_;
    platform::ImageLoader::Token loadToken_ = 0;
};
