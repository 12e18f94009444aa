/*
 * Turns an EPUB path into a book and shows it: importEpubFile registers the file, unpacks it and
 * fetches the book, which presentBook then puts on screen.
 */
#include "app/EpubFileOpener.h"

#include "app/DocumentFileImport.h"

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "download/AsyUnzipEpubOperation.h"
#include "platform/core/OperationQueue.h"

std::shared_ptr<BookModel> EpubFileOpener::importEpubFile(const QString& path, QString* error) {
    QString target;
    const qint64 documentID = DocumentFileImport::registerFile(path, &target, error);
    if (documentID <= 0) {
        return nullptr;
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    auto unzip = AsyUnzipEpubOperation::initWithEpubFileNameDocID(target, documentID);
    unzip->setDestPath(db.documentUnzipDestPath());
    platform::OperationQueue queue(QStringLiteral("command-line unzip"));
    // The call has to wait for the unpacking to end, because the check below reads its outcome
    // from the database and not from the operation.
    queue.addOperations({unzip}, true);
    if (!db.isDocumentUnzipped(documentID)) {
        *error = QStringLiteral("cannot unpack %1").arg(path);
        return nullptr;
    }
    return DocumentFileImport::bookOfDocument(documentID, error);
}

ReadBookViewController* EpubFileOpener::presentBook(const std::shared_ptr<BookModel>& book,
                                                    platform::ViewController* root) {
    auto screen = ReadBookViewController::initWithEbook(book);
    screen->setDelegate(this);
    // Ownership leaves the unique_ptr here and passes to the container. `screen_` only watches the
    // screen and turns null once it is deleted.
    screen_ = screen.release();
    presentInContainer(screen_, root);
    // Loading starts after the delegate is set and the screen is presented.
    screen_->startToLoad();
    return screen_;
}
