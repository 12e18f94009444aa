#pragma once
// The app's HTTP client: one QNetworkAccessManager on the main thread with a request queue,
// time-outs on the platform clock, retries of transport failures, cancellation by id or by
// owner, the shared cookie store and the disk cache.

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class HttpClient : public QObject {
    Q_OBJECT

public:
    using RequestId = std::uint64_t; // never 0
    // Runs on the main thread.
    using Callback = std::function<void(const HttpResponse&)>;

    static constexpr int kDefaultMaxConcurrentRequests = 6;

    // Made on first use (best on the main thread); lives on the main thread and uses
    // CookieStore::shared() and HttpDiskCache::shared().
    static HttpClient& shared();
    // True once the application object's teardown has begun deleting the shared client: a
    // worker thread must not reach for shared() then (its sendAndWait could never be answered).
    static bool sharedIsGone();

    HttpClient();
    ~HttpClient() override;

    // The User-Agent of every request that does not set its own. Safe from any thread.
    void setUserAgent(const QString& userAgent);
    QString userAgent() const;

    // At most `count` (at least 1) requests run at once; the others wait in the order sent.
    // Safe from any thread.
    void setMaxConcurrentRequests(int count);
    int maxConcurrentRequests() const { return maxConcurrent_.load(); }

    // Queues `request`; `callback` runs once on the main thread with the answer or the
    // transport error, never before send() returns. A cancelled request's callback is never
    // called: not after cancel()/cancelAll() on the main thread, nor after its owner is
    // destroyed. Safe from any thread: calls from elsewhere are carried to the main thread.
    RequestId send(HttpRequest request, Callback callback);
    // Ends a queued or running request without calling its callback. Unknown ids are ignored.
    // From another thread the cancel takes effect when the main thread handles it.
    void cancel(RequestId id);
    // Cancels every request sent with `owner`.
    void cancelAll(const QObject* owner);

    // Sends and blocks until the answer. From a worker thread it waits for the main thread
    // (so the main thread must not be waiting on that worker). On the main thread it runs a
    // local event loop until the answer arrives. A cancelled request answers with a
    // Cancelled transport error, and so do the workers still waiting when the client goes
    // (the app quitting): a worker thread never outwaits the client.
    HttpResponse sendAndWait(HttpRequest request);

    // Requests running / waiting (main thread).
    int runningCount() const;
    int queuedCount() const;

    // The manager the client sends through, with the cookie store and disk cache set; for
    // other network users such as FileDownload. Main thread only. A change of the trusted
    // authorities (TrustedCertificates) brings a new manager, with no connection made under
    // the old ones; take it anew for each request rather than keeping it.
    QNetworkAccessManager& networkAccessManager();

private:
    struct Pending;
    struct Waiter;

    RequestId enqueue(HttpRequest request, Callback callback, bool reportCancel);
    void accept(std::shared_ptr<Pending> pending);
    void startQueued();
    void startAttempt(Pending& pending);
    // Sends the current attempt to the pending URL (again after a redirect).
    void issue(Pending& pending);
    void onTimeout(RequestId id);
    void onFinished(RequestId id);
    void complete(RequestId id, HttpResponse response);
    void cancelOnMainThread(RequestId id, bool startNext = true);
    void cancelAllOnMainThread(const QObject* owner);
    void watchOwner(QObject* owner);
    // Stops watching an owner that has no request left.
    void releaseOwner(const QObject* owner);
    void stopAttempt(Pending& pending);
    // Runs `fn` on the main thread: now when called there, else queued.
    void onMainThread(std::function<void()> fn);

    // Deletes the retired managers whose last reply has gone.
    void dropIdleRetiredManagers();

    std::unique_ptr<QNetworkAccessManager> manager_;
    // The extra authorities manager_ was made under (their digests).
    QByteArray managerTrust_;
    // Managers made under other authorities, kept while replies of theirs live.
    std::vector<std::unique_ptr<QNetworkAccessManager>> retiredManagers_;
    std::atomic<RequestId> nextId_{1};
    std::atomic<int> maxConcurrent_{kDefaultMaxConcurrentRequests};
    mutable std::mutex userAgentMutex_;
    QString userAgent_;
    // Workers blocked in sendAndWait; the client answers them when it goes. Shared with the
    // workers, which leave it after the client has gone.
    struct Waiters;
    std::shared_ptr<Waiters> waiters_;

    // Main thread only.
    std::deque<RequestId> queue_;
    std::map<RequestId, std::shared_ptr<Pending>> requests_; // queued and running
    int running_ = 0;
    std::map<const QObject*, QMetaObject::Connection> watchedOwners_;
};

} // namespace platform
