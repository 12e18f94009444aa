#include "app/EpubFileOpener.h"

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "download/AsyUnzipEpubOperation.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace {

// A name in `folder` not taken yet: the file's own, else "name-2.epub", "name-3.epub"...
QString freeName(const QDir& folder, const QFileInfo& file) {
    QString name = file.fileName();
    for (int n = 2; folder.exists(name); ++n) {
        name = QStringLiteral("%1-%2.%3").arg(file.completeBaseName()).arg(n).arg(file.suffix());
    }
    return name;
}

} // namespace

EpubFileOpener::EpubFileOpener(QObject* parent)
    : QObject(parent) {}

EpubFileOpener::~EpubFileOpener() = default;

std::shared_ptr<BookModel> EpubFileOpener::importEpubFile(const QString& path, QString* error) {
    const QFileInfo source(path);
    if (!source.isFile() || !source.isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return nullptr;
    }
    const QDir documents(platform::Paths::documents());
    documents.mkpath(QStringLiteral("."));
    const QString target = documents.filePath(freeName(documents, source));
    if (!QFile::copy(source.absoluteFilePath(), target)) {
        *error = QStringLiteral("cannot copy %1 into %2").arg(path, documents.path());
        return nullptr;
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    const qint64 documentID = db.addDocumentToShelf(QUrl::fromLocalFile(target));
    if (documentID <= 0) {
        QFile::remove(target);
        *error = QStringLiteral("cannot register %1").arg(path);
        return nullptr;
    }
    auto unzip = AsyUnzipEpubOperation::initWithEpubFileNameDocID(target, documentID);
    unzip->setDestPath(db.documentUnzipDestPath());
    platform::OperationQueue queue(QStringLiteral("command-line unzip"));
    queue.addOperations({unzip}, true);
    if (!db.isDocumentUnzipped(documentID)) {
        *error = QStringLiteral("cannot unpack %1").arg(path);
        return nullptr;
    }
    // The document belongs to the reader as the shelf's listing makes it: without that its
    // server id and reading progress have no place to be stored.
    db.allLocalDocumentsWithUserPin(UserPinProvider::current());
    const std::shared_ptr<Document> document =
        db.documentWithDocID(documentID, UserPinProvider::current());
    if (!document) {
        *error = QStringLiteral("document %1 is not stored").arg(documentID);
        return nullptr;
    }
    return BookModel::initWithDocument(document);
}

ReadBookViewController* EpubFileOpener::presentBook(const std::shared_ptr<BookModel>& book,
                                                    platform::ViewController* root) {
    auto screen = ReadBookViewController::initWithEbook(book);
    screen->setDelegate(this);
    // The container holds the screen; the opener keeps its containers, and a closed one is
    // dropped when the next opens.
    auto* container = new ReadBookVCContainer(screen.get(), this);
    container->setNeedAutoRotation(true);
    screen_ = screen.release();
    if (container_) {
        container_->deleteLater();
    }
    container_ = container;
    root->presentViewController(container, false);
    screen_->startToLoad();
    return screen_;
}

void EpubFileOpener::onWillCloseCurrentReading(const std::shared_ptr<BookModel>& /*book*/) {
    ++closedCount_;
}
