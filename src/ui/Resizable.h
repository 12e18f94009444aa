#pragma once
// Stretchable pictures, resizing, and JPEG data under a byte limit (the thumbnail of a message
// to the messaging platform must stay under 32000 bytes).

#include "platform/views/Image.h"

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class Resizable {
public:
    static constexpr qint64 kWxThumbByteLimit = 32000;
    static constexpr int kMaxReductions = 5;

    // The named picture stretchable with caps of half its width (left) and height (top).
    static platform::Image resizableImageWithName(const QString& name);
    // Resizable with cap insets of half its height (top, bottom) and width (left, right).
    static platform::Image resizabledImage(const platform::Image& image);
    // The picture drawn over the whole of a new canvas of `size` points.
    static platform::Image zododev_resizeImageToSize(const platform::Image& image,
                                                     const QSizeF& size);
    // JPEG at `quality` (below 0 becomes 0.1, above 1 becomes 1), shrunk at most five times
    // while longer than `limit` bytes; may still be longer after the fifth. `encodings`, when
    // given, counts the JPEG encodings made.
    static QByteArray JPEG_DataWithQualityLimitToSize(const platform::Image& image, double quality,
                                                      qint64 limit, int* encodings = nullptr);
    static QByteArray wxThumbDataWithCompressionQuality(const platform::Image& image,
                                                        double quality, int* encodings = nullptr);
};
