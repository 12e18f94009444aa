/*
 * Serves an imported PDF's title, author and cover from a document that has opened; when opening
 * fails, the caller gets null instead of a wrapper.
 */
#include "pdf/PDFDocumentProvider.h"

#include "pdf/PDFAPI.h"

namespace {

class OpenedPDFAPI : public DocumentPDFProvider::OpenedPDF {
public:
    explicit OpenedPDFAPI(std::shared_ptr<PDFAPI> api)
        : api_(std::move(api))
        , info_(api_->bookInfo()) {}

    QString title() const override { return info_.title; }
    QString author() const override { return info_.author; }
    QImage coverImageWithCoverSize(const QSizeF& size) override {
        return api_->coverImageWithCoverSize(size).qimage();
    }

private:
    // Declared before info_, whose initialiser reads through it: members are built in declaration
    // order, so swapping the two would use an unbuilt pointer.
    const std::shared_ptr<PDFAPI> api_;
    const PDFBookInfo info_;
};

} // namespace

std::unique_ptr<DocumentPDFProvider::OpenedPDF>
PDFDocumentProvider::open(const QString& path) const {
    auto api = std::make_shared<PDFAPI>(path);
    if (!api->open()) {
        return nullptr;
    }
    return std::make_unique<OpenedPDFAPI>(std::move(api));
}

void PDFDocumentProvider::install() {
    DocumentPDFProvider::install(std::make_shared<PDFDocumentProvider>());
}
