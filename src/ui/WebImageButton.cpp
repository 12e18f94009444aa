#include "ui/WebImageButton.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "ui/Resizable.h"
#include "ui/qvfolian.h"
#include "util/GeometryFunctions.h"

#include <deque>

namespace {

// The middle of a picture, cut once for the pictures shown again and again (the placeholder
// of every cover in a list): the same cut keeps one identity, so that its copy scaled to the
// device is shared too rather than scaled again for each new cell.
platform::Image croppedShared(const platform::Image& image, double rate) {
    constexpr std::size_t kKept = 8;
    struct Cut {
        qint64 source;
        double rate;
        platform::Image image;
    };
    static std::deque<Cut> kept;
    const qint64 source = image.qimage().cacheKey();
    for (const Cut& cut : kept) {
        if (cut.source == source && cut.rate == rate) {
            return cut.image;
        }
    }
    const platform::Image cut = imageCroppedByLRRate(image, rate);
    kept.push_front({source, rate, cut});
    if (kept.size() > kKept) {
        kept.pop_back();
    }
    return cut;
}

} // namespace

WebImageButton::WebImageButton(const QRectF& frame)
    : Button(Type::Custom, frame) {
    auto* imageView = new platform::ImageView(QRectF(QPointF(0, 0), frame.size()));
    imageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    imageView->setContentMode(platform::ContentMode::ScaleToFill);
    imageView->setClipsToBounds(true);
    imageView->setUserInteractionEnabled(false);
    addSubview(imageView);
    imgView_ = imageView;
}

WebImageButton::~WebImageButton() {
    if (loadToken_ != 0) {
        platform::ImageLoader::sharedLoader().cancel(loadToken_);
    }
}

void WebImageButton::setCropRateOfLR(double rate) {
    if (rate == cropRateOfLR_) {
        return;
    }
    cropRateOfLR_ = rate;
    if (shownFitted_) {
        loadWebImage(url_, placeholder_);
    } else if (!shown_.isNull()) {
        showImage(shown_);
    }
}

platform::ImageFit WebImageButton::shownFit() const {
    if (!fitsImageToView_ || !imgView_) {
        return {};
    }
    platform::ImageFit fit;
    fit.box = imgView_->bounds().size();
    fit.scale = platform::Screen::mainScreen().scale();
    fit.mode = imgView_->contentMode();
    if (cropRateOfLR_ > 0) {
        fit.part = QRectF(cropRateOfLR_, 0, 1 - 2 * cropRateOfLR_, 1);
    }
    return fit;
}

void WebImageButton::showImage(const platform::Image& image) {
    shownFitted_ = false;
    shown_ = image;
    if (!imgView_) {
        return;
    }
    if (cropRateOfLR_ <= 0 || image.isNull()) {
        imgView_->setImage(image);
    } else if (image.qimage().cacheKey() == placeholder_.qimage().cacheKey()) {
        imgView_->setImage(croppedShared(image, cropRateOfLR_));
    } else {
        imgView_->setImage(imageCroppedByLRRate(image, cropRateOfLR_));
    }
}

void WebImageButton::setImageWithURLPlaceholderImage(const QUrl& url,
                                                     const platform::Image& placeholder) {
    if (url.isLocalFile()) {
        if (url_.isLocalFile() && url.toLocalFile() == url_.toLocalFile()) {
            return; // shown or being read
        }
        readLocalFile(url, placeholder);
        return;
    }
    loadWebImage(url, placeholder);
}

void WebImageButton::startShowing(const QUrl& url, const platform::Image& placeholder,
                                  bool fromFile) {
    // A load still running is for a picture this button no longer shows.
    if (loadToken_ != 0) {
        platform::ImageLoader::sharedLoader().cancel(loadToken_);
        loadToken_ = 0;
    }
    url_ = url;
    isLoading_ = !fromFile;
    isReadingFromLocal_ = fromFile;
    hasLoadedImg_ = false;
    placeholder_ = placeholder;
    showImage(placeholder);
}

void WebImageButton::readLocalFile(const QUrl& url, const platform::Image& placeholder) {
    startShowing(url, placeholder, true);
    const QString path = url.toLocalFile();
    const QSizeF box = frame().size();
    const auto read = [path, box] {
        const platform::Image image = platform::Image::fromFile(path);
        if (image.isNull()) {
            return image;
        }
        return Resizable::zododev_resizeImageToSize(image, aspectFitSize(image.size(), box));
    };
    if (!asyncLoadFileImg_) {
        finishLocalRead(path, read(), placeholder);
        return;
    }
    QPointer<WebImageButton> self(this);
    platform::DispatchQueue::global()->async([self, path, read, placeholder] {
        // Dropped when the button moved on to another picture meanwhile (checked before and
        // after the work; the button is only read on the main queue).
        const platform::Image image = read();
        platform::DispatchQueue::main()->async([self, path, image, placeholder] {
            if (self) {
                self->finishLocalRead(path, image, placeholder);
            }
        });
    });
}

void WebImageButton::finishLocalRead(const QString& path, const platform::Image& image,
                                     const platform::Image& placeholder) {
    if (url_.toLocalFile() != path) {
        return;
    }
    showImage(image.isNull() ? placeholder : image);
    isReadingFromLocal_ = false;
    hasLoadedImg_ = true;
}

void WebImageButton::loadWebImage(const QUrl& url, const platform::Image& placeholder) {
    auto& loader = platform::ImageLoader::sharedLoader();
    if (loadToken_ != 0) {
        loader.cancel(loadToken_);
        loadToken_ = 0;
    }
    url_ = url;
    isReadingFromLocal_ = false;
    isLoading_ = true;
    hasLoadedImg_ = false;
    placeholder_ = placeholder;
    showImage(placeholder);
    const platform::ImageFit fit = shownFit();
    QPointer<WebImageButton> self(this);
    const platform::ImageLoader::Token token = loader.load(
        url, unsigned(platform::ImageLoadOption::RetryFailed),
        [self, placeholder, fitted = fit.isValid()](const platform::ImageLoadResult& result) {
            if (!self || result.url != self->url_) {
                return; // a late answer for a picture this button no longer shows
            }
            self->loadToken_ = 0;
            if (result.isSuccess()) {
                if (fitted) {
                    // Cut and scaled as the inner view shows it already.
                    self->shown_ = platform::Image();
                    self->shownFitted_ = true;
                    if (self->imgView_) {
                        self->imgView_->setImage(result.image);
                    }
                } else {
                    self->showImage(result.image);
                }
                self->setNeedsLayout();
                self->isLoading_ = false;
                self->hasLoadedImg_ = true;
                return;
            }
            if (!self->fallBackUrl_.isEmpty()) {
                const QUrl fallback = self->fallBackUrl_;
                self->fallBackUrl_.clear();
                self->setImageWithURLPlaceholderImage(fallback, placeholder);
            }
            // Without a fallback the placeholder stays and the button counts as
            // loading.
        },
        fit);
    // 0 when a picture in memory answered inside load().
    loadToken_ = token;
}
