#pragma once
// A canvas in points for the image helpers: a transparent premultiplied bitmap of a size in
// points at a scale (the main screen's by default), drawn on through a painter already scaled
// to points.

#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

class ImageCanvas {
public:
    // 0 means the main screen's scale.
    explicit ImageCanvas(const QSizeF& points, qreal scale = 0);
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    // False when no bitmap could be made (an empty size).
    bool isValid() const { return !pixels_.isNull(); }
    QPainter& painter() { return *painter_; }
    // The bitmap drawn into (the painter draws straight into it).
    QImage& pixels() { return pixels_; }
    QSizeF points() const { return points_; }
    // Ends the drawing and answers the picture at the canvas's scale.
    platform::Image image();

    static qreal screenScale();

private:
    QSizeF points_;
    qreal scale_;
    QImage pixels_;
    std::unique_ptr<QPainter> painter_;
};
