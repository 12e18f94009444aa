#pragma once
// How a view shows a picture: the part of it shown, laid into a box of points by a content mode
// on a screen of some scale. A picture loaded with a fit comes cut and scaled to the device
// pixels it covers there, so that the view draws it pixel for pixel instead of filtering every
// pixel on the main thread when it first draws it.

#include "platform/views/ContentMode.h"
#include "platform/views/Image.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

namespace platform {

struct ImageFit {
    QSizeF box;      // the view's bounds, in points
    qreal scale = 0; // device pixels a point
    ContentMode mode = ContentMode::ScaleToFill;
    QRectF part{0, 0, 1, 1}; // the part of the picture shown, in unit coordinates

    // A fit needs a box, a scale, a part and a mode that scales the picture (the fills and
    // the fit); a picture placed at its own size is never scaled.
    bool isValid() const;
    // Told apart in the memory cache: appended to the picture's key.
    QString cacheSuffix() const;
    // The picture's part scaled to the device pixels it covers in the box, in a format the
    // paint engine copies without conversion. Null for a null picture or an empty part; the
    // picture itself for an invalid fit. Any thread.
    Image apply(const Image& image) const;
};

} // namespace platform
