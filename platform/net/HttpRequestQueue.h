#pragma once
// A queue of HTTP requests run one at a time, in the order added, through the shared
// HttpClient. Each request carries bookkeeping of its own (never sent); the queue tells its
// owner when a request got an answer (any HTTP status), when it failed in transport, and when
// the queue ran empty. A failed request does not cancel the others; a cancelled one reports
// nothing. Main thread only; the handlers may add or cancel requests.

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// One request of an HttpRequestQueue and, once it is done, its answer.
struct QueuedHttpRequest {
    HttpRequest request;
    // The owner's bookkeeping; never sent.
    QVariantMap userInfo;
    HttpResponse response;
};

class HttpRequestQueue {
public:
    using Request = std::shared_ptr<QueuedHttpRequest>;
    using RequestHandler = std::function<void(const Request&)>;
    using QueueHandler = std::function<void()>;

    explicit HttpRequestQueue(QVariantMap userInfo = {});
    // Cancels what is still queued or running.
    ~HttpRequestQueue();
    HttpRequestQueue(const HttpRequestQueue&) = delete;
    HttpRequestQueue& operator=(const HttpRequestQueue&) = delete;

    const QVariantMap& userInfo() const;
    void setRequestDidFinish(RequestHandler handler);
    void setRequestDidFail(RequestHandler handler);
    void setQueueDidFinish(QueueHandler handler);

    // Appends a request; it waits until the queue is started (go) and the ones before it
    // are done.
    void addOperation(Request request);
    // Starts the queue; a started queue stays started, so later requests run on their own.
    void go();
    bool isStarted() const;
    // Ends every queued and running request without a report.
    void cancelAllOperations();
    // The requests not done yet: the running one first, then the waiting ones in order.
    std::vector<Request> operations() const;
    int requestsCount() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace platform
