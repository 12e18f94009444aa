#pragma once
// A picture in points: pixels with a scale factor (@2x, @3x), cap insets for nine-patch
// stretching or tiling, and template rendering that takes the tint colour of the view showing it.
// A cheap value (the pixels are implicitly shared).

#include "platform/core/EdgeInsets.h"

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;

namespace platform {

class Image {
public:
    enum class ResizingMode { Tile, Stretch };
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    Image() = default;
    // `pixels` at `scale` pixels per point.
    explicit Image(QImage pixels, qreal scale = 1);

    // A picture of the app package by name: with or without extension (".png" assumed), may hold
    // subfolders ("QVToastView.bundle/arrow.png"). The variant for the device scale is preferred
    // ("name@2x.png" on a 2x screen), then the other scales, then the plain file; the scale comes
    // from the suffix. Results are cached by name and scale (any thread). Null when nothing is
    // found.
    static Image named(const QString& name);
    // The same lookup under `folder` instead of the package (no cache).
    static Image named(const QString& name, const QString& folder);
    // A picture file; an "@2x"/"@3x" suffix before the extension sets the scale. No variant
    // lookup. Null when it cannot be read.
    static Image fromFile(const QString& path);
    // Decodes encoded bytes (PNG, JPEG, GIF's first frame, ...). Null when they do not decode.
    static Image fromData(const QByteArray& data, qreal scale = 1);
    // An image of one colour, `size` points at `scale`.
    static Image filled(const QColor& color, const QSizeF& size = QSizeF(1, 1), qreal scale = 1);
    // Forgets the cache of named().
    static void clearCache();

    bool isNull() const { return pixels_.isNull(); }
    // The pixels a part of the picture covers, the part in unit coordinates ((0, 0, 1, 1) is
    // the whole picture), widened to whole pixels; empty when nothing of the picture is left.
    QRect pixelsOfPart(const QRectF& unit) const;
    // In points: the pixel size divided by the scale.
    QSizeF size() const;
    qreal scale() const { return scale_; }
    const QImage& qimage() const { return pixels_; }

    EdgeInsets capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    // The same picture drawn as a nine-patch: corners kept, edges and centre stretched or tiled.
    Image resizableImage(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::Tile) const;
    // The older form: a cap on the left and top, the one pixel after them stretched
    // (a zero cap stretches the whole axis).
    Image stretchableImage(int leftCapWidth, int topCapHeight) const;
    // True after resizableImage()/stretchableImage(): zero insets then tile or stretch it all.
    bool isResizable() const { return resizable_; }

    RenderingMode renderingMode() const { return renderingMode_; }
    Image withRenderingMode(RenderingMode mode) const;
    bool isTemplate() const { return renderingMode_ == RenderingMode::AlwaysTemplate; }
    // The picture's alpha filled with `color` (what a template looks like under that tint).
    Image tinted(const QColor& color) const;

    // Draws into `rect` (points in the painter's coordinates): stretched to it, or as a
    // nine-patch when the image has cap insets. A template is drawn in `tint` when it is valid.
    void draw(QPainter& painter, const QRectF& rect, qreal alpha = 1,
              const QColor& tint = QColor()) const;
    // Draws at its own size with its top-left corner at `point`.
    void drawAtPoint(QPainter& painter, const QPointF& point) const;
    // Fills `rect` with the picture repeated from the painter's origin (a pattern colour).
    void drawAsPattern(QPainter& painter, const QRectF& rect) const;
    // The picture redrawn at `size` points and the same scale (cap insets honoured).
    Image scaledToSize(const QSizeF& size) const;

    // PNG bytes; JPEG bytes at `quality` 0..1. Empty for a null image.
    QByteArray pngData() const;
    QByteArray jpegData(qreal quality) const;

    friend bool operator==(const Image& a, const Image& b) {
        return a.scale_ == b.scale_ && a.capInsets_ == b.capInsets_ &&
               a.resizable_ == b.resizable_ && a.resizingMode_ == b.resizingMode_ &&
               a.renderingMode_ == b.renderingMode_ && a.pixels_ == b.pixels_;
    }

private:
    QImage pixels_;
    qreal scale_ = 1;
    EdgeInsets capInsets_;
    bool resizable_ = false;
    ResizingMode resizingMode_ = ResizingMode::Tile;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
};

} // namespace platform
