#include "platform/views/RasterBands.h"

#include "platform/views/Geometry.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <algorithm>

namespace platform {

void RasterBands::draw(QPainter& painter, const QRectF& area, int rows,
                       const std::function<void()>& draw) {
    const QTransform world = painter.combinedTransform();
    if (!painter.device() || rows < 1 || world.type() > QTransform::TxScale || world.m11() <= 0 ||
        world.m22() <= 0) {
        draw();
        return;
    }
    const QRect placed = geometry::visibleDevicePixels(painter, area);
    if (placed.isEmpty()) {
        return;
    }
    if (placed.height() <= rows) {
        draw();
        return;
    }
    const QTransform back = world.inverted();
    for (int top = placed.top(); top <= placed.bottom(); top += rows) {
        const QRect band(placed.left(), top, placed.width(),
                         std::min(rows, placed.bottom() + 1 - top));
        painter.save();
        painter.setClipRect(back.mapRect(QRectF(band)), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

void RasterBands::fill(QPainter& painter, const QRectF& area, const QColor& colour) {
    if (painter.opacity() >= 1 && colour.alpha() == 255) {
        painter.fillRect(area, colour); // an opaque fill is a plain copy on this thread
        return;
    }
    draw(painter, area, kRows, [&] { painter.fillRect(area, colour); });
}

QImage RasterBands::atUnitRatio(const QImage& picture) {
    if (picture.devicePixelRatio() == 1) {
        return picture;
    }
    QImage view(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                picture.format());
    view.setColorTable(picture.colorTable());
    return view;
}

void RasterBands::drawImage(QPainter& painter, const QPoint& at, const QImage& picture) {
    if (picture.isNull()) {
        return;
    }
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Pixel for pixel: a picture read from an "@2x" file carries a pixel ratio the engine
    // would divide its size by (half the width, and each band drawn into half its rows). Its
    // pixels are read where they lie, as setting the ratio on the picture itself would copy
    // them all, in every frame.
    const QImage image = atUnitRatio(picture);
    if (image.height() <= kImageRows) {
        painter.drawImage(at, image);
    } else {
        // Only the rows that can show: bands wholly outside the clip are left out.
        QRect rows(at, image.size());
        if (painter.hasClipping()) {
            rows &= painter.clipBoundingRect().toAlignedRect();
        }
        if (const QPaintDevice* device = painter.device()) {
            rows &= QRect(0, 0, device->width(), device->height());
        }
        for (int top = rows.top(); top <= rows.bottom(); top += kImageRows) {
            const int height = std::min(kImageRows, rows.bottom() + 1 - top);
            painter.drawImage(QPoint(at.x(), top), image,
                              QRect(0, top - at.y(), image.width(), height));
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace platform
