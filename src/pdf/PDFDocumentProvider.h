#pragma once
// Imported PDF documents read their title, author and cover through the PDF reader's document
// object.

#include "data/DocumentPDFProvider.h"

class PDFDocumentProvider : public DocumentPDFProvider {
public:
    std::unique_ptr<OpenedPDF> open(const QString& path) const override;

    // Makes this the provider imported documents use.
    static void install();
};
