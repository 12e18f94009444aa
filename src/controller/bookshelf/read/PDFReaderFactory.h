#pragma once
// Makes the PDF reading screen for the shelf. The PDF reader is a library of its own (only
// what uses it links MuPDF), so it installs its factory when the app starts; without one, a
// PDF book cannot be opened from the shelf.

#include <memory>

class BaseReadBookVC;
class BookModel;

class PDFReaderFactory {
public:
    virtual ~PDFReaderFactory() = default;

    // The installed factory, or null.
    static PDFReaderFactory* installed();
    // Replaces the installed factory; null removes it.
    static void install(std::unique_ptr<PDFReaderFactory> factory);

    // A new reading screen for `book`, owned by the caller (no QObject parent).
    virtual BaseReadBookVC* makeReader(const std::shared_ptr<BookModel>& book) = 0;
};
