/*
 * Takes pictures of a view through the platform's snapshot, either as they come or flattened onto
 * black, and wraps a flattened one in an image view.
 */
#include "ui/Screenshot.h"

#include "platform/views/ImageView.h"
#include "platform/views/Snapshot.h"

#include <QtGui/QPainter>

platform::Image Screenshot::screenshot(platform::View& view) {
    return platform::Snapshot::image(view, 0);
}

platform::Image Screenshot::screenshotWithQuality(platform::View& view, double scale) {
    const platform::Image shot = platform::Snapshot::image(view, scale);
    // A null picture is handed back before any canvas is made, since there is nothing to paint on.
    if (shot.isNull()) {
        return shot;
    }
    // An opaque canvas has no alpha: what was transparent comes out black.
    QImage opaque(shot.qimage().size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        // The inner scope ends the painter before the canvas is used as a picture.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, shot.qimage());
    }
    // Keeping the scale keeps the size in points.
    return platform::Image(opaque, shot.scale());
}

std::unique_ptr<platform::ImageView> Screenshot::screenshotView(platform::View& view) {
    auto imageView = std::make_unique<platform::ImageView>(view.frame());
    imageView->setImage(screenshotWithQuality(view, 0));
    return imageView;
}
