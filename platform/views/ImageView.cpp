#include "platform/views/ImageView.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace platform {

namespace {
constexpr double kDefaultFrameSeconds = 1.0 / 30.0;
} // namespace

ImageView::ImageView(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image, const Image& highlightedImage)
    : View(QRectF(QPointF(0, 0), image.size()))
    , image_(image)
    , highlightedImage_(highlightedImage) {
    setUserInteractionEnabled(false);
}

ImageView::~ImageView() {
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
    }
}

void ImageView::setImage(const Image& image) {
    if (image_ == image) {
        return;
    }
    image_ = image;
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image) {
    highlightedImage_ = image;
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        setNeedsDisplay();
    }
}

const std::vector<Image>& ImageView::playingImages() const {
    if (highlighted_ && !highlightedAnimationImages_.empty()) {
        return highlightedAnimationImages_;
    }
    return animationImages_;
}

Image ImageView::currentImage() const {
    if (animating_) {
        const std::vector<Image>& images = playingImages();
        if (!images.empty()) {
            return images[static_cast<size_t>(frame_) % images.size()];
        }
    }
    if (highlighted_ && !highlightedImage_.isNull()) {
        return highlightedImage_;
    }
    return image_;
}

void ImageView::setAnimationImages(std::vector<Image> images) {
    stopAnimating();
    animationImages_ = std::move(images);
}

void ImageView::setHighlightedAnimationImages(std::vector<Image> images) {
    highlightedAnimationImages_ = std::move(images);
    setNeedsDisplay();
}

void ImageView::startAnimating() {
    if (animating_ || playingImages().empty()) {
        return;
    }
    animating_ = true;
    frame_ = 0;
    startNs_ = Clock::current().monotonicNanos();
    setNeedsDisplay();
    scheduleFrame();
}

void ImageView::stopAnimating() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
        timer_ = 0;
    }
    setNeedsDisplay();
}

void ImageView::scheduleFrame() {
    const std::vector<Image>& images = playingImages();
    const double passSeconds = animationDuration_ > 0
                                   ? animationDuration_
                                   : kDefaultFrameSeconds * static_cast<double>(images.size());
    const double frameSeconds = passSeconds / static_cast<double>(images.size());
    const double elapsed = (Clock::current().monotonicNanos() - startNs_) / 1e9;
    const double index = std::floor(elapsed / frameSeconds + 1e-9);
    const double nextAt = (index + 1) * frameSeconds;
    const qint64 delayMs =
        std::max<qint64>(1, static_cast<qint64>(std::ceil((nextAt - elapsed) * 1000 - 1e-6)));
    timer_ = Clock::current().schedule(
        delayMs, [this] { showFrame(); }, this);
}

void ImageView::showFrame() {
    timer_ = 0;
    const std::vector<Image>& images = playingImages();
    if (!animating_ || images.empty()) {
        stopAnimating();
        return;
    }
    const double count = static_cast<double>(images.size());
    const double passSeconds =
        animationDuration_ > 0 ? animationDuration_ : kDefaultFrameSeconds * count;
    const double elapsed = (Clock::current().monotonicNanos() - startNs_) / 1e9;
    const auto index = static_cast<qint64>(std::floor(elapsed / (passSeconds / count) + 1e-9));
    if (animationRepeatCount_ > 0 && index >= static_cast<qint64>(count) * animationRepeatCount_) {
        stopAnimating();
        return;
    }
    frame_ = static_cast<int>(index % static_cast<qint64>(count));
    setNeedsDisplay();
    scheduleFrame();
}

QSizeF ImageView::sizeThatFits(const QSizeF&) const {
    const Image shown = currentImage();
    return shown.isNull() ? QSizeF(0, 0) : shown.size();
}

QSizeF ImageView::intrinsicContentSize() const {
    const Image shown = currentImage();
    return shown.isNull() ? QSizeF(-1, -1) : shown.size();
}

void ImageView::tintColorDidChange() {
    View::tintColorDidChange();
    if (currentImage().isTemplate()) {
        setNeedsDisplay();
    }
}

void ImageView::setContentsRect(const QRectF& rect) {
    if (rect == contentsRect_) {
        return;
    }
    contentsRect_ = rect;
    setNeedsDisplay();
}

namespace {

// The unit rectangle's part of the picture, at the picture's scale and rendering mode; the
// whole picture for the unit square, and a null picture when nothing of it is left. Where the
// pixels allow, the part reads the picture's own memory rather than a copy, as it is taken for
// every drawing: it is valid only while `image` lives unchanged.
Image partOfImage(const Image& image, const QRectF& unit) {
    if (unit == QRectF(0, 0, 1, 1)) {
        return image;
    }
    const QImage& pixels = image.qimage();
    const QRect part = image.pixelsOfPart(unit);
    if (part.isEmpty()) {
        return Image();
    }
    const int depth = pixels.depth();
    const bool wholeBytes = depth >= 16 && depth % 8 == 0 && pixels.colorCount() == 0;
    const QImage shared =
        wholeBytes ? QImage(pixels.constScanLine(part.top()) + part.left() * (depth / 8),
                            part.width(), part.height(), pixels.bytesPerLine(), pixels.format())
                   : pixels.copy(part);
    return Image(shared, image.scale()).withRenderingMode(image.renderingMode());
}

// Pictures scaled to device pixels, shared by the image views that show one picture at one
// size (the cells of a list showing one placeholder, say), so that it is scaled once. The
// most recently used come first; the oldest go beyond a budget of pixels.
class ScaledCopies {
public:
    QImage scaled(const QImage& part, qint64 source, const QRectF& unit, const QSize& pixels) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto same = [&](const Entry& entry) {
            return entry.source == source && entry.unit == unit && entry.pixels == pixels;
        };
        if (auto it = std::find_if(entries_.begin(), entries_.end(), same); it != entries_.end()) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->image;
        }
        Entry entry{source, unit, pixels,
                    part.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
        held_ += qint64(pixels.width()) * pixels.height();
        entries_.push_front(entry);
        while (held_ > kBudget && entries_.size() > 1) {
            held_ -= qint64(entries_.back().pixels.width()) * entries_.back().pixels.height();
            entries_.pop_back();
        }
        return entry.image;
    }

private:
    static constexpr qint64 kBudget = 4096 * 1024;
    struct Entry {
        qint64 source;
        QRectF unit;
        QSize pixels;
        QImage image;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
    qint64 held_ = 0;
};

ScaledCopies& scaledCopies() {
    static ScaledCopies copies;
    return copies;
}

} // namespace

const Image* ImageView::deviceCopy(const QPainter& painter, const Image& shown,
                                   const QRectF& target, QRectF& placed) {
    // Pictures larger than this on the device are drawn filtered rather than kept twice.
    constexpr qint64 kMostCopiedPixels = 2048 * 1024;
    const QTransform device = painter.deviceTransform();
    if (shown.isResizable() || (shown.isTemplate() && tintColor().isValid()) ||
        device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
        return nullptr;
    }
    const QRectF mapped = device.mapRect(target);
    const QSize pixels(static_cast<int>(std::lround(mapped.width())),
                       static_cast<int>(std::lround(mapped.height())));
    if (pixels.isEmpty()) {
        return nullptr;
    }
    // Whole device pixels, so that the picture lands pixel for pixel.
    const QRectF snapped(QPointF(std::round(mapped.left()), std::round(mapped.top())),
                         QSizeF(pixels));
    placed = device.inverted().mapRect(snapped);
    if (pixels == shown.qimage().size()) {
        return &shown;
    }
    if (qint64(pixels.width()) * pixels.height() > kMostCopiedPixels) {
        return nullptr;
    }
    const qint64 source = currentImage().qimage().cacheKey();
    if (deviceCopy_.image.isNull() || deviceCopy_.source != source ||
        deviceCopy_.part != contentsRect_ || deviceCopy_.pixels != pixels) {
        const qreal scale = shown.scale() * pixels.width() / shown.qimage().width();
        deviceCopy_ = {
            source, contentsRect_, pixels,
            Image(scaledCopies().scaled(shown.qimage(), source, contentsRect_, pixels), scale)};
    }
    return &deviceCopy_.image;
}

void ImageView::draw(QPainter& painter, const QRectF&) {
    // Held while the part drawn reads its pixels.
    const Image source = currentImage();
    const Image shown = partOfImage(source, contentsRect_);
    if (shown.isNull()) {
        return;
    }
    const QRectF area = bounds();
    // A nine-patch fills whatever it is given; other pictures fit by the content mode.
    const QRectF target = shown.isResizable() && (contentMode() == ContentMode::ScaleToFill ||
                                                  contentMode() == ContentMode::Redraw)
                              ? area
                              : contentRect(contentMode(), shown.size(), area);
    painter.save();
    // Aspect-fill spills over the edges; the scene only repaints within the bounds, so the
    // spill is never drawn (as if the view clipped to its bounds).
    painter.setClipRect(area, Qt::IntersectClip);
    QRectF placed;
    if (const Image* copy = deviceCopy(painter, shown, target, placed)) {
        copy->draw(painter, placed, 1, tintColor());
    } else {
        shown.draw(painter, target, 1, tintColor());
    }
    painter.restore();
}

} // namespace platform
