#pragma once
// A view drawn at 2x into a fresh white picture, its origin at `at` (in points): what a screen
// of that scale shows of it there.

#include "platform/views/View.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace testsupport {

inline QImage renderAt(platform::View& view, const QPointF& at, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(2, 2);
    painter.translate(at);
    view.render(painter);
    painter.end();
    return image;
}

} // namespace testsupport
