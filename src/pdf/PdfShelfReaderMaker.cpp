/*
 * Makes PDF reading screens for the shelf and handles them later through a runtime cast, so a
 * reader of another kind gets false, an empty image or no action.
 */
#include "src/pdf/PdfShelfReaderMaker.h"

#include "src/pdf/PDFReaderVC.h"

void PdfShelfReaderMaker::install() {
    PdfReaderMaker::install(std::make_shared<PdfShelfReaderMaker>());
}

BaseReadBookVC* PdfShelfReaderMaker::makeReader(const std::shared_ptr<BookModel>& book,
                                                OpenBookDelegate* delegate) {
    auto* reader = new PDFReaderVC(book);
    reader->setDelegate(delegate);
    return reader;
}

bool PdfShelfReaderMaker::isPdfReader(const BaseReadBookVC& reader) const {
    return qobject_cast<const PDFReaderVC*>(&reader) != nullptr;
}

platform::Image PdfShelfReaderMaker::screenshotImg(BaseReadBookVC& reader) {
    auto* pdf = qobject_cast<PDFReaderVC*>(&reader);
    return pdf ? pdf->screenshotImg() : platform::Image();
}

// Takes back the delegate makeReader set; a reader of another kind is left as it is.
void PdfShelfReaderMaker::detach(BaseReadBookVC& reader) {
    if (auto* pdf = qobject_cast<PDFReaderVC*>(&reader)) {
        pdf->setDelegate(nullptr);
    }
}
