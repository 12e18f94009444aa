#pragma once
// One download of one item (a store book or a cloud-disk document) as an operation of the
// download manager's queue. It runs the content step (content address, length probe, the
// file in one or four ranged parts, merge and size check) with up to three attempts, keeps
// the item's persisted state, step and progress, posts the download events, and reports a
// finished store book to the rights service. It blocks its own thread on its requests; a
// cancel from the main thread reaches it through the request id, the range downloaders and
// the content step's wake-up.

#include "src/download/DownloadError.h"

#include "platform/core/Operation.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookModel;
class DownloadPartsRecord;
class QEBDownloader;

class ZODOdevDownloadTask : public platform::Operation {
public:
    static constexpr char kFinishedMessage[] = "下载完成";
    static constexpr char kFailedMessage[] = "下载失败";
    static constexpr int kFailedCode = 500;
    static constexpr char kDebugDescriptionFormat[] = "DownloadTask:%1_-_%2";
    static constexpr char kWriteLogFunctionId[] = "writeLog";
    static constexpr char kGetContentFunctionId[] = "getContent";
    // The step code the content step hands to the retry rule.
    static constexpr int kContentStepCode = 6;
    // Attempts after the first.
    static constexpr int kMaxRetries = 2;

    // Part files and the size below which a file comes in one part.
    static constexpr char kTemporaryPartFormat[] = "%1/temp_%2";
    static constexpr char kCompletedPartFormat[] = "%1/des_%2";
    static constexpr qint64 kMultiPartThreshold = 0x200000;
    static constexpr int kMultiPartCount = 4;

    // What a synchronous request delivered: the body, the answer and the failure, if any.
    struct SyncResult {
        QByteArray data;
        platform::HttpResponse response;
        std::optional<DownloadError> error;
    };

    // The task works on its own copy of `ebook`, so its thread never races the screens that
    // hold the item.
    static std::shared_ptr<ZODOdevDownloadTask> initWithEBook(const BookModel& ebook);
    explicit ZODOdevDownloadTask(const BookModel& ebook);
    ~ZODOdevDownloadTask() override;

    const std::shared_ptr<BookModel>& ebook() const { return ebook_; }

    // Marks the task cancelled, stops its request and range downloaders, wakes the content
    // step, sets the item paused and posts the paused event. Nothing once the task has
    // settled its outcome. Main thread. (The manager calls it on the task itself: the queue's
    // own cancel only marks an operation.)
    void cancel();
    // Ends the task as the app goes: like a cancel, but nothing is written or posted.
    void stop();

    int downloadStep() const;
    void setDownloadStep(int step);

    bool shouldRetryOnError(const DownloadError& error, int step) const;
    // Posts a download event with this task as its object: at once on the main thread,
    // else on the main queue.
    void postMessageName(const QString& name, BookModel& book, const QString& message);
    // The download log of a finished store book, sent and forgotten.
    void sendDownloadFinished(BookModel& book);

    // One GET, blocking the calling thread; cancel() stops it.
    SyncResult synchronousGetDataWithURL(const QUrl& url);
    SyncResult synchronousGetDataWithRequest(const platform::HttpRequest& request);

    QString debugDescription() const;

    // ---- The content step (ZODOdevDownloadTask+Content.cpp) ----
    // The item ends with its file at its destination; true when the file is there.
    bool requestContent(BookModel& book, std::optional<DownloadError>& error);
    bool _ensureContentURL(BookModel& book, std::optional<DownloadError>& error);
    // The rights service's content address, or an empty text.
    QString _requestContentURL(BookModel& book, std::optional<DownloadError>& error);
    // The total length from a one-byte probe, 0 on failure; `record` receives what the
    // answer tells of the file's identity.
    qint64 _requestContentLength(BookModel& book, std::optional<DownloadError>& error,
                                 DownloadPartsRecord* record = nullptr);
    // The destination path, or an empty text.
    QString _downloadContent(BookModel& book, std::optional<DownloadError>& error);
    // Joins the parts into a file beside `destination`, checks it holds `totalLength` bytes
    // and puts it in place in one step; on failure the parts and any earlier file stay.
    static bool _mergeFiles(const QStringList& paths, const QString& destination,
                            qint64 totalLength);
    void updateProgress(float progress, BookModel& book);
    static void _postProgressNotification(const QVariantMap& userInfo);
    static QString loadDestinationStoragePath(const BookModel& book);
    static QString loadTemporaryStorageDirectory(const BookModel& book);
    static QString temporaryPathWithThreadNo(int threadNo, const BookModel& book);
    static QString destinationPathWithThreadNo(int threadNo, const BookModel& book);
    void cancelQEBDownloads();

    // The rights-service body of the content address request (JSON text).
    static QByteArray contentRequestBody(const BookModel& book);

protected:
    void main() override;

private:
    struct ContentRun;
    struct RequestWaiter;

    // The item keys of an event: "bookID" or "serverID".
    static QVariantMap itemKeys(const BookModel& book);
    // Sends `request` and blocks until its answer or a cancel of the task.
    platform::HttpResponse sendAndWait(platform::HttpRequest request);
    // Ends the request in flight, if any, as cancelled.
    void stopCurrentRequest();
    bool startDownloaders(BookModel& book, ContentRun& run);
    // True (and the outcome is the task's to post) unless a cancel came first.
    bool settle();

    const std::shared_ptr<BookModel> ebook_;

    // Guards the fields below; cancel() comes from the main thread.
    mutable std::mutex mutex_;
    std::optional<platform::HttpClient::RequestId> currentRequest_;
    std::shared_ptr<RequestWaiter> currentWaiter_;
    std::vector<std::shared_ptr<QEBDownloader>> downloadersArray_;
    std::shared_ptr<ContentRun> run_;
    bool cancelling_ = false;
    bool settled_ = false;
};
