#pragma once
// Pictures of the styled text written back out (the image extension HTML).

#include <QtCore/QByteArray>
#include <QtGui/QImage>

class UIImageHTML {
public:
    // The picture encoded as PNG; empty for a null picture.
    static QByteArray dataForPNGRepresentation(const QImage& image);
};
