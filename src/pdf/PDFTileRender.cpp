/*
 * Renders the pieces of a tile one after another and collects the images under a mutex, so another
 * thread can copy the list while main() is still running.
 */
#include "pdf/PDFTileRender.h"

#include "pdf/PDFAPI.h"

#include <utility>

PDFTileRender::PDFTileRender(std::shared_ptr<PDFAPI> api, double scale)
    : api_(std::move(api))
    , scale_(scale) {
    setQualityOfService(QualityOfService::UserInitiated);
}

void PDFTileRender::setPieces(std::vector<PDFTilePiece> pieces) {
    pieces_ = std::move(pieces);
}

std::vector<PDFTileImage> PDFTileRender::rstImages() const {
    const std::lock_guard lock(mutex_);
    return rstImages_;
}

void PDFTileRender::main() {
    for (const PDFTilePiece& piece : pieces_) {
        if (isCancelled()) {
            return;
        }
        platform::Image image;
        // Without an api a piece still adds a default image, so images and pieces keep matching by
        // position.
        if (api_) {
            image = api_->renderTileWithPage(int(piece.page()), piece.vScreenSize(), piece.offset(),
                                             scale_);
        }
        const std::lock_guard lock(mutex_);
        rstImages_.push_back(PDFTileImage::withImage(image, piece.target()));
    }
}
