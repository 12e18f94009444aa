#pragma once
// A rendered tile and the rectangle of the tile view it is drawn into.

#include "platform/views/Image.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <utility>

class PDFTileImage {
public:
    static PDFTileImage withImage(const platform::Image& image, const QRectF& frame) {
        return PDFTileImage(image, frame);
    }
    PDFTileImage() = default;
    PDFTileImage(platform::Image image, const QRectF& frame)
        : image_(std::move(image))
        , frame_(frame) {}

    const platform::Image& image() const { return image_; }
    const QRectF& frame() const { return frame_; }
    QString description() const;

private:
    platform::Image image_;
    QRectF frame_;
};
