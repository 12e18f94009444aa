#pragma once
// Brings a file given on the command line in as an imported document: the file is copied
// into Documents under a free name and registered, and once ready its document is listed for
// the reader, put on the reader's shelf and answered as a book. Main thread.

#include <QtCore/QString>

#include <memory>

class BookModel;

class DocumentFileImport {
public:
    // Copies the file into Documents (its own name, else "name-2.ext", "name-3.ext"...) and
    // registers it; the document id, or 0 with `error` set. `target` gets the copy's path.
    static qint64 registerFile(const QString& path, QString* target, QString* error);
    // The book of the registered document, listed for the current reader as the shelf's
    // listing makes it (without that its server id and reading position have no place to be
    // stored) and put on the reader's shelf; null with `error` set.
    static std::shared_ptr<BookModel> bookOfDocument(qint64 documentID, QString* error);
};
