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

namespace {

constexpr char kUserIdKey[] = "userId";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kUuidKey[] = "uuid";
constexpr char kBodyParameter[] = "&body=";

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::shared_ptr<ZODOdevDownloadTask> ZODOdevDownloadTask::initWithEBook(const BookModel& ebook) {
    return std::make_shared<ZODOdevDownloadTask>(ebook);
}

ZODOdevDownloadTask::ZODOdevDownloadTask(const BookModel& ebook)
    : ebook_(ebook.copy()) {
    setQualityOfService(QualityOfService::Utility);
}

ZODOdevDownloadTask::~ZODOdevDownloadTask() = default;

void ZODOdevDownloadTask::cancel() {
    std::optional<platform::HttpClient::RequestId> request;
    {
        const std::lock_guard lock(mutex_);
        if (settled_ || cancelling_) {
            // The outcome is already told (or being told); only the operation is marked.
            platform::Operation::cancel();
            return;
        }
        cancelling_ = true;
        request = currentRequest_;
        // Under the task's lock, so the task's thread cannot write a later state over it.
        ebook_->setDownloadState(DownloadAssistant::StatePaused);
    }
    platform::Operation::cancel();
    if (request && !platform::HttpClient::sharedIsGone()) {
        platform::HttpClient::shared().cancel(*request);
    }
    cancelQEBDownloads();
    postMessageName(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookPaused), *ebook_, {});
}

void ZODOdevDownloadTask::stop() {
    std::optional<platform::HttpClient::RequestId> request;
    {
        const std::lock_guard lock(mutex_);
        cancelling_ = true;
        request = currentRequest_;
    }
    platform::Operation::cancel();
    if (request && !platform::HttpClient::sharedIsGone()) {
        platform::HttpClient::shared().cancel(*request);
    }
    cancelQEBDownloads();
}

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
        if (!shouldRetryOnError(*error, kContentStepCode) || ++attempts > kMaxRetries) {
            break;
        }
    }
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
    const QString address =
        ServerAddresses::rightsService() + QLatin1String(kWriteLogFunctionId) +
        QLatin1String(kBodyParameter) +
        URICode::escapeURIComponent(QString::fromUtf8(platform::Json::serialize(body).value)) +
        DownloadAssistant::httpExtraParams();
    platform::HttpClient::shared().send(platform::HttpRequest(QUrl::fromEncoded(address.toUtf8())),
                                        [](const platform::HttpResponse&) {});
}

platform::HttpResponse ZODOdevDownloadTask::sendAndWait(platform::HttpRequest request) {
    if (isCancelled() || platform::HttpClient::sharedIsGone()) {
        platform::HttpResponse cancelled;
        cancelled.url = request.url;
        cancelled.error = {platform::TransportError::Kind::Cancelled, {}};
        return cancelled;
    }
    platform::HttpClient& client = platform::HttpClient::shared();
    platform::HttpResponse response =
        client.sendAndWait(std::move(request), [this, &client](platform::HttpClient::RequestId id) {
            std::unique_lock lock(mutex_);
            if (cancelling_) {
                lock.unlock();
                client.cancel(id);
                return;
            }
            currentRequest_ = id;
        });
    const std::lock_guard lock(mutex_);
    currentRequest_.reset();
    return response;
}

ZODOdevDownloadTask::SyncResult ZODOdevDownloadTask::synchronousGetDataWithURL(const QUrl& url) {
    // A new request loads from the network, never from the cache.
    return synchronousGetDataWithRequest(platform::HttpRequest(url));
}

ZODOdevDownloadTask::SyncResult
ZODOdevDownloadTask::synchronousGetDataWithRequest(const platform::HttpRequest& request) {
    SyncResult result;
    result.response = sendAndWait(request);
    if (result.response.error.isError()) {
        result.error = DownloadError::fromTransport(result.response.error);
    } else {
        result.data = result.response.body;
    }
    return result;
}

QString ZODOdevDownloadTask::debugDescription() const {
    return QString::fromLatin1(kDebugDescriptionFormat)
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16), ebook_->downloadIdentifier());
}
