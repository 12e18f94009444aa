#pragma once
// The render of one continuous-column tile: every visible page's piece at one zoom, in order,
// on the shared render queue. A cancelled render stops before its next piece.

#include "pdf/PDFTileImage.h"
#include "pdf/PDFTilePiece.h"

#include "platform/core/Operation.h"

#include <memory>
#include <mutex>
#include <vector>

class PDFAPI;

class PDFTileRender : public platform::Operation {
public:
    PDFTileRender(std::shared_ptr<PDFAPI> api, double scale);

    double scale() const { return scale_; }
    const std::shared_ptr<PDFAPI>& api() const { return api_; }
    // Set before the render is queued.
    const std::vector<PDFTilePiece>& pieces() const { return pieces_; }
    void setPieces(std::vector<PDFTilePiece> pieces);
    // The tiles rendered so far; complete once the render has finished uncancelled.
    std::vector<PDFTileImage> rstImages() const;

protected:
    void main() override;

private:
    const std::shared_ptr<PDFAPI> api_;
    const double scale_;
    std::vector<PDFTilePiece> pieces_;
    mutable std::mutex mutex_;
    std::vector<PDFTileImage> rstImages_;
};
