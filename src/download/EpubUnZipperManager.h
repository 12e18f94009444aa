#pragma once
// The one background queue that unpacks EPUB files, one job at a time: store books after
// their download, imported documents after they arrive, and a book opened before it was
// unpacked at high priority. Jobs announce their start, end and failure by notification.

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

class BookModel;

namespace platform {
class OperationQueue;
}

// Queuing, cancelling and the map queries belong on the main thread; jobs clear the maps and
// post their end notifications on the main queue, so the maps are only touched there.
class EpubUnZipperManager : public std::enable_shared_from_this<EpubUnZipperManager> {
public:
    // Notifications (no object). The start one is posted on the queuing thread, the others on
    // the main queue. The user info holds the id key of the item.
    static constexpr char kDidStartUnzipNotification[] =
        "ZOZuru did start to unzip epub file notification";
    static constexpr char kDidUnzipNotification[] = "ZOZuru did unzip epub file notification";
    static constexpr char kFailedUnzipNotification[] =
        "ZOZuru failed to unzip epub file notification";
    // A book's first chapter is in place and its package recorded while the rest still
    // unpacks: a reader waiting for the book may open it (posted on the main queue).
    static constexpr char kDidUnzipFirstChapterNotification[] =
        "ZOZuru did unzip the first chapter of an epub file notification";
    static constexpr char kDidGetDocumentInfoNotification[] =
        "RX unzip epub did get document info from epub notification";
    // Id keys: the book id (qint64) of a book job, the document id of a document job.
    static constexpr char kEbookEntityIDKey[] =
        "ZOZuru did unzip epub file notification useinfo ebookEntityID";
    static constexpr char kDocumentIDKey[] = "RX unzip epub document id key";

    // The shared manager, made once (safe against concurrent first use).
    static EpubUnZipperManager& sharedInstance();
    // A manager of its own (tests); always held by std::shared_ptr, since jobs refer back to it.
    static std::shared_ptr<EpubUnZipperManager> create();
    ~EpubUnZipperManager();
    EpubUnZipperManager(const EpubUnZipperManager&) = delete;
    EpubUnZipperManager& operator=(const EpubUnZipperManager&) = delete;

    // Queues a job for the book's file; high runs it before the waiting background jobs.
    void unzipBookModel(const std::shared_ptr<BookModel>& book, bool highLv);
    // Queues a document job unless one for the same document is pending.
    void unzipAndSaveFileNamed(const QString& fileName, qint64 documentID, bool highLv);
    // Cancels every queued or running job of the id and forgets the id.
    void cancelUnzipEbookEntity(qint64 bookID);
    void cancelUnzipDocument(qint64 documentID);
    // Removes what unpacking left unfinished when a run was stopped in its middle: the
    // staging folders of store books and documents. Runs as the queue's next job, so it never
    // meets one that is unpacking; the app asks for it once at launch.
    void removeUnfinishedUnpacking();
    bool isUnZippingEbookEntity(qint64 bookID) const;
    bool isUnZippingDocument(qint64 documentID) const;

    platform::OperationQueue& unzippedQueue() { return *unzippedQueue_; }
    // Book id → archive path, and document id → archive path, of the queued jobs.
    const QMap<qint64, QString>& tasks() const { return tasks_; }
    const QMap<qint64, QString>& docTasks() const { return docTasks_; }

    // Called by a job that ended, on the main thread.
    void removeTask(qint64 bookID) { tasks_.remove(bookID); }
    void removeDocTask(qint64 documentID) { docTasks_.remove(documentID); }

private:
    EpubUnZipperManager();

    const std::unique_ptr<platform::OperationQueue> unzippedQueue_;
    QMap<qint64, QString> tasks_;
    QMap<qint64, QString> docTasks_;
};
