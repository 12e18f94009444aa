#pragma once
// Draws the tiles of the continuous column, each into its own frame, in list order.

#include "pdf/PDFTileImage.h"

#include "platform/views/View.h"

#include <vector>

class PDFTileView : public platform::View {
    Q_OBJECT

public:
    explicit PDFTileView(const QRectF& frame = QRectF());

    const std::vector<PDFTileImage>& images() const { return images_; }
    // Replaces the tiles and redraws.
    void displayImages(std::vector<PDFTileImage> images);
    void clear();

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    std::vector<PDFTileImage> images_;
};
