/*
 * Encodes a picture as PNG in memory, with an empty array for a failed encoding too.
 */
#include "epub/layout/UIImageHTML.h"

#include <QtCore/QBuffer>

QByteArray UIImageHTML::dataForPNGRepresentation(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return data;
}
