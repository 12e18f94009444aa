/*
 * Loads pictures, derives new ones from them and draws them, holding each as pixels plus a scale,
 * the number of pixels per point. Lookup by name turns the name and the screen scale into
 * candidate files, and the one-argument form keeps what it finds in a cache shared between threads
 * under a mutex. Functions that derive a picture change a copy and leave the source as it was.
 * Drawing picks the cheapest fitting way: a flat fill, a pixel-for-pixel copy, a scaled picture,
 * or nine pieces for a resizable one; scaledToSize and drawAtPoint go through it too.
 */
#include "platform/views/Image.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/views/RasterBands.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// "name@2x" → ("name", 2); "name" → ("name", 1).
std::pair<QString, qreal> splitScale(const QString& base) {
    // Only a single digit from 1 to 3 at the very end counts: "icon@4x" stays a whole name with
    // scale 1.
    static const QRegularExpression suffix(QStringLiteral("@([123])x$"));
    const auto match = suffix.match(base);
    if (!match.hasMatch()) {
        return {base, 1};
    }
    return {base.left(match.capturedStart()), match.captured(1).toDouble()};
}

QImage readImage(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so width and height are those of the upright
    // picture.
    reader.setAutoTransform(true);
    return reader.read();
}

// By package folder, name and screen scale.
using NamedKey = std::tuple<QString, QString, qreal>;

// Pictures may be named from any thread: some are drawn on worker threads.
struct NamedCache {
    std::mutex mutex;
    std::map<NamedKey, Image> images;
};

NamedCache& namedCache() {
    // The language guarantees that this is built once, even when two threads arrive together.
    static NamedCache cache;
    return cache;
}

// The package's pictures sit at its top or in its "images" folder.
constexpr char kImagesFolder[] = "images";

Image lookup(const QString& name, const QString& folder, qreal deviceScale) {
    if (name.isEmpty() || folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(name);
    QString suffix = info.suffix();
    QString base = name;
    // A "suffix" holding an @ is really part of the name: "v1.5@2x" has the suffix "5@2x", so the
    // name is kept whole and png is assumed. "photo.jpg" splits into "photo" and "jpg".
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('@'))) {
        suffix = QStringLiteral("png");
    } else {
        base.chop(suffix.size() + 1);
    }
    const auto [stem, ownScale] = splitScale(base);
    std::vector<std::pair<QString, qreal>> candidates;
    // A name with its own scale is tried only as written. Comparing the stem catches "@1x", whose
    // scale of 1 would look like no suffix.
    if (ownScale != 1 || base != stem) {
        candidates.emplace_back(base, ownScale);
    } else {
        // The screen scale is rounded and held to 1..3, so 2.6 and 4 both prefer 3. A 2x screen
        // tries 2, 3, 1, taking a larger picture before a smaller one.
        const int preferred = std::clamp(static_cast<int>(std::lround(deviceScale)), 1, 3);
        std::vector<int> order = {preferred};
        for (int s : {3, 2, 1}) {
            if (s != preferred) {
                order.push_back(s);
            }
        }
        // A 1x screen takes the plain file before any larger one.
        if (preferred == 1) {
            order = {1, 2, 3};
        }
        for (int s : order) {
            candidates.emplace_back(s == 1 ? stem : stem + QStringLiteral("@%1x").arg(s), s);
        }
    }
    const QDir dir(folder);
    for (const auto& [candidate, scale] : candidates) {
        const QString relative = candidate + QLatin1Char('.') + suffix;
        const auto path = Paths::safeJoinRelative(folder, relative);
        // A candidate without a path or a file, or whose file cannot be decoded below, gives way
        // to the next one.
        if (!path || !QFileInfo(*path).isFile()) {
            continue;
        }
        QImage pixels = readImage(*path);
        if (!pixels.isNull()) {
            return Image(std::move(pixels), scale);
        }
    }
    return {};
}

QImage tintedPixels(const QImage& source, const QColor& color) {
    // The conversion gives the picture an alpha channel to mask with and leaves the caller's
    // pixels alone.
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn replaces the colour but keeps the shape: the tint's alpha is multiplied by that of
    // each pixel, so a half-clear pixel becomes a half-clear tint.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

// Draws `source` (a pixel rectangle of the image) into `target` repeated at `tileSize` points,
// starting at the target's top-left corner.
void drawTiled(QPainter& painter, const QImage& image, const QRectF& source, const QRectF& target,
               const QSizeF& tileSize) {
    // A tile without width or height would keep the loops below from ever advancing.
    if (tileSize.width() <= 0 || tileSize.height() <= 0 || target.isEmpty()) {
        return;
    }
    painter.save();
    // The last tiles may stick out and are cut here: a target 25 wide with tiles of 10 starts them
    // at 0, 10 and 20. Intersecting respects the caller's clip.
    painter.setClipRect(target, Qt::IntersectClip);
    for (qreal y = target.top(); y < target.bottom(); y += tileSize.height()) {
        for (qreal x = target.left(); x < target.right(); x += tileSize.width()) {
            painter.drawImage(QRectF(QPointF(x, y), tileSize), image, source);
        }
    }
    painter.restore();
}

// The one colour of a picture of a few pixels that all have it (what a colour made into a
// picture is at any screen scale); none for anything else.
std::optional<QColor> solidColorOfTinyImage(const QImage& image) {
    constexpr int kMaxSide = 4;
    // The limit keeps the scan to 16 pixels, cheap enough for every draw, and the null test keeps
    // pixel(0, 0) valid.
    if (image.width() > kMaxSide || image.height() > kMaxSide || image.isNull()) {
        return std::nullopt;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return std::nullopt;
            }
        }
    }
    return image.pixelColor(0, 0);
}

} // namespace

// A scale that is zero, negative or not a number becomes 1, since size() and drawAsPattern divide
// by it.
Image::Image(QImage pixels, qreal scale)
    : pixels_(std::move(pixels))
    , scale_(scale > 0 ? scale : 1) {}

// The one lookup of the app's pictures by name: at the package's top, then in its "images"
// folder, cached by package, name and screen scale.
Image Image::named(const QString& name) {
    const qreal deviceScale = DeviceProfile::current().scale();
    const QString bundle = Paths::bundle();
    NamedCache& cache = namedCache();
    // Package and screen scale belong to the key, so changing either cannot bring back a picture
    // chosen for the other.
    const NamedKey key(bundle, name, deviceScale);
    {
        const std::lock_guard lock(cache.mutex);
        if (const auto it = cache.images.find(key); it != cache.images.end()) {
            return it->second;
        }
    }
    // Read outside the lock; two threads naming the same new picture both read it once.
    Image image = lookup(name, bundle, deviceScale);
    if (image.isNull()) {
        image = lookup(name, bundle + QLatin1Char('/') + QLatin1String(kImagesFolder), deviceScale);
    }
    // Misses are not cached: a file that appears later is found, but a missing name searches the
    // disk on every call.
    if (!image.isNull()) {
        const std::lock_guard lock(cache.mutex);
        // If another thread stored the same key first, its entry stays and this caller returns its
        // own equal copy.
        cache.images.emplace(key, image);
    }
    return image;
}

Image Image::named(const QString& name, const QString& folder) {
    // Searches just the given folder and bypasses the cache, so each call reads the file again.
    return lookup(name, folder, DeviceProfile::current().scale());
}

Image Image::fromFile(const QString& path) {
    const QFileInfo info(path);
    const auto [stem, scale] = splitScale(info.completeBaseName());
    QImage pixels = readImage(path);
    if (pixels.isNull()) {
        return {};
    }
    return Image(std::move(pixels), scale);
}

Image Image::fromData(const QByteArray& data, qreal scale) {
    QImage pixels;
    if (data.isEmpty() || !pixels.loadFromData(data)) {
        return {};
    }
    return Image(std::move(pixels), scale);
}

Image Image::filled(const QColor& color, const QSizeF& size, qreal scale) {
    // Sizes round up to at least one pixel, so an empty size still gives a picture. A width of
    // 10.2 points at scale 2 makes 21 pixels, and size() then reports 10.5.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return Image(std::move(image), scale);
}

void Image::clearCache() {
    NamedCache& cache = namedCache();
    const std::lock_guard lock(cache.mutex);
    // Pictures handed out earlier stay valid, as each QImage holds its own reference to the shared
    // pixels.
    cache.images.clear();
}

QRect Image::pixelsOfPart(const QRectF& unit) const {
    // Clamped to the picture first, then widened to whole pixels: in a picture 5 pixels wide, the
    // part from 0.25 to 0.75 spans 1.25 to 3.75 and gives pixels 1 to 3. A part wholly outside
    // gives an empty rectangle.
    const QRectF clamped = unit.intersected(QRectF(0, 0, 1, 1));
    const QRectF part(clamped.x() * pixels_.width(), clamped.y() * pixels_.height(),
                      clamped.width() * pixels_.width(), clamped.height() * pixels_.height());
    return part.toAlignedRect().intersected(pixels_.rect());
}

QSizeF Image::size() const {
    if (pixels_.isNull()) {
        return {0, 0};
    }
    // In points: 60 pixels at scale 3 are 20.
    return {pixels_.width() / scale_, pixels_.height() / scale_};
}

Image Image::resizableImage(const EdgeInsets& capInsets, ResizingMode mode) const {
    Image out = *this;
    out.capInsets_ = capInsets;
    out.resizingMode_ = mode;
    out.resizable_ = true;
    return out;
}

Image Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    const QSizeF s = size();
    EdgeInsets caps;
    // The far cap is chosen to leave one point to stretch: a width of 21 with a left cap of 10
    // gets a right cap of 10. A cap of 0 sets no insets on that axis.
    if (leftCapWidth > 0) {
        caps.left = leftCapWidth;
        caps.right = std::max<qreal>(0, s.width() - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        caps.top = topCapHeight;
        caps.bottom = std::max<qreal>(0, s.height() - topCapHeight - 1);
    }
    return resizableImage(caps, ResizingMode::Stretch);
}

Image Image::withRenderingMode(RenderingMode mode) const {
    Image out = *this;
    out.renderingMode_ = mode;
    return out;
}

Image Image::tinted(const QColor& color) const {
    if (isNull()) {
        return {};
    }
    Image out = *this;
    out.pixels_ = tintedPixels(pixels_, color);
    // The colour is in the pixels now, so the copy is marked as original rather than as something
    // to tint again. Cap insets carry over with the copy.
    out.renderingMode_ = RenderingMode::AlwaysOriginal;
    return out;
}

void Image::draw(QPainter& painter, const QRectF& rect, qreal alpha, const QColor& tint) const {
    if (isNull() || rect.isEmpty() || alpha <= 0) {
        return;
    }
    // The tinted copy lasts for this call only, so every draw of a template with a tint makes it
    // anew.
    const QImage pixels = isTemplate() && tint.isValid() ? tintedPixels(pixels_, tint) : pixels_;
    if (const std::optional<QColor> color = solidColorOfTinyImage(pixels)) {
        // A colour made into a picture (a button's state background, say) covers the rect
        // however it is stretched or tiled: a fill, and nothing at all when it is clear.
        if (color->alpha() > 0) {
            painter.save();
            painter.setOpacity(painter.opacity() * alpha);
            painter.fillRect(rect, *color);
            painter.restore();
        }
        return;
    }
    painter.save();
    // Alpha multiplies the opacity the caller has set: 0.5 on a painter at 0.5 draws at 0.25.
    painter.setOpacity(painter.opacity() * alpha);
    if (!resizable_) {
        // A picture that lands pixel for pixel on the device needs no filtering, which keeps
        // the paint engine on its plain copy (screen snapshots under a dragged page, for one).
        const QTransform device = painter.deviceTransform();
        const QRectF placed = device.mapRect(rect);
        // Holds for moves and scales only, not rotation or shear. A 40 by 40 pixel picture in a
        // rect of 20 by 20 points on a 2x device fits if its corner lands on a whole pixel; the
        // 0.01 absorbs floating-point error.
        const bool exact = device.type() <= QTransform::TxScale &&
                           std::abs(placed.width() - pixels.width()) < 0.01 &&
                           std::abs(placed.height() - pixels.height()) < 0.01 &&
                           std::abs(placed.left() - std::round(placed.left())) < 0.01 &&
                           std::abs(placed.top() - std::round(placed.top())) < 0.01;
        // resetTransform clears only the painter's own transform, so that must be the whole way to
        // the device, or the picture would land elsewhere. Mirrored pictures need the general
        // path.
        if (exact && device.m11() > 0 && device.m22() > 0 && device == painter.worldTransform()) {
            painter.resetTransform();
            // In device pixels now (the bands lay the picture at a pixel ratio of 1).
            RasterBands::drawImage(painter,
                                   QPoint(static_cast<int>(std::lround(placed.left())),
                                          static_cast<int>(std::lround(placed.top()))),
                                   pixels);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
            painter.drawImage(rect, pixels, QRectF(pixels.rect()));
        }
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF pts = size();
    // Caps larger than the target shrink in proportion, as the platform draws them.
    const qreal capW = capInsets_.left + capInsets_.right;
    const qreal capH = capInsets_.top + capInsets_.bottom;
    // Caps of 30 and 30 in a rect 40 wide are scaled by 2/3 to 20 each, which leaves the middle
    // empty.
    const qreal fx = capW > rect.width() && capW > 0 ? rect.width() / capW : 1;
    const qreal fy = capH > rect.height() && capH > 0 ? rect.height() / capH : 1;
    const qreal dl = capInsets_.left * fx;
    const qreal dr = capInsets_.right * fx;
    const qreal dt = capInsets_.top * fy;
    const qreal db = capInsets_.bottom * fy;
    // The four edges on each axis bound three columns and three rows in the target; sxs and sys
    // hold the matching edges in the picture.
    qreal xs[4] = {rect.left(), rect.left() + dl, rect.right() - dr, rect.right()};
    qreal ys[4] = {rect.top(), rect.top() + dt, rect.bottom() - db, rect.bottom()};
    // Pieces meet on whole device pixels, so no seam shows between them.
    const QTransform device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0) {
        for (int i = 0; i < 4; ++i) {
            // Rounds in device pixels and converts back: at a device scale of 2 without offset,
            // 10.3 becomes 20.6, then 21, then 10.5. Neighbouring pieces share the edge, so they
            // move together.
            xs[i] = (std::round(xs[i] * device.m11() + device.dx()) - device.dx()) / device.m11();
            ys[i] = (std::round(ys[i] * device.m22() + device.dy()) - device.dy()) / device.m22();
        }
    }
    // Insets are in points and the source is in pixels, hence the scale: 21 points at 2x with caps
    // of 10 give 0, 20, 22 and 42.
    const qreal sxs[4] = {0, capInsets_.left * scale_, (pts.width() - capInsets_.right) * scale_,
                          pts.width() * scale_};
    const qreal sys[4] = {0, capInsets_.top * scale_, (pts.height() - capInsets_.bottom) * scale_,
                          pts.height() * scale_};
    // Caps that meet leave no middle: the pixel line where they meet stretches instead.
    const auto sourceSpan = [](const qreal(&edges)[4], int i) {
        // With edges 0, 10, 10, 20 the middle would be empty, so pixel 9 to 10 is used. The test
        // on the last edge keeps the clamp's upper bound from falling below zero.
        if (i == 1 && edges[2] - edges[1] < 1 && edges[3] >= 1) {
            const qreal from = std::clamp(std::floor(edges[1]) - 1, qreal(0), edges[3] - 1);
            return std::make_pair(from, from + 1);
        }
        return std::make_pair(edges[i], edges[i + 1]);
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const auto [sx0, sx1] = sourceSpan(sxs, col);
            const auto [sy0, sy1] = sourceSpan(sys, row);
            const QRectF source(QPointF(sx0, sy0), QPointF(sx1, sy1));
            // A zero inset gives an empty outer piece, and shrunken caps give an empty middle;
            // neither has anything to draw.
            if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 ||
                source.height() <= 0) {
                continue;
            }
            const bool stretchX = col == 1;
            const bool stretchY = row == 1;
            // Each piece on its own, so smooth scaling never samples its neighbours.
            const QImage piece = pixels.copy(source.toAlignedRect());
            const QRectF whole(piece.rect());
            if (resizingMode_ == ResizingMode::Tile && (stretchX || stretchY)) {
                // The tile has its natural size only along a middle axis and fills the piece along
                // the other, so an edge repeats one way and the centre both ways. A source span of
                // 20 pixels at scale 2 repeats every 10 points.
                const QSizeF tile(stretchX ? source.width() / scale_ : target.width(),
                                  stretchY ? source.height() / scale_ : target.height());
                drawTiled(painter, piece, whole, target, tile);
            } else {
                painter.drawImage(target, piece, whole);
            }
        }
    }
    painter.restore();
}

void Image::drawAtPoint(QPainter& painter, const QPointF& point) const {
    draw(painter, QRectF(point, size()));
}

void Image::drawAsPattern(QPainter& painter, const QRectF& rect) const {
    if (isNull()) {
        return;
    }
    QBrush brush(pixels_);
    // A brush lays one pixel per unit, so it is scaled down to points: 40 pixels at scale 2 repeat
    // every 20. The pattern lines up with the painter's brush origin, not with the corner of rect.
    brush.setTransform(QTransform::fromScale(1 / scale_, 1 / scale_));
    painter.fillRect(rect, brush);
}

Image Image::scaledToSize(const QSizeF& target) const {
    if (isNull() || target.isEmpty()) {
        return {};
    }
    QImage out(QSize(std::max(1, static_cast<int>(std::lround(target.width() * scale_))),
                     std::max(1, static_cast<int>(std::lround(target.height() * scale_)))),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The painter must be finished before the pixels are moved out below, which is why it has
        // a scope of its own.
        QPainter p(&out);
        p.scale(scale_, scale_);
        draw(p, QRectF(QPointF(0, 0), target));
    }
    Image result(std::move(out), scale_);
    // The new picture keeps the rendering mode, so a template can still be tinted later. Cap
    // insets are not carried over, as the stretching is already in the pixels.
    result.renderingMode_ = renderingMode_;
    return result;
}

QByteArray Image::pngData() const {
    QByteArray bytes;
    if (isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Only the pixels are written, not scale_, so whoever loads them back has to pass the scale to
    // fromData.
    pixels_.save(&buffer, "PNG");
    return bytes;
}

QByteArray Image::jpegData(qreal quality) const {
    QByteArray bytes;
    if (isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A quality of 0.85 becomes 85. The clamp also keeps a slightly negative value from reaching
    // save as -1, which Qt reads as its default quality.
    const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 0, 100);
    // JPEG has no alpha channel, so the pixels are converted to an opaque format first.
    pixels_.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", q);
    return bytes;
}

} // namespace platform
