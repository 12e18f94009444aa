#pragma once
// What the server API tests share: the server root pointed at a test server for one test, a
// recording channel owner, counters of app-wide events, and a short settle.

#include "src/net/NetError.h"
#include "src/net/QVHttpRequestDelegate.h"

#include "platform/core/NotificationCenter.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace netapi {

// Sets an environment variable for the life of the guard, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name)
        , old_(qgetenv(name))
        , had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// ZOZURU_SERVER set to the root of a loopback server.
inline ScopedEnv serverRoot(const testsupport::LoopbackHttpServer& server) {
    QString root = server.url().toString();
    root.chop(1); // the trailing "/"
    return ScopedEnv("ZOZURU_SERVER", root.toUtf8());
}

// A root where nothing listens: every request fails in transport.
QByteArray closedRoot();

// Pumps events for a short, bounded while to show that something does NOT happen.
inline void settle() {
    testsupport::waitUntil([] { return false; }, 150);
}

// Counts posts of one notification and keeps the last one.
class NotificationCounter {
public:
    explicit NotificationCounter(const char* name);
    int count() const { return *count_; }
    const platform::Notification& last() const { return *last_; }

private:
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
    std::shared_ptr<platform::Notification> last_ = std::make_shared<platform::Notification>();
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// A channel owner that records what it hears.
class RecordingOwner : public QVHttpRequestDelegate {
public:
    struct Failure {
        QVariant reply;
        NetError error;
    };

    void httpRequest(QVHttpRequest&, const QVariantMap& responseData) override {
        successes.push_back(responseData);
    }
    void httpRequest(QVHttpRequest&, const QVariant& responseData,
                     const NetError& errorMsg) override {
        failures.push_back({responseData, errorMsg});
    }
    void didCancelNetwork(QVHttpRequest&, QVNetwork&) override { ++cancels; }

    int outcomes() const { return int(successes.size() + failures.size()); }
    bool waitForOutcome(int n = 1) {
        return testsupport::waitUntil([&] { return outcomes() >= n; });
    }

    std::vector<QVariantMap> successes;
    std::vector<Failure> failures;
    int cancels = 0;
};

// A reply that is JSON text.
testsupport::LoopbackHttpServer::Reply json(const QByteArray& body);
// A connection closed in the middle of the answer: a transport failure.
testsupport::LoopbackHttpServer::Reply dropped();

} // namespace netapi
