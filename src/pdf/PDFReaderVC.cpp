#include "pdf/PDFReaderVC.h"

#include "pdf/PDFAPI.h"

PDFReaderVC::PDFReaderVC(std::shared_ptr<BookModel> ebook, QObject* parent)
    : BaseReadBookVC(std::move(ebook), parent) {}

PDFReaderVC::~PDFReaderVC() = default;

PDFScrollView* PDFReaderVC::pdfScrollView() {
    return nullptr;
}

void PDFReaderVC::showDocumentPage(qint64 /*page*/) {}

void PDFReaderVC::setCurrentPage(qint64 page) {
    currentPage_ = page;
}

bool PDFReaderVC::isVertical() {
    return false;
}

void PDFReaderVC::setVertical(bool /*vertical*/) {}

platform::View* PDFReaderVC::viewForPage(qint64 /*page*/) {
    return nullptr;
}

platform::Image PDFReaderVC::renderImageForPage(qint64 /*page*/) {
    return {};
}

QSizeF PDFReaderVC::sizeToFit(const QSizeF& size, qint64 /*page*/) {
    return size;
}

void PDFReaderVC::preLoadPages(qint64 /*location*/, qint64 /*length*/) {}

void PDFReaderVC::pageDidChange(qint64 page) {
    setCurrentPage(page + 1);
}

const std::vector<PDFPageRect>& PDFReaderVC::pageFrames() {
    static const std::vector<PDFPageRect> none;
    return none;
}
