/*
 * Sends queued requests one after another, so that the next leaves only after the one before it
 * has been answered and reported. startNext() moves the front of waiting into running and sends
 * it; the client's callback enters complete(), which reports the result and calls startNext()
 * again. This state lives in a shared Core rather than in the queue object, so a late callback
 * finds an expired weak pointer, and a handler may destroy the queue while complete() is still at
 * work.
 */
#include "platform/net/HttpRequestQueue.h"

#include "platform/net/HttpClient.h"

#include <deque>

namespace platform {

struct HttpRequestQueue::Core : std::enable_shared_from_this<Core> {
    QVariantMap userInfo;
    RequestHandler didFinish;
    RequestHandler didFail;
    QueueHandler didFinishQueue;
    std::deque<Request> waiting;
    Request running;
    HttpClient::RequestId runningId = 0;
    bool started = false;

    void startNext() {
        if (!started || running || waiting.empty()) {
            return;
        }
        running = waiting.front();
        waiting.pop_front();
        // The answer never comes before send() returns, so the id is set in time.
        const std::weak_ptr<Core> weak = weak_from_this();
        const Request sent = running;
        runningId = HttpClient::shared().send(sent->request, [weak, sent](const HttpResponse& r) {
            if (const auto core = weak.lock()) {
                core->complete(sent, r);
            }
        });
    }

    void complete(const Request& request, const HttpResponse& response) {
        // An answer for a request that cancelAll() has already dropped ends here, unreported.
        if (running != request) {
            return;
        }
        // Kept alive through the handlers, which may drop the queue.
        const std::shared_ptr<Core> self = shared_from_this();
        // Cleared before the handler runs, so the handler sees this request as done and a
        // cancelAll() from it does not reach it.
        running.reset();
        runningId = 0;
        request->response = response;
        // Copied, since the handler may replace itself through a setter while it runs.
        const RequestHandler handler = response.error.isError() ? didFail : didFinish;
        if (handler) {
            handler(request);
        }
        startNext();
        // Requests the handler added are in waiting by now and startNext() has taken the first, so
        // the queue reports only when none is left.
        if (!running && waiting.empty() && didFinishQueue) {
            didFinishQueue();
        }
    }

    void cancelAll() {
        waiting.clear();
        if (running) {
            // Emptied before the client is told, so an answer delivered during cancel() would fail
            // the check in complete().
            running.reset();
            // At the end of the process the client may be gone before the queue.
            if (runningId != 0 && !HttpClient::sharedIsGone()) {
                HttpClient::shared().cancel(runningId);
            }
            runningId = 0;
        }
    }
};

HttpRequestQueue::HttpRequestQueue(QVariantMap userInfo)
    : core_(std::make_shared<Core>()) {
    core_->userInfo = std::move(userInfo);
}

HttpRequestQueue::~HttpRequestQueue() {
    core_->cancelAll();
}

const QVariantMap& HttpRequestQueue::userInfo() const {
    return core_->userInfo;
}

void HttpRequestQueue::setRequestDidFinish(RequestHandler handler) {
    core_->didFinish = std::move(handler);
}

void HttpRequestQueue::setRequestDidFail(RequestHandler handler) {
    core_->didFail = std::move(handler);
}

void HttpRequestQueue::setQueueDidFinish(QueueHandler handler) {
    core_->didFinishQueue = std::move(handler);
}

void HttpRequestQueue::addOperation(Request request) {
    if (request) {
        core_->waiting.push_back(std::move(request));
    }
}

void HttpRequestQueue::go() {
    core_->started = true;
    core_->startNext();
}

bool HttpRequestQueue::isStarted() const {
    return core_->started;
}

void HttpRequestQueue::cancelAllOperations() {
    core_->cancelAll();
}

std::vector<HttpRequestQueue::Request> HttpRequestQueue::operations() const {
    std::vector<Request> requests;
    if (core_->running) {
        requests.push_back(core_->running);
    }
    requests.insert(requests.end(), core_->waiting.begin(), core_->waiting.end());
    return requests;
}

int HttpRequestQueue::requestsCount() const {
    return int(core_->waiting.size()) + (core_->running ? 1 : 0);
}

} // namespace platform
