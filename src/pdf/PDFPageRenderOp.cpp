/*
 * Draws one page into an image as a queued operation, and builds the text key that identifies the
 * result by page, size and container kind.
 */
#include "pdf/PDFPageRenderOp.h"

#include "pdf/PDFAPI.h"
#include "pdf/PDFReaderVC.h"
#include "util/PrintfFormat.h"

namespace {

constexpr char kIdentifierFormat[] = "%@_%.0f_%.0f_%d";

} // namespace

PDFPageRenderOp::PDFPageRenderOp(qint64 page, const QSizeF& screenSize, std::shared_ptr<PDFAPI> api)
    : api_(std::move(api))
    , page_(page)
    , screenSize_(screenSize) {
    setQualityOfService(QualityOfService::UserInitiated);
}

QString PDFPageRenderOp::identifierWithPage(qint64 page, const QSizeF& screenSize) {
    return PrintfFormat::format(kIdentifierFormat,
                                {QString::number(page), screenSize.width(), screenSize.height(),
                                 qint64(PDFReaderVC::isVertical() ? 1 : 0)});
}

QString PDFPageRenderOp::identifier() const {
    return identifierWithPage(page_, screenSize_);
}

void PDFPageRenderOp::main() {
    // Cancellation is checked once, before drawing; a cancel that arrives during the render does
    // not interrupt it, and the image is still stored.
    if (isCancelled() || !api_) {
        return;
    }
    image_ = api_->renderPageWithPage(int(page_), screenSize_);
}
