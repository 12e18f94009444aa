/*
 * Queues EPUB unpacking jobs on one serial queue and remembers, in one map for books and one for
 * documents, the ids whose jobs are pending. Queuing records the id, posts the start notification
 * and hands the job over; the job knows the manager only weakly, as its delegate. An id leaves its
 * map through removeTask or removeDocTask, or on cancelling. The maps have no lock.
 */
#include "download/EpubUnZipperManager.h"

#include "data/BookModel.h"
#include "data/QVFileManager.h"
#include "data/RXDBManager.h"
#include "download/AsyUnzipEpubOperation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"

namespace {

constexpr char kQueueName[] = "EPUB unpacking";

platform::Operation::QueuePriority priorityFor(bool high) {
    return high ? platform::Operation::QueuePriority::VeryHigh
                : platform::Operation::QueuePriority::Normal;
}

void postStart(const char* idKey, qint64 id) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(EpubUnZipperManager::kDidStartUnzipNotification), {},
        {{QString::fromLatin1(idKey), QVariant::fromValue(id)}});
}

} // namespace

EpubUnZipperManager& EpubUnZipperManager::sharedInstance() {
    // Kept in a shared pointer so jobs can refer back to it weakly.
    static const std::shared_ptr<EpubUnZipperManager> manager = create();
    return *manager;
}

std::shared_ptr<EpubUnZipperManager> EpubUnZipperManager::create() {
    // std::make_shared cannot reach the private constructor, so the object is made with new.
    return std::shared_ptr<EpubUnZipperManager>(new EpubUnZipperManager());
}

EpubUnZipperManager::EpubUnZipperManager()
    : unzippedQueue_(std::make_unique<platform::OperationQueue>(QString::fromLatin1(kQueueName))) {
    unzippedQueue_->setMaxConcurrentOperationCount(1);
}

// Defined here because the header only declares OperationQueue, and deleting it through the
// unique_ptr needs the complete type.
EpubUnZipperManager::~EpubUnZipperManager() = default;

void EpubUnZipperManager::removeUnfinishedUnpacking() {
    // Books/<id>/<id>.unzipping, and local/epub_<id>.unzipping among the documents.
    const QString books = platform::Paths::applicationSupportRoot() + u'/' +
                          QString::fromLatin1(QVFileManager::kBooksFolder);
    // Both paths are worked out on the calling thread and copied into the block, which therefore
    // needs no manager when it runs.
    const QString documents = RXDBManager::sharedInstance().documentUnzipDestPath();
    const auto op = unzippedQueue_->addOperationWithBlock([books, documents] {
        AsyUnzipEpubOperation::removeUnfinishedUnpacking(books, 2);
        AsyUnzipEpubOperation::removeUnfinishedUnpacking(documents, 1);
    });
    op->setQueuePriority(platform::Operation::QueuePriority::VeryHigh);
}

void EpubUnZipperManager::unzipBookModel(const std::shared_ptr<BookModel>& book, bool highLv) {
    if (!book) {
        return;
    }
    const qint64 bookID = book->bookID();
    const QString path = book->fileFullPath();
    auto op = AsyUnzipEpubOperation::initWithEpubFileNameEbookEntityID(path, bookID);
    op->setBook(book);
    op->setDelegate(weak_from_this());
    // A book that is already listed is queued again, unlike a document: its path is replaced and a
    // second job joins the queue. The entry is made before the notification, so an observer asking
    // isUnZippingEbookEntity gets true.
    tasks_.insert(bookID, path);
    postStart(kEbookEntityIDKey, bookID);
    op->setQueuePriority(priorityFor(highLv));
    unzippedQueue_->addOperation(op);
}

void EpubUnZipperManager::unzipAndSaveFileNamed(const QString& fileName, qint64 documentID,
                                                bool highLv) {
    // Until the pending job ends or is cancelled, a repeated request is dropped, even one of high
    // priority, and no start is announced for it.
    if (docTasks_.contains(documentID)) {
        return;
    }
    docTasks_.insert(documentID, fileName);
    auto op = AsyUnzipEpubOperation::initWithEpubFileNameDocID(fileName, documentID);
    op->setDestPath(RXDBManager::sharedInstance().documentUnzipDestPath());
    op->setDelegate(weak_from_this());
    postStart(kDocumentIDKey, documentID);
    op->setQueuePriority(priorityFor(highLv));
    unzippedQueue_->addOperation(op);
}

void EpubUnZipperManager::cancelUnzipEbookEntity(qint64 bookID) {
    for (const auto& queued : unzippedQueue_->operations()) {
        // The queue also holds plain block operations such as the cleanup, for which the cast
        // gives null. The isDocument test keeps a document with the same number from being
        // cancelled as a book.
        const auto op = std::dynamic_pointer_cast<AsyUnzipEpubOperation>(queued);
        if (op && !op->isDocument() && op->bookID() == bookID) {
            op->cancel();
        }
    }
    tasks_.remove(bookID);
}

void EpubUnZipperManager::cancelUnzipDocument(qint64 documentID) {
    for (const auto& queued : unzippedQueue_->operations()) {
        const auto op = std::dynamic_pointer_cast<AsyUnzipEpubOperation>(queued);
        if (op && op->isDocument() && op->docID() == documentID) {
            op->cancel();
        }
    }
    // Forgotten without waiting for a running job to stop, so the document can be queued again at
    // once.
    docTasks_.remove(documentID);
}

bool EpubUnZipperManager::isUnZippingEbookEntity(qint64 bookID) const {
    return tasks_.contains(bookID);
}

bool EpubUnZipperManager::isUnZippingDocument(qint64 documentID) const {
    return docTasks_.contains(documentID);
}
