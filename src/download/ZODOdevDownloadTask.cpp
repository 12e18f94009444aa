/*
 * Runs a download as a retry loop in main() on the task's own thread, while cancel() and stop()
 * reach in from outside. Two flags under mutex_ decide who tells the outcome: cancelling_ makes
 * settle() fail, and settled_ turns a later cancel() into a mere mark, so a paused event excludes
 * a finished or failed one. Requests go through sendAndWait(), which parks the thread on a
 * RequestWaiter and leaves it where stopCurrentRequest() can find it. mutex_ is not recursive, so
 * methods that take it are called with it released.
 */
#include "src/download/ZODOdevDownloadTask.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/QEBDownloader.h"
#include "src/net/ServerAddresses.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <condition_variable>

namespace {

constexpr char kUserIdKey[] = "userId";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kUuidKey[] = "uuid";
constexpr char kBodyParameter[] = "&body=";

platform::HttpResponse cancelledResponse(const QUrl& url) {
    platform::HttpResponse response;
    response.url = url;
    response.error = {platform::TransportError::Kind::Cancelled, {}};
    return response;
}

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The thread of a synchronous request waits here for the answer or for the task's cancel.
struct ZODOdevDownloadTask::RequestWaiter {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<platform::HttpResponse> result;

    // The first caller wins: an answer and a cancel may both arrive, in either order, and the
    // later one changes nothing.
    void finish(const platform::HttpResponse& response) {
        const std::lock_guard lock(mutex);
        if (!result) {
            result = response;
            done.notify_all();
        }
    }
    platform::HttpResponse wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return result.has_value(); });
        return *result;
    }
};

std::shared_ptr<ZODOdevDownloadTask> ZODOdevDownloadTask::initWithEBook(const BookModel& ebook) {
    return std::make_shared<ZODOdevDownloadTask>(ebook);
}

ZODOdevDownloadTask::ZODOdevDownloadTask(const BookModel& ebook)
    : ebook_(ebook.copy()) {
    setQualityOfService(QualityOfService::Utility);
}

ZODOdevDownloadTask::~ZODOdevDownloadTask() = default;

void ZODOdevDownloadTask::cancel() {
    {
        const std::lock_guard lock(mutex_);
        // A second cancel() also ends here, so the paused event is posted once; after stop() it is
        // not posted at all.
        if (settled_ || cancelling_) {
            // The outcome is already told (or being told); only the operation is marked.
            platform::Operation::cancel();
            return;
        }
        cancelling_ = true;
        // Under the task's lock, so the task's thread cannot write a later state over it.
        ebook_->setDownloadState(DownloadAssistant::StatePaused);
    }
    platform::Operation::cancel();
    stopCurrentRequest();
    cancelQEBDownloads();
    postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookPaused), *ebook_, {});
}

// Setting cancelling_ is enough to silence main(): settle() then returns false, and neither the
// finished nor the failed state is written.
void ZODOdevDownloadTask::stop() {
    {
        const std::lock_guard lock(mutex_);
        cancelling_ = true;
    }
    platform::Operation::cancel();
    stopCurrentRequest();
    cancelQEBDownloads();
}

// Check and claim happen under one lock. Once this returns true, cancel() can no longer write the
// paused state, so the caller must go on to write and post the outcome itself.
bool ZODOdevDownloadTask::settle() {
    const std::lock_guard lock(mutex_);
    if (cancelling_) {
        return false;
    }
    settled_ = true;
    return true;
}

// The assistant's step accessors take the process-wide download lock themselves.
int ZODOdevDownloadTask::downloadStep() const {
    return DownloadAssistant::downloadStepWithBookModel(*ebook_);
}

void ZODOdevDownloadTask::setDownloadStep(int step) {
    DownloadAssistant::setDownloadStep(step, *ebook_);
}

// Time-outs and cancelled URL loads end the download at once; other errors, such as the task's own
// with kFailedCode, may be tried again. The step argument is not used.
bool ZODOdevDownloadTask::shouldRetryOnError(const DownloadError& error, int) const {
    if (isCancelled()) {
        return false;
    }
    if (error.isURLError() && (error.code == DownloadError::kURLErrorTimedOut ||
                               error.code == DownloadError::kURLErrorCancelled)) {
        return false;
    }
    return true;
}

void ZODOdevDownloadTask::main() {
    BookModel& book = *ebook_;
    int attempts = 0;
    std::optional<DownloadError> error;
    while (!isCancelled()) {
        {
            // The check and the write share the lock, as in cancel(); apart, a cancel between them
            // would have its paused state overwritten by the running one.
            const std::lock_guard lock(mutex_);
            if (cancelling_) {
                break;
            }
            book.setDownloadState(DownloadAssistant::StateRunning);
        }
        updateProgress(book.downloadProgress(), book);
        if (isCancelled()) {
            break;
        }
        // The lock spans the read and the write, so the step cannot change between them. A step
        // other than StepNone is kept.
        DownloadAssistant::lock();
        if (downloadStep() == DownloadAssistant::StepNone) {
            setDownloadStep(DownloadAssistant::StepContent);
        }
        DownloadAssistant::unlock();
        error.reset();
        if (requestContent(book, error)) {
            error.reset();
            if (settle()) {
                book.setDownloadState(DownloadAssistant::StateFinished);
                postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownlaodBookFinished),
                                book, QString::fromUtf8(kFinishedMessage));
                sendDownloadFinished(book);
            }
            return;
        }
        // A step that failed without saying why still failed.
        if (!error) {
            error = DownloadError::task(kFailedCode, kFailedMessage);
        }
        // attempts counts failures: the first gives 1 and the second 2, both within kMaxRetries =
        // 2; the third gives 3 > 2 and ends the loop.
        if (!shouldRetryOnError(*error, kContentStepCode) || ++attempts > kMaxRetries) {
            break;
        }
    }
    // With no failed attempt there is nothing to tell. If a cancel followed a failed attempt,
    // settle() keeps the paused state from being overwritten.
    if (error && settle()) {
        book.setDownloadState(DownloadAssistant::StateFailed);
        const QString message = error->localizedDescription.isEmpty()
                                    ? QString::fromUtf8(kFailedMessage)
                                    : error->localizedDescription;
        postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), book,
                        message);
    }
}

QVariantMap ZODOdevDownloadTask::itemKeys(const BookModel& book) {
    if (const std::shared_ptr<Document>& doc = book.doc()) {
        return {{QLatin1String(DownloadEvents::kServerIDKey), doc->serverID()}};
    }
    return {{QLatin1String(DownloadEvents::kBookIDKey), book.bookID()}};
}

void ZODOdevDownloadTask::postMessageName(const QString& name, BookModel& book,
                                          const QString& message) {
    QVariantMap userInfo = itemKeys(book);
    const std::shared_ptr<Document>& doc = book.doc();
    userInfo.insert(QLatin1String(DownloadEvents::kTitleKey), doc ? doc->bookName() : book.title());
    userInfo.insert(QLatin1String(DownloadEvents::kMessageKey), message);
    platform::Notification notification{
        name,
        platform::NotificationObject(
            std::static_pointer_cast<ZODOdevDownloadTask>(shared_from_this())),
        userInfo};
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (onMainThread()) {
        center.post(notification);
    } else {
        center.postOnMainQueue(std::move(notification));
    }
}

void ZODOdevDownloadTask::sendDownloadFinished(BookModel& book) {
    if (book.bookID() <= 0 || platform::HttpClient::sharedIsGone()) {
        return;
    }
    const QVariantMap body{
        {QLatin1String(kUserIdKey), book.userPin()},
        {QLatin1String(kEbookIdKey), QString::number(book.bookID())},
        {QLatin1String(kUuidKey), ZODOdevUtils::uuid()},
    };
    // The JSON is escaped by itself before it joins the address, so that an & or = inside it
    // cannot be read as part of the query. fromEncoded() then takes the text as already encoded.
    const QString address =
        ServerAddresses::rightsService() + QLatin1String(kWriteLogFunctionId) +
        QLatin1String(kBodyParameter) +
        URICode::escapeURIComponent(QString::fromUtf8(platform::Json::serialize(body).value)) +
        DownloadAssistant::httpExtraParams();
    platform::HttpClient::shared().send(platform::HttpRequest(QUrl::fromEncoded(address.toUtf8())),
                                        [](const platform::HttpResponse&) {});
}

platform::HttpResponse ZODOdevDownloadTask::sendAndWait(platform::HttpRequest request) {
    const QUrl url = request.url;
    const auto waiter = std::make_shared<RequestWaiter>();
    {
        const std::lock_guard lock(mutex_);
        if (cancelling_ || platform::HttpClient::sharedIsGone()) {
            return cancelledResponse(url);
        }
        // Stored before the request is sent, so a cancel during the send finds the waiter and can
        // release it, even with no id yet.
        currentWaiter_ = waiter;
    }
    platform::HttpClient& client = platform::HttpClient::shared();
    // The callback holds its own reference to the waiter, so an answer that arrives after the wait
    // was cut short still has a live object to finish.
    const platform::HttpClient::RequestId id =
        client.send(std::move(request),
                    [waiter](const platform::HttpResponse& answer) { waiter->finish(answer); });
    bool cancelled = false;
    {
        // Reading cancelling_ and storing the id in one locked step leaves no gap: a cancel before
        // it is seen here, and one after it finds the id.
        const std::lock_guard lock(mutex_);
        cancelled = cancelling_;
        currentRequest_ = id;
    }
    if (cancelled) {
        // The cancel came while the request was being sent: it follows the request to the
        // main thread.
        client.cancel(id);
        waiter->finish(cancelledResponse(url));
    }
    // The wait runs without mutex_, which stopCurrentRequest() needs to reach the waiter.
    platform::HttpResponse response = waiter->wait();
    const std::lock_guard lock(mutex_);
    currentRequest_.reset();
    currentWaiter_.reset();
    return response;
}

void ZODOdevDownloadTask::stopCurrentRequest() {
    std::optional<platform::HttpClient::RequestId> request;
    std::shared_ptr<RequestWaiter> waiter;
    {
        // The copies are used after the lock is released, and the copied pointer keeps the waiter
        // alive if sendAndWait() drops it meanwhile.
        const std::lock_guard lock(mutex_);
        request = currentRequest_;
        waiter = currentWaiter_;
    }
    if (request && !platform::HttpClient::sharedIsGone()) {
        platform::HttpClient::shared().cancel(*request);
    }
    // A request not yet on the main thread runs on there, but nobody waits for it any more.
    if (waiter) {
        waiter->finish(cancelledResponse({}));
    }
}

ZODOdevDownloadTask::SyncResult ZODOdevDownloadTask::synchronousGetDataWithURL(const QUrl& url) {
    // A new request loads from the network, never from the cache.
    return synchronousGetDataWithRequest(platform::HttpRequest(url));
}

ZODOdevDownloadTask::SyncResult
ZODOdevDownloadTask::synchronousGetDataWithRequest(const platform::HttpRequest& request) {
    SyncResult result;
    result.response = sendAndWait(request);
    // Only a transport error sets the error. The HTTP status is not looked at here, so the body of
    // an error page would count as data.
    if (result.response.error.isError()) {
        result.error = DownloadError::fromTransport(result.response.error);
    } else {
        result.data = result.response.body;
    }
    return result;
}

QString ZODOdevDownloadTask::debugDescription() const {
    // The two-argument arg() fills both places in one pass, so a "%1" inside the identifier stays
    // as it is.
    return QString::fromLatin1(kDebugDescriptionFormat)
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), ebook_->downloadIdentifier());
}
