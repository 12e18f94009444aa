/*
 * Turns a PDF path into a stored book and puts that book's reading screen on show; what
 * importPdfFile returns is what presentBook takes.
 */
#include "pdf/PdfFileOpener.h"

#include "app/DocumentFileImport.h"
#include "data/BookModel.h"
#include "pdf/PDFReaderVC.h"

std::shared_ptr<BookModel> PdfFileOpener::importPdfFile(const QString& path, QString* error) {
    QString target;
    const qint64 documentID = DocumentFileImport::registerFile(path, &target, error);
    return documentID > 0 ? DocumentFileImport::bookOfDocument(documentID, error) : nullptr;
}

PDFReaderVC* PdfFileOpener::presentBook(const std::shared_ptr<BookModel>& book,
                                        platform::ViewController* root) {
    auto* screen = new PDFReaderVC(book);
    screen->setDelegate(this);
    screen_ = screen;
    presentInContainer(screen, root);
    // Loading and rendering start only once the screen sits in its container.
    screen->startToLoad();
    screen->startToRender();
    return screen;
}
