/*
 * Takes HTTP requests from any thread, runs a limited number of them at once on the client's own
 * thread and hands the answers to callbacks. send() and sendAndWait() build a Pending on the
 * calling thread and pass it to accept(), which answers from the store or puts its id in the
 * queue. startQueued() then takes it through startAttempt() and issue() to Qt. onFinished()
 * follows redirects, repeats failed attempts or ends in complete(). The request table, the queue
 * and running_ have no lock, so code that uses them must run on the client's thread, reached
 * through onMainThread().
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/MainThreadSingleton.h"
#include "platform/net/TrustedCertificates.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#if QT_CONFIG(ssl)
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#endif

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

namespace platform {

namespace {

const QString kDefaultUserAgent = QStringLiteral("zozuru");
// Redirects followed for one answer before the last one is handed back as it is.
constexpr int kMaxRedirects = 20;
const QString kNotStoredMessage = QStringLiteral("No stored answer");
const QString kInsecureRedirectMessage = QStringLiteral("Redirect from https to http refused");

// What tells the authorities trusted beside the system's apart: their digests.
QByteArray trustKey() {
    QByteArray key;
    for (const QSslCertificate& certificate : TrustedCertificates::extraCaCertificates()) {
        // A SHA-256 digest is 32 bytes, so two certificates give a 64-byte key. The same
        // certificates in another order give a different key.
        key += certificate.digest(QCryptographicHash::Sha256);
    }
    return key;
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The key comes from the request as first sent. Redirects move Pending::url and leave this alone,
// so a later lookup for the same request finds what was stored.
QUrl cacheKeyOf(const HttpRequest& request) {
    return request.cacheKey.isEmpty() ? request.effectiveUrl() : request.cacheKey;
}

// StoredOnly reads and does not write, LoadAndStore writes and does not read, StoredElseLoad does
// both: a miss is loaded and then kept. Without a cache on the request neither happens, whatever
// the policy.
bool readsCache(const HttpRequest& request) {
    return request.cache && (request.cachePolicy == CachePolicy::StoredElseLoad ||
                             request.cachePolicy == CachePolicy::StoredOnly);
}

bool writesCache(const HttpRequest& request) {
    return request.cache && (request.cachePolicy == CachePolicy::StoredElseLoad ||
                             request.cachePolicy == CachePolicy::LoadAndStore);
}

// `attempts` is 0 when the request was cancelled before it got as far as the network.
HttpResponse cancelledResponse(const QUrl& url, int attempts) {
    HttpResponse cancelled;
    cancelled.url = url;
    cancelled.attempts = attempts;
    cancelled.error = {TransportError::Kind::Cancelled, QStringLiteral("Cancelled")};
    return cancelled;
}

} // namespace

// One request from enqueue() to its answer. requests_ holds it by shared pointer, and complete()
// and cancelOnMainThread() take a copy before they erase the entry, so it lives through its own
// callback.
struct HttpClient::Pending {
    RequestId id = 0;
    HttpRequest request;
    Callback callback;
    bool reportCancel = false;         // sendAndWait must hear about a cancel
    const QObject* ownerKey = nullptr; // identity only; `request.owner` tells if it lives
    EncodedBody body;
    // Set when encoding failed on the caller's thread; accept() turns it into the answer.
    std::optional<QString> bodyError;
    // True while the request holds one of the running_ slots, so that ending it gives back a slot
    // just when it had one.
    bool started = false;
    // Redirect hops do not add to this; a retry does.
    int attempts = 0;
    // Null once an attempt has ended, which is how onTimeout() and onFinished() spot a late call.
    QPointer<QNetworkReply> reply;
    Clock::TimerId timer = 0;
    bool timedOut = false;
    // Where and how the next attempt goes: the request's own, until a redirect moves them.
    QUrl url;
    HttpMethod method = HttpMethod::Get;
    QList<HttpRedirect> redirects;
};

HttpClient& HttpClient::shared() {
    return detail::mainThreadSingleton<HttpClient>([] {
        // Made first so that they outlive the client at teardown.
        CookieStore::shared();
        HttpDiskCache::shared();
        return std::make_unique<HttpClient>();
    });
}

bool HttpClient::sharedIsGone() {
    return detail::singletonGone<HttpClient>().load();
}

HttpClient::HttpClient()
    : userAgent_(kDefaultUserAgent)
    , waiters_(std::make_shared<Waiters>()) {}

// A worker thread blocked in sendAndWait: the first answer (the request's or the client's
// cancel when it goes) wakes it.
struct HttpClient::Waiter {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<HttpResponse> result;

    // The request's answer and the client's teardown can both call this. The first result stays,
    // since the worker may already be reading it.
    void finish(const HttpResponse& response) {
        const std::lock_guard lock(mutex);
        if (!result) {
            result = response;
            done.notify_all();
        }
    }
};

struct HttpClient::Waiters {
    std::mutex mutex;
    std::vector<std::shared_ptr<Waiter>> waiting;
    bool closing = false;
};

HttpClient::~HttpClient() {
    {
        // The main thread is going: no answer will come to a worker still waiting.
        const std::lock_guard lock(waiters_->mutex);
        // Set under the same mutex that sendAndWait() holds to join the list: a worker is either
        // in the list and answered below, or sees this flag and does not wait.
        waiters_->closing = true;
        for (const std::shared_ptr<Waiter>& waiter : waiters_->waiting) {
            waiter->finish(cancelledResponse(QUrl(), 0));
        }
        waiters_->waiting.clear();
    }
    // Callbacks of plain send() calls are dropped here without being run. Replies are disconnected
    // so that deleting the managers cannot bring a finished signal into a client half torn down.
    for (const auto& [id, pending] : requests_) {
        Clock::current().cancel(pending->timer);
        if (pending->reply) {
            pending->reply->disconnect(this);
        }
    }
    manager_.reset();
    retiredManagers_.clear();
}

void HttpClient::setUserAgent(const QString& userAgent) {
    std::lock_guard lock(userAgentMutex_);
    // issue() reads this for each attempt, so a change also reaches requests that are still
    // queued.
    userAgent_ = userAgent;
}

QString HttpClient::userAgent() const {
    std::lock_guard lock(userAgentMutex_);
    return userAgent_;
}

void HttpClient::setMaxConcurrentRequests(int count) {
    // A count of 0 or less becomes 1; with 0 the loop in startQueued() would never start anything.
    maxConcurrent_ = std::max(1, count);
    // A higher limit opens slots at once. A lower one stops nothing: going from 6 to 2 with six
    // running, the next request starts when running_ has fallen to 1.
    onMainThread([this] { startQueued(); });
}

QNetworkAccessManager& HttpClient::networkAccessManager() {
    Q_ASSERT(QThread::currentThread() == thread());
    // A manager keeps each connection it opened to a host and port, with the TLS settings of
    // the request that opened it, and sends later requests there whatever settings they carry.
    // After the trusted authorities change (a new local server with an authority of its own,
    // on a port an earlier one had), such a connection would check the new server against the
    // old authorities and refuse it. So each set of authorities gets a manager of its own; the
    // one before is retired, its running replies left to end.
    const QByteArray trust = trustKey();
    if (manager_ && trust != managerTrust_) {
        // The move leaves manager_ null, which makes the block below build the new one.
        retiredManagers_.push_back(std::move(manager_));
    }
    dropIdleRetiredManagers();
    if (!manager_) {
        managerTrust_ = trust;
        manager_ = std::make_unique<QNetworkAccessManager>();
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // The manager would adopt the jar and the cache; they are shared and outlive it.
        CookieStore& jar = CookieStore::shared();
        manager_->setCookieJar(&jar);
        jar.setParent(nullptr);
        HttpDiskCache& cache = HttpDiskCache::shared();
        manager_->setCache(&cache);
        cache.setParent(nullptr);
    }
    return *manager_;
}

void HttpClient::dropIdleRetiredManagers() {
    // Replies are children of their manager. One whose finished signal led here, by a redirect or
    // a retry, still counts, because deleteLater() has not run yet; so its manager is not deleted
    // in the middle of the signal.
    std::erase_if(retiredManagers_, [](const std::unique_ptr<QNetworkAccessManager>& manager) {
        return manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).isEmpty();
    });
}

HttpClient::RequestId HttpClient::send(HttpRequest request, Callback callback) {
    return enqueue(std::move(request), std::move(callback), false);
}

// All that depends on the caller is gathered here, before the hand-over; from then on the Pending
// belongs to the main thread. On the main thread accept() runs before this returns.
HttpClient::RequestId HttpClient::enqueue(HttpRequest request, Callback callback,
                                          bool reportCancel) {
    auto pending = std::make_shared<Pending>();
    // Atomic, because callers on several threads draw ids at the same time.
    pending->id = nextId_++;
    // Read before the request is moved into the Pending below. It stays usable as a key after the
    // owner is gone and must not be dereferenced.
    pending->ownerKey = request.owner.data();
    // Encoding reads multipart files: done here, on the caller's thread.
    QString error;
    if (auto body = request.encodeBody(&error)) {
        pending->body = std::move(*body);
    } else {
        pending->bodyError = error;
    }
    pending->url = request.effectiveUrl();
    pending->method = request.method;
    pending->request = std::move(request);
    pending->callback = std::move(callback);
    pending->reportCancel = reportCancel;
    const RequestId id = pending->id;
    onMainThread([this, pending] { accept(pending); });
    return id;
}

// Registers the request and picks its route: an encoding error, a stored answer, a StoredOnly
// miss, or the queue. The first three take no running slot, so a full queue does not hold them up.
void HttpClient::accept(std::shared_ptr<Pending> pending) {
    if (pending->ownerKey && pending->request.owner.isNull()) {
        // The owner went away before the request got here.
        if (pending->reportCancel && pending->callback) {
            pending->callback(cancelledResponse(pending->url, pending->attempts));
        }
        return;
    }
    const RequestId id = pending->id;
    // Entered before any answer is posted, so that cancel() can find it. If it is cancelled in the
    // meantime, the posted complete() finds no entry and does nothing.
    requests_[id] = pending;
    if (pending->ownerKey) {
        watchOwner(pending->request.owner.data());
    }
    if (pending->bodyError) {
        HttpResponse failed;
        failed.url = pending->request.url;
        failed.error = {TransportError::Kind::Other, *pending->bodyError};
        // Callbacks never run inside send().
        QMetaObject::invokeMethod(
            this, [this, id, failed] { complete(id, failed); }, Qt::QueuedConnection);
        return;
    }
    if (readsCache(pending->request)) {
        if (std::optional<QByteArray> stored =
                pending->request.cache->storedData(cacheKeyOf(pending->request))) {
            HttpResponse answer;
            // The store gives back the body alone, so a hit is reported as a plain 200 without the
            // headers of the first answer.
            answer.statusCode = 200;
            answer.body = std::move(*stored);
            answer.url = pending->url;
            answer.fromCache = true;
            QMetaObject::invokeMethod(
                this, [this, id, answer] { complete(id, answer); }, Qt::QueuedConnection);
            return;
        }
        if (pending->request.cachePolicy == CachePolicy::StoredOnly) {
            HttpResponse missing;
            missing.url = pending->url;
            missing.error = {TransportError::Kind::Other, kNotStoredMessage};
            QMetaObject::invokeMethod(
                this, [this, id, missing] { complete(id, missing); }, Qt::QueuedConnection);
            return;
        }
    }
    queue_.push_back(id);
    startQueued();
}

// Called wherever a slot may have come free or an id was added. `started` and running_ change
// together here, and complete() and cancelOnMainThread() undo the count; if they drifted apart,
// slots would be lost or the limit exceeded.
void HttpClient::startQueued() {
    while (running_ < maxConcurrent_.load() && !queue_.empty()) {
        const RequestId id = queue_.front();
        queue_.pop_front();
        const auto it = requests_.find(id);
        // An id without an entry has already ended, so it is skipped without using a slot.
        if (it == requests_.end()) {
            continue;
        }
        it->second->started = true;
        ++running_;
        startAttempt(*it->second);
    }
}

// Entry point for a first try and for retries. Redirect hops call issue() directly and so do not
// use up maxAttempts.
void HttpClient::startAttempt(Pending& pending) {
    ++pending.attempts;
    issue(pending);
}

void HttpClient::issue(Pending& pending) {
    const HttpRequest& request = pending.request;
    // Cleared for each send, or a time-out of an earlier attempt would colour the error of this
    // one.
    pending.timedOut = false;

    QNetworkRequest netRequest(pending.url);
    // Redirects are followed here, so that each hop can be reported.
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    // The caller's headers go in first; the defaults below fill in just those the caller left out.
    for (const auto& [name, value] : request.headers.fields()) {
        netRequest.setRawHeader(name, value);
    }
    if (!request.headers.contains("User-Agent")) {
        netRequest.setRawHeader("User-Agent", userAgent().toUtf8());
    }
    if (!pending.body.contentType.isEmpty() && !request.headers.contains("Content-Type")) {
        netRequest.setRawHeader("Content-Type", pending.body.contentType);
    }
    // HTTP/1.1 only: while Qt's first connection to a host settles on HTTP/2 or not, the
    // requests queued for that host can be stranded on it for good (no bytes sent, no error),
    // and the servers the app talks to speak HTTP/1.1.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Judged by the current method, so a POST that a 303 turned into a GET may use the disk cache
    // on its next hop.
    const bool cached = request.useCache && pending.method == HttpMethod::Get;
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                            cached ? QNetworkRequest::PreferCache : QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, cached);
#if QT_CONFIG(ssl)
    // Looked at for each hop, as a redirect can lead from http to https.
    if (pending.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = netRequest.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setCaCertificates(TrustedCertificates::caCertificates());
        netRequest.setSslConfiguration(tls);
    }
#endif

    QNetworkAccessManager& manager = networkAccessManager();
    const QByteArray& data = pending.body.data;
    QNetworkReply* reply = nullptr;
    switch (pending.method) {
    case HttpMethod::Get:
        reply = manager.get(netRequest);
        break;
    case HttpMethod::Head:
        reply = manager.head(netRequest);
        break;
    case HttpMethod::Post:
        reply = manager.post(netRequest, data);
        break;
    case HttpMethod::Put:
        reply = manager.put(netRequest, data);
        break;
    case HttpMethod::Delete:
        // deleteResource() takes no body, so a DELETE that has one goes out as a custom request.
        reply = data.isEmpty() ? manager.deleteResource(netRequest)
                               : manager.sendCustomRequest(netRequest, "DELETE", data);
        break;
    }
    pending.reply = reply;
    const RequestId id = pending.id;
    // The handlers carry the id and look the request up again. A reference to the Pending could
    // outlive it; an id whose request is gone is simply not found.
    connect(reply, &QNetworkReply::finished, this, [this, id] { onFinished(id); });
    // Seconds become whole milliseconds: 1.5 gives 1500, and a negative value gives 0. The timer
    // starts anew with each hop and retry, so it bounds one exchange and not the whole request.
    const auto timeoutMs = static_cast<qint64>(std::max(0.0, request.timeoutSeconds) * 1000.0);
    pending.timer = Clock::current().schedule(
        timeoutMs, [this, id] { onTimeout(id); }, this);
}

void HttpClient::onTimeout(RequestId id) {
    const auto it = requests_.find(id);
    if (it == requests_.end() || !it->second->reply) {
        return;
    }
    it->second->timer = 0;
    // Must be set before abort(), because onFinished() reads it to tell a time-out from other
    // failures. Leave `it` alone after the abort: the request may have been completed and erased.
    it->second->timedOut = true;
    it->second->reply->abort(); // finishes the reply, which lands in onFinished
}

// Ends one exchange, then goes one of three ways: follow a redirect, try again, or complete. The
// first two keep the entry in requests_ and the running slot, so a queued request cannot slip in
// between.
void HttpClient::onFinished(RequestId id) {
    const auto it = requests_.find(id);
    if (it == requests_.end() || !it->second->reply) {
        return;
    }
    Pending& pending = *it->second;
    QNetworkReply* reply = pending.reply;
    pending.reply = nullptr;
    Clock::current().cancel(pending.timer);
    pending.timer = 0;
    reply->disconnect(this);
    // Deletion is deferred because this runs inside the reply's own signal; the code below can
    // still read from it.
    reply->deleteLater();

    HttpResponse response;
    response.attempts = pending.attempts;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 0 means that no HTTP status arrived, as when the connection failed.
    response.statusCode = status.isValid() ? status.toInt() : 0;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.add(name, value);
    }
    response.body = reply->readAll();
    response.url = reply->url();
    response.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    response.error = TransportError::fromReply(*reply, pending.timedOut);

    // With 20 hops already recorded, the next redirect answer fails this test and is handed back
    // with its own status. The same happens when Location is missing or invalid.
    if (pending.request.redirectRule == RedirectRule::Follow && !response.error.isError() &&
        isRedirectStatus(response.statusCode) && pending.redirects.size() < kMaxRedirects) {
        const QByteArray location = reply->rawHeader("Location");
        // A relative Location is taken against the URL of this reply: "/b" keeps its scheme and
        // host and replaces the path.
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
        if (!location.isEmpty() && target.isValid()) {
            // Qt's own redirect policy is switched off in issue(), so the rule against leaving
            // https is kept here. Going from http to https is allowed.
            if (reply->url().scheme() == u"https" && target.scheme() != u"https") {
                response.error = {TransportError::Kind::Tls, kInsecureRedirectMessage};
                response.redirects = pending.redirects;
                complete(id, std::move(response));
                return;
            }
            pending.redirects.append({response.statusCode, location});
            // Kept in the Pending, so a retry after a failed hop goes on from this URL and not
            // from the first one.
            pending.url = target;
            // A 303, and a 301 or 302 after a POST, go on as a GET without a body.
            if (response.statusCode == 303 ||
                (response.statusCode <= 302 && pending.method == HttpMethod::Post)) {
                // Dropping the body also drops its content type, so issue() adds no Content-Type
                // to the GET. A 307 or 308 does not come here and repeats the method and body as
                // they were.
                pending.method = HttpMethod::Get;
                pending.body = {};
            }
            issue(pending);
            return;
        }
    }
    response.redirects = pending.redirects;
    // Only a full 200 is kept; an error page or a partial answer must not be served later as the
    // stored one.
    if (response.statusCode == 200 && !response.error.isError() && writesCache(pending.request)) {
        pending.request.cache->storeData(cacheKeyOf(pending.request), response.body);
    }

    // With maxAttempts 3, failures of attempts 1 and 2 are sent again at once and the third goes
    // to the caller.
    if (response.error.isRetryable() && pending.attempts < pending.request.maxAttempts) {
        startAttempt(pending);
        return;
    }
    complete(id, std::move(response));
}

// The one way out for requests that were not cancelled. The books are put in order before the
// callback runs, so the callback may send or cancel requests itself.
void HttpClient::complete(RequestId id, HttpResponse response) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) {
        return;
    }
    const std::shared_ptr<Pending> pending = it->second;
    requests_.erase(it);
    if (pending->started) {
        --running_;
    }
    if (pending->ownerKey) {
        // Comes after the erase, because releaseOwner() looks through requests_ for other requests
        // of this owner.
        releaseOwner(pending->ownerKey);
    }
    startQueued();
    // An owner on another thread may be gone before its destroyed signal got here.
    if (pending->ownerKey && pending->request.owner.isNull() && !pending->reportCancel) {
        return;
    }
    if (pending->callback) {
        pending->callback(response);
    }
}

void HttpClient::stopAttempt(Pending& pending) {
    Clock::current().cancel(pending.timer);
    pending.timer = 0;
    if (QNetworkReply* reply = pending.reply) {
        // Cleared and disconnected before abort(), which signals finished: onFinished() would
        // otherwise treat the cancel as a failure and might retry it. onTimeout() leaves the
        // signal connected because it wants that path.
        pending.reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpClient::cancel(RequestId id) {
    onMainThread([this, id] { cancelOnMainThread(id); });
}

// Callers that cancel several requests pass false for `startNext` and start the queue themselves
// afterwards.
void HttpClient::cancelOnMainThread(RequestId id, bool startNext) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) {
        return;
    }
    const std::shared_ptr<Pending> pending = it->second;
    requests_.erase(it);
    // Finds something only for a request still waiting; startQueued() has already taken out the id
    // of a running one.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), id), queue_.end());
    if (pending->started) {
        stopAttempt(*pending);
        --running_;
    }
    if (pending->ownerKey) {
        releaseOwner(pending->ownerKey);
    }
    if (startNext) {
        startQueued();
    }
    if (pending->reportCancel && pending->callback) {
        pending->callback(cancelledResponse(pending->url, pending->attempts));
    }
}

void HttpClient::cancelAll(const QObject* owner) {
    if (!owner) {
        return;
    }
    onMainThread([this, owner] { cancelAllOnMainThread(owner); });
}

void HttpClient::cancelAllOnMainThread(const QObject* owner) {
    // Ids are collected first because each cancel erases from requests_, which would upset the
    // loop over it.
    std::vector<RequestId> ids;
    for (const auto& [id, pending] : requests_) {
        if (pending->ownerKey == owner) {
            ids.push_back(id);
        }
    }
    // All of them go before the queue moves, or a queued one of the same owner would start.
    for (const RequestId id : ids) {
        cancelOnMainThread(id, false);
    }
    startQueued();
}

// One connection serves all the requests of an owner. It lasts until the owner is destroyed or
// releaseOwner() finds none of them left.
void HttpClient::watchOwner(QObject* owner) {
    if (!owner || watchedOwners_.count(owner)) {
        return;
    }
    watchedOwners_[owner] = connect(owner, &QObject::destroyed, this, [this, owner] {
        // Erased first, so that releaseOwner(), reached through the cancels below, finds no
        // connection left to undo. From here the pointer serves for comparison alone.
        watchedOwners_.erase(owner);
        cancelAllOnMainThread(owner);
    });
}

void HttpClient::releaseOwner(const QObject* owner) {
    const bool inUse = std::any_of(requests_.begin(), requests_.end(), [owner](const auto& entry) {
        return entry.second->ownerKey == owner;
    });
    if (inUse) {
        return;
    }
    if (const auto it = watchedOwners_.find(owner); it != watchedOwners_.end()) {
        disconnect(it->second);
        watchedOwners_.erase(it);
    }
}

// Both branches ask for cancels to be reported, since a cancel that stayed silent would leave the
// caller blocked.
HttpResponse HttpClient::sendAndWait(HttpRequest request) {
    if (QThread::currentThread() == thread()) {
        std::optional<HttpResponse> result;
        QEventLoop loop;
        enqueue(
            std::move(request),
            [&](const HttpResponse& response) {
                result = response;
                loop.quit();
            },
            true);
        // The callback may already have run inside enqueue(), as when the owner is gone. quit() on
        // a loop that has not started has no effect, so exec() would then never return.
        if (!result) {
            loop.exec();
        }
        return *result;
    }
    const auto waiter = std::make_shared<Waiter>();
    // Held here: the client may be gone when the wait ends.
    const std::shared_ptr<Waiters> waiters = waiters_;
    {
        const std::lock_guard lock(waiters->mutex);
        if (waiters->closing) {
            return cancelledResponse(request.effectiveUrl(), 0);
        }
        waiters->waiting.push_back(waiter);
    }
    // The callback holds its own reference to the waiter, so it does not depend on this stack
    // frame.
    enqueue(
        std::move(request), [waiter](const HttpResponse& response) { waiter->finish(response); },
        true);
    HttpResponse result;
    {
        std::unique_lock lock(waiter->mutex);
        // The condition is tested before sleeping, so an answer that came earlier is not missed,
        // and again after each wake-up.
        waiter->done.wait(lock, [&] { return waiter->result.has_value(); });
        result = *waiter->result;
    }
    // Taken only after the waiter's own lock is released. The destructor locks the list first and
    // then each waiter, so holding both here in the opposite order could deadlock.
    const std::lock_guard lock(waiters->mutex);
    std::erase(waiters->waiting, waiter);
    return result;
}

int HttpClient::runningCount() const {
    return running_;
}

int HttpClient::queuedCount() const {
    // Counts just what waits for a slot. Requests with a posted answer from the store or a posted
    // error are in requests_ but not here.
    return int(queue_.size());
}

// Calls posted from one thread run in the order they were made, so a worker's cancel() cannot
// overtake its own send(). Qt drops posted calls when the client is destroyed, so `this` stays
// valid inside them.
void HttpClient::onMainThread(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) {
        fn();
    } else {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    }
}

} // namespace platform
