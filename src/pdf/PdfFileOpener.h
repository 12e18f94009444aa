#pragma once
// Opens a PDF file given on the command line in the PDF reading screen, until the shelf does:
// the file is stored as an imported document and its reading screen is presented in the
// reading container over the root controller, the opener playing the shelf's part (the cover
// animation has ended, so rendering starts at once). Closing the screen returns to the root.
// Main thread.

#include "app/BookFileOpener.h"
#include "pdf/PDFReaderVC.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;

namespace platform {
class ViewController;
}

class PdfFileOpener : public BookFileOpener {
    Q_OBJECT

public:
    using BookFileOpener::BookFileOpener;

    // Copies the file into Documents (a free name) and registers it. The book of the document,
    // or null with `error` set.
    static std::shared_ptr<BookModel> importPdfFile(const QString& path, QString* error);
    // Presents the book's reading screen, in its container, over `root`, and loads and renders
    // it.
    PDFReaderVC* presentBook(const std::shared_ptr<BookModel>& book,
                             platform::ViewController* root);

    PDFReaderVC* screen() const { return screen_; }

private:
    QPointer<PDFReaderVC> screen_;
};
