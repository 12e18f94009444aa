#include "src/download/QEBDownloader.h"

#include "src/download/ZODOdevDownloadRequest.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MainThreadSingleton.h"
#include "platform/net/TransportError.h"
#include "platform/net/TrustedCertificates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStorageInfo>
#include <QtCore/QThreadPool>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#endif

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

const QString kQueueLabel = QStringLiteral("com.qv.ebook.qeb.download");
constexpr int kQueueWidth = 4;
// How far ahead of the file a transfer reads its socket.
constexpr qint64 kReadBufferSize = 256 * 1024;

constexpr int kRequestErrorCode = 500;
constexpr char kDiskSpaceText[] = "磁盘剩余空间不足";
constexpr char kCancelledText[] = "已取消";

constexpr qint64 kNanosPerMilli = 1'000'000;

std::mutex& freeSpaceOverrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<qint64>& freeSpaceOverride() {
    static std::optional<qint64> bytes;
    return bytes;
}

DownloadError cancelledError() {
    return {QString::fromLatin1(DownloadError::kURLErrorDomain), DownloadError::kURLErrorCancelled,
            QString::fromUtf8(kCancelledText)};
}

// One run of a request on a pool thread. Its fields are guarded by the downloader's mutex.
struct Transfer {
    platform::HttpRequest request;
    QString userAgent;
    QPointer<platform::CookieStore> cookies;

    // Cancelled, superseded by a new start, or its downloader went: it ends without a word.
    bool stopped = false;
    // Set on the transfer's thread when the answer is refused or a write failed.
    std::optional<DownloadError> failure;
    bool responseHandled = false;
    bool timedOut = false;
    // When the answer or a byte last arrived, on the clock's monotonic scale.
    qint64 lastActivityNanos = 0;
    // Lives on the transfer's thread while the request runs: aborts are posted to it.
    QObject* context = nullptr;
    QNetworkReply* reply = nullptr;
    std::thread::id thread;
    bool running = false; // on a pool thread now
    std::condition_variable ended;

    // Aborts the request on its own thread, if it runs.
    void postAbort() const {
        if (context && reply) {
            QMetaObject::invokeMethod(
                context, [r = reply] { r->abort(); }, Qt::QueuedConnection);
        }
    }
};

// The network request of a transfer: its headers as given, the app's user agent, the bytes
// as stored on the server, never the cache, and verified TLS.
QNetworkRequest networkRequest(const Transfer& transfer) {
    const platform::HttpRequest& request = transfer.request;
    QNetworkRequest netRequest(request.url);
    // HTTP/1.1 only, as HttpClient::issue() says why.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : request.headers.fields()) {
        netRequest.setRawHeader(name, value);
    }
    if (!request.headers.contains("User-Agent") && !transfer.userAgent.isEmpty()) {
        netRequest.setRawHeader("User-Agent", transfer.userAgent.toUtf8());
    }
    // Bytes on the wire must be the bytes of the file, or the ranges would not add up.
    if (!request.headers.contains("Accept-Encoding")) {
        netRequest.setRawHeader("Accept-Encoding", "identity");
    }
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::NoLessSafeRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                            QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
#if QT_CONFIG(ssl)
    if (request.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = netRequest.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setCaCertificates(platform::TrustedCertificates::caCertificates());
        netRequest.setSslConfiguration(tls);
    }
#endif
    return netRequest;
}

platform::HttpHeaders headersOf(const QNetworkReply& reply) {
    platform::HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        headers.add(name, value);
    }
    return headers;
}

// The length the answer announces, -1 when it announces none.
qint64 announcedLength(const QNetworkReply& reply) {
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

// A redirect the network stack follows on its own; what counts is where it leads.
bool isFollowedRedirect(int status, const QNetworkReply& reply) {
    return status >= 300 && status < 400 && reply.hasRawHeader("Location") &&
           reply.error() == QNetworkReply::NoError && !reply.isFinished();
}

// The shared pool the transfers run on, four at once. When the application goes, the running
// transfers are stopped and awaited while Qt is still up.
class DownloadQueue {
public:
    static DownloadQueue& shared() {
        static DownloadQueue queue;
        return queue;
    }

    // False once the application is going.
    bool start(std::function<void()> run) {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return false;
        }
        pool_.start(std::move(run));
        return true;
    }

    // `stop` ends the transfer `key` when the application goes.
    void add(const void* key, std::function<void()> stop) {
        std::lock_guard lock(mutex_);
        stops_[key] = std::move(stop);
    }
    void remove(const void* key) {
        std::lock_guard lock(mutex_);
        stops_.erase(key);
    }

private:
    DownloadQueue() {
        pool_.setObjectName(kQueueLabel);
        pool_.setMaxThreadCount(kQueueWidth);
        qAddPostRoutine([] { DownloadQueue::shared().shutdown(); });
    }

    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            for (const auto& [key, stop] : stops_) {
                stop();
            }
        }
        pool_.waitForDone();
    }

    std::mutex mutex_;
    bool closing_ = false;
    std::map<const void*, std::function<void()>> stops_;
    QThreadPool pool_;
};

} // namespace

struct QEBDownloader::State {
    QString path;
    std::mutex mutex;
    ProgressBlock progressBlock;
    CompleteBlock completeBlock;
    QFile file;
    QByteArray receivedDataBuffer;
    qint64 expectedDataLength = 0;
    qint64 receivedDataLength = 0;
    bool completed = false;
    std::shared_ptr<Transfer> transfer;

    // Under the mutex. Writes the buffered bytes; false when they did not all reach the file.
    bool flushBuffer() {
        if (receivedDataBuffer.isEmpty()) {
            return true;
        }
        const qint64 written = file.write(receivedDataBuffer);
        const bool ok = written == receivedDataBuffer.size() && file.flush();
        // Emptied, not freed: the next block is gathered in the same room.
        receivedDataBuffer.resize(0);
        return ok;
    }

    // Under the mutex: the single completion path. Writes what is buffered, closes the file and
    // hands back the completion to call once the mutex is released.
    CompleteBlock finish(std::optional<DownloadError>& error) {
        if (!flushBuffer() && !error) {
            error = DownloadError::task(kRequestErrorCode, kDiskSpaceText);
        }
        file.close();
        completed = true;
        progressBlock = nullptr;
        if (transfer) {
            transfer->stopped = true;
        }
        return std::exchange(completeBlock, nullptr);
    }

    void run(const std::shared_ptr<Transfer>& transfer);
    void onResponse(Transfer& transfer, QNetworkReply& reply);
    void onData(Transfer& transfer, QNetworkReply& reply);
    // True when the request has had nothing for `idleMs`; else the milliseconds left.
    std::optional<qint64> idleTimeLeft(Transfer& transfer, qint64 idleMs);
};

QEBDownloader::QEBDownloader(const QString& downloadPath)
    : state_(std::make_shared<State>()) {
    state_->path = downloadPath;
    state_->file.setFileName(downloadPath);
    // Appending creates the file when there is none and keeps the bytes already there.
    state_->file.open(QIODevice::WriteOnly | QIODevice::Append);
}

QEBDownloader::~QEBDownloader() {
    std::unique_lock lock(state_->mutex);
    state_->completeBlock = nullptr;
    const std::shared_ptr<Transfer> transfer = state_->transfer;
    if (!state_->completed) {
        std::optional<DownloadError> none;
        state_->finish(none);
    }
    if (!transfer) {
        return;
    }
    transfer->postAbort();
    // A callback may be running on the transfer's thread with the owner's blocks.
    if (transfer->thread != std::this_thread::get_id()) {
        transfer->ended.wait(lock, [&] { return !transfer->running; });
    }
}

const QString& QEBDownloader::downloadPath() const {
    return state_->path;
}

void QEBDownloader::setProgressBlock(ProgressBlock block) {
    std::lock_guard lock(state_->mutex);
    state_->progressBlock = std::move(block);
}

void QEBDownloader::setCompleteBlock(CompleteBlock block) {
    std::lock_guard lock(state_->mutex);
    state_->completeBlock = std::move(block);
}

void QEBDownloader::startWithRequest(const platform::HttpRequest& request) {
    auto transfer = std::make_shared<Transfer>();
    transfer->request = request;
    if (!platform::HttpClient::sharedIsGone()) {
        transfer->userAgent = platform::HttpClient::shared().userAgent();
    }
    if (!platform::detail::singletonGone<platform::CookieStore>()) {
        transfer->cookies = &platform::CookieStore::shared();
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->completed) {
            return;
        }
        if (state_->transfer) {
            state_->transfer->stopped = true;
            state_->transfer->postAbort();
        }
        state_->transfer = transfer;
    }
    if (!DownloadQueue::shared().start([state = state_, transfer] { state->run(transfer); })) {
        cancel();
    }
}

void QEBDownloader::cancel() {
    CompleteBlock block;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->completed) {
            return;
        }
        std::optional<DownloadError> error = cancelledError();
        block = state_->finish(error);
        if (state_->transfer) {
            state_->transfer->postAbort();
        }
    }
    if (block) {
        block(cancelledError(), state_->path);
    }
}

qint64 QEBDownloader::freeDiskSpace() {
    {
        std::lock_guard lock(freeSpaceOverrideMutex());
        if (freeSpaceOverride()) {
            return *freeSpaceOverride();
        }
    }
    return QStorageInfo(platform::Paths::home()).bytesAvailable();
}

void QEBDownloader::setFreeDiskSpaceOverride(std::optional<qint64> bytes) {
    std::lock_guard lock(freeSpaceOverrideMutex());
    freeSpaceOverride() = bytes;
}

// On a pool thread: runs the request in an event loop of this thread until it ends, then
// completes unless the transfer was stopped meanwhile.
void QEBDownloader::State::run(const std::shared_ptr<Transfer>& transfer) {
    {
        std::lock_guard lock(mutex);
        if (transfer->stopped) {
            return;
        }
        transfer->thread = std::this_thread::get_id();
        transfer->running = true;
    }

    QNetworkAccessManager manager;
    if (transfer->cookies) {
        // The store lives on the main thread, so this manager does not adopt it.
        manager.setCookieJar(transfer->cookies.data());
    }
    QEventLoop loop;
    // Declared after the manager: it goes first, and with it the aborts posted to it.
    QObject context;
    QNetworkReply* const reply = manager.get(networkRequest(*transfer));
    // The socket is read no further ahead than this, so a slow disk holds the sender back
    // instead of filling memory.
    reply->setReadBufferSize(kReadBufferSize);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context,
                     [&] { onResponse(*transfer, *reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, &context,
                     [&] { onData(*transfer, *reply); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // The request fails as timed out once nothing arrived for its time-out.
    const auto idleMs = static_cast<qint64>(transfer->request.timeoutSeconds * 1000);
    platform::Clock::TimerId timer = 0;
    std::function<void(qint64)> watch = [&](qint64 delayMs) {
        timer = platform::Clock::current().schedule(
            delayMs,
            [&] {
                timer = 0;
                if (const std::optional<qint64> left = idleTimeLeft(*transfer, idleMs)) {
                    watch(*left);
                } else if (!reply->isFinished()) {
                    reply->abort();
                }
            },
            &context);
    };

    const void* const key = transfer.get();
    DownloadQueue::shared().add(key, [this, transfer] {
        std::lock_guard lock(mutex);
        transfer->stopped = true;
        transfer->postAbort();
    });
    {
        std::lock_guard lock(mutex);
        transfer->context = &context;
        transfer->reply = reply;
        transfer->lastActivityNanos = platform::Clock::current().monotonicNanos();
        if (transfer->stopped) {
            reply->abort();
        }
    }
    if (idleMs > 0) {
        watch(idleMs);
    }
    if (!reply->isFinished()) {
        loop.exec();
    }
    platform::Clock::current().cancel(timer);
    DownloadQueue::shared().remove(key);

    // The bytes that came with the end of the answer.
    onData(*transfer, *reply);
    CompleteBlock block;
    std::optional<DownloadError> error;
    {
        std::lock_guard lock(mutex);
        transfer->context = nullptr;
        transfer->reply = nullptr;
        if (!transfer->stopped) {
            error = transfer->failure;
            const platform::TransportError transport =
                platform::TransportError::fromReply(*reply, transfer->timedOut);
            if (!error && transport.isError()) {
                error = DownloadError::fromTransport(transport);
            }
            block = finish(error);
        }
    }
    if (block) {
        block(error, path);
    }
    std::lock_guard lock(mutex);
    transfer->running = false;
    transfer->ended.notify_all();
}

// On the transfer's thread, once per answer: the room for the announced bytes, the status and
// the range. A refused answer ends the transfer before a byte of its body is kept.
void QEBDownloader::State::onResponse(Transfer& transfer, QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isFollowedRedirect(status.toInt(), reply)) {
        return; // no answer yet, or one that leads to the answer
    }
    std::unique_lock lock(mutex);
    if (transfer.responseHandled || transfer.stopped) {
        return;
    }
    transfer.responseHandled = true;
    transfer.lastActivityNanos = platform::Clock::current().monotonicNanos();
    expectedDataLength = receivedDataLength + announcedLength(reply);

    std::optional<DownloadError> error;
    if (freeDiskSpace() < expectedDataLength) {
        error = DownloadError::task(kRequestErrorCode, kDiskSpaceText);
    }
    if (!ZODOdevDownloadRequest::isStatusAcceptedForRequest(status.toInt(), transfer.request) ||
        !ZODOdevDownloadRequest::isContentRangesMatchZODodevDownloadRequest(headersOf(reply),
                                                                            transfer.request)) {
        error = DownloadError::badAnswer();
    }
    if (error) {
        transfer.failure = error;
        lock.unlock();
        reply.abort();
        return;
    }
    receivedDataBuffer.clear();
}

// On the transfer's thread: gathers the bytes that arrived and writes them in blocks.
void QEBDownloader::State::onData(Transfer& transfer, QNetworkReply& reply) {
    if (!transfer.responseHandled) {
        onResponse(transfer, reply);
    }
    ProgressBlock progress;
    qint64 chunkLength = 0;
    qint64 received = 0;
    {
        std::unique_lock lock(mutex);
        if (transfer.stopped || transfer.failure || !transfer.responseHandled || !reply.isOpen()) {
            return;
        }
        // Read straight into the write buffer, which keeps its room between blocks.
        const qint64 available = reply.bytesAvailable();
        if (available <= 0) {
            return;
        }
        const qsizetype held = receivedDataBuffer.size();
        receivedDataBuffer.resize(held + available);
        chunkLength = reply.read(receivedDataBuffer.data() + held, available);
        receivedDataBuffer.resize(held + std::max<qint64>(chunkLength, 0));
        if (chunkLength <= 0) {
            return;
        }
        receivedDataLength += chunkLength;
        received = receivedDataLength;
        transfer.lastActivityNanos = platform::Clock::current().monotonicNanos();
        if (receivedDataBuffer.size() > kWriteBlockSize && !flushBuffer()) {
            // Stop at the first lost write, so the part file stays a clean start of its part.
            transfer.failure = DownloadError::task(kRequestErrorCode, kDiskSpaceText);
            lock.unlock();
            reply.abort();
            return;
        }
        progress = progressBlock;
    }
    if (progress) {
        progress(chunkLength, received);
    }
}

std::optional<qint64> QEBDownloader::State::idleTimeLeft(Transfer& transfer, qint64 idleMs) {
    std::lock_guard lock(mutex);
    const qint64 idleFor =
        (platform::Clock::current().monotonicNanos() - transfer.lastActivityNanos) / kNanosPerMilli;
    if (transfer.stopped || idleFor < idleMs) {
        return transfer.stopped ? std::nullopt : std::optional<qint64>(idleMs - idleFor);
    }
    transfer.timedOut = true;
    return std::nullopt;
}
