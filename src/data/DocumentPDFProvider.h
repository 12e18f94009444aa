#pragma once
// What an imported PDF document needs of the PDF reader: open a file, read the title and
// author of its information dictionary, and draw its first page as a cover picture. The PDF
// reader installs its own provider; until then no file opens as a PDF.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

class DocumentPDFProvider {
public:
    // One opened PDF file.
    class OpenedPDF {
    public:
        virtual ~OpenedPDF() = default;
        virtual QString title() const = 0;
        virtual QString author() const = 0;
        // The first page drawn at this size in points; a null image when drawing fails.
        virtual QImage coverImageWithCoverSize(const QSizeF& size) = 0;
    };

    virtual ~DocumentPDFProvider() = default;

    // The file opened as a PDF; null when it cannot be opened.
    virtual std::unique_ptr<OpenedPDF> open(const QString& path) const;

    // Replaces the provider in use; null goes back to "no PDF opens". Safe from any thread.
    static void install(std::shared_ptr<DocumentPDFProvider> provider);
    // The provider in use (the default one when none was installed).
    static std::shared_ptr<const DocumentPDFProvider> current();
};
