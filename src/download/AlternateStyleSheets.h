#pragma once
// A book may ship style sheets that its documents name only as alternates
// (<link rel="alternate stylesheet">: a night theme, a large-print variant) for a reader to offer
// as a choice. The book's style is made of all the package's sheets, so such a sheet would
// override the book's own look; it is left out unless some document also names it as a plain
// style sheet.

#include <QtCore/QStringList>

class AlternateStyleSheets {
public:
    // `sheets` and `documents` are hrefs relative to `packageFolder` (the documents' folders
    // resolve their links). The sheets of `sheets` that at least one document links as an
    // alternate and none as a plain style sheet are dropped; order is kept. Only documents that
    // are regular files inside `bookFolder` (the unpacked book) are read.
    static QStringList withoutAlternates(const QStringList& sheets, const QString& packageFolder,
                                         const QStringList& documents, const QString& bookFolder);

    // Reads the <link> elements of a document's head (`markup` may hold the whole document; the
    // reading stops at <body>) into the resolved hrefs of its plain and alternate style sheets.
    struct Links {
        QStringList plain;
        QStringList alternate;
    };
    static Links styleSheetLinks(const QByteArray& markup, const QString& documentFolder);
};
