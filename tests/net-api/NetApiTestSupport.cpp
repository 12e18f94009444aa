#include "tests/net-api/NetApiTestSupport.h"

#include "tests/support/ClosedPort.h"

namespace netapi {

QByteArray closedRoot() {
    // Held for the whole program, for the roots made from it may be used at any time later.
    static const testsupport::ClosedPort closed;
    return QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(closed.port());
}

NotificationCounter::NotificationCounter(const char* name) {
    auto count = count_;
    auto last = last_;
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), nullptr, [count, last](const platform::Notification& n) {
            ++*count;
            *last = n;
        });
}

testsupport::LoopbackHttpServer::Reply json(const QByteArray& body) {
    return testsupport::LoopbackHttpServer::Reply::ok(body, "application/json");
}

testsupport::LoopbackHttpServer::Reply dropped() {
    // Part of an answer, then the connection closes: a failure the HTTP stack does not send
    // again by itself, as it may for a connection closed before any answer.
    testsupport::LoopbackHttpServer::Reply reply = json(R"({"code":"0"})");
    reply.dropAfterBodyBytes = 2;
    return reply;
}

} // namespace netapi
