#include "pdf/PDFAPI.h"

#include "pdf/pdfdoc.h"

PDFAPI::PDFAPI(const std::shared_ptr<BookModel>& /*bookModel*/) {}

PDFAPI::PDFAPI(const QString& filePath)
    : filePath_(filePath) {}

PDFAPI::~PDFAPI() = default;

bool PDFAPI::open() {
    return false;
}

bool PDFAPI::openWithFilePath(const QString& /*path*/) {
    return false;
}

void PDFAPI::checkLocalFonts() {}

void PDFAPI::close() {}

int PDFAPI::pageTotal() const {
    return 0;
}

QSizeF PDFAPI::pageSizeWithPage(int /*page*/) const {
    return {};
}

QString PDFAPI::docInfoWithKey(int32_t /*key*/) const {
    return {};
}

PDFBookInfo PDFAPI::bookInfo() const {
    return {};
}

const std::optional<std::vector<PDFCatalog>>& PDFAPI::catalogList() {
    return catalogList_;
}

QString PDFAPI::chapterTitle(qint64 /*page*/) {
    return {};
}

qint64 PDFAPI::catalogID(qint64 /*page*/) {
    return -1;
}

document* PDFAPI::doc() const {
    return doc_.get();
}

QSizeF PDFAPI::fitPageToScreenWithPageSize(const QSizeF& pageSize, const QSizeF& screenSize) {
    return PDFFitPageToScreen(pageSize, screenSize);
}

platform::Image PDFAPI::renderPageWithPage(int /*page*/, const QSizeF& /*screenSize*/) {
    return {};
}

platform::Image PDFAPI::renderTileWithPage(int /*page*/, const QSizeF& /*screenSize*/,
                                           const QRectF& /*tileRect*/, double /*zoom*/) {
    return {};
}

platform::Image PDFAPI::coverImageWithCoverSize(const QSizeF& size) {
    return renderPageWithPage(0, size);
}

platform::Image PDFAPI::thumbImageFormThumbCacheWithPage(int /*page*/,
                                                         const QSizeF& /*size*/) const {
    return {};
}

void PDFAPI::saveThumbImageWithPage(int /*page*/, const platform::Image& /*image*/,
                                    const QSizeF& /*size*/) {}

QSizeF PDFPageSizeForPage(document* /*handle*/, int /*page*/) {
    return {72, 72};
}

QSizeF PDFFitPageToScreen(const QSizeF& /*pageSize*/, const QSizeF& /*screenSize*/) {
    return {1, 1};
}

platform::Image PDFImageFromPixmap(fz_pixmap* /*pixmap*/) {
    return {};
}
