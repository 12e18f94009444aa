/*
 * Brings a file in two steps: registerFile copies it and yields a document id, and bookOfDocument
 * turns that id into a shelved book. Whatever preparation the format needs belongs between the
 * two. Both report failure through `error`, which must not be null and is left alone on success.
 */
#include "app/DocumentFileImport.h"

#include "data/BookModel.h"
#include "data/BookshelfItem.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace {

// A name in `folder` not taken yet: the file's own, else "name-2.ext", "name-3.ext"...
QString freeName(const QDir& folder, const QFileInfo& file) {
    QString name = file.fileName();
    for (int n = 2; folder.exists(name); ++n) {
        // Only the last suffix is split off: a second "a.tar.gz" becomes "a.tar-2.gz".
        name = QStringLiteral("%1-%2.%3").arg(file.completeBaseName()).arg(n).arg(file.suffix());
    }
    return name;
}

} // namespace

qint64 DocumentFileImport::registerFile(const QString& path, QString* target, QString* error) {
    const QFileInfo source(path);
    if (!source.isFile() || !source.isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return 0;
    }
    const QDir documents(platform::Paths::documents());
    // Creates the Documents folder itself if it is absent, as the copy needs it.
    documents.mkpath(QStringLiteral("."));
    *target = documents.filePath(freeName(documents, source));
    // `target` is already set when the copy is tried, so it names a usable file only when the
    // returned id is not 0.
    if (!QFile::copy(source.absoluteFilePath(), *target)) {
        *error = QStringLiteral("cannot copy %1 into %2").arg(path, documents.path());
        return 0;
    }
    const qint64 documentID =
        RXDBManager::sharedInstance().addDocumentToShelf(QUrl::fromLocalFile(*target));
    if (documentID <= 0) {
        // Without this a failed registration would leave a copy that no document refers to.
        QFile::remove(*target);
        *error = QStringLiteral("cannot register %1").arg(path);
        return 0;
    }
    return documentID;
}

std::shared_ptr<BookModel> DocumentFileImport::bookOfDocument(qint64 documentID, QString* error) {
    RXDBManager& db = RXDBManager::sharedInstance();
    // Called for the listing it makes for this reader; the result is not used.
    db.allLocalDocumentsWithUserPin(UserPinProvider::current());
    const std::shared_ptr<Document> document =
        db.documentWithDocID(documentID, UserPinProvider::current());
    if (!document) {
        *error = QStringLiteral("document %1 is not stored").arg(documentID);
        return nullptr;
    }
    std::shared_ptr<BookModel> book = BookModel::initWithDocument(document);
    // On the reader's shelf, so the shelf opens it as one of its own.
    if (const auto item = BookshelfItem::initWithBookModel(*book)) {
        // A book that yields no shelf item is still returned, only not shelved.
        db.addBookshelfItem(*item, UserPinProvider::current());
    }
    return book;
}
