/*
 * Tests the scripted test server itself over a raw socket, so that status lines, framing and
 * closing are seen as bytes and not through an HTTP client. A case scripts replies by path, opens
 * a RawClient and calls exchange, which writes bytes and gathers the answer until a predicate such
 * as answers or endsWith holds. The server's request list and counters then show its side of the
 * same exchange. A request enters that list only when its body is complete.
 */
#include "tests/support/LoopbackHttpServer.h"

#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

namespace loopbackhttpservertest {

using Server = testsupport::LoopbackHttpServer;

namespace {

// A raw client: sends bytes, collects what comes back until the server has said `until`
// (or closed the connection).
class RawClient {
public:
    // Waits up to two seconds and keeps the outcome, because gtest's ASSERT macros cannot be used
    // in a constructor. The cases therefore assert connected() before they send anything.
    explicit RawClient(const Server& server) {
        socket_.connectToHost(QHostAddress::LocalHost, server.port());
        connected_ = socket_.waitForConnected(2000);
    }
    bool connected() const { return connected_; }
    // The predicate sees all bytes gathered since the previous exchange, not just the latest
    // piece. A closed connection ends the wait too, and a wait that gives up is not reported, so
    // callers judge by the bytes returned.
    QByteArray exchange(const QByteArray& bytes,
                        const std::function<bool(const QByteArray&)>& until) {
        socket_.write(bytes);
        testsupport::waitUntil([&] {
            received_ += socket_.readAll();
            return until(received_) || socket_.state() == QAbstractSocket::UnconnectedState;
        });
        received_ += socket_.readAll();
        // Hands the bytes out and empties the buffer, so the next exchange on this connection
        // starts without the earlier answer.
        return std::exchange(received_, {});
    }
    bool closed() {
        return testsupport::waitUntil(
            [&] { return socket_.state() == QAbstractSocket::UnconnectedState; });
    }

private:
    QTcpSocket socket_;
    QByteArray received_;
    bool connected_ = false;
};

// Counts the version text that opens a status line, which none of the scripted bodies contains.
std::function<bool(const QByteArray&)> answers(int count) {
    return [count](const QByteArray& got) { return got.count("HTTP/1.1 ") >= count; };
}

std::function<bool(const QByteArray&)> endsWith(const QByteArray& tail) {
    return [tail](const QByteArray& got) { return got.endsWith(tail); };
}

} // namespace

TEST(LoopbackHttpServer, AnswersRangesOverAScriptedBody) {
    Server server;
    server.setReply("/file", Server::Reply::rangeable("0123456789"));
    struct Case {
        QByteArray range;
        QByteArray statusLine;
        QByteArray contentRange;
        QByteArray body;
    };
    // Both ends of a range are included, so 2-5 gives four bytes. An open end runs to the last
    // byte, an end past it is cut (8-100 becomes 8-9), and -3 means the last three. A start at the
    // length, or an end before the start, gets 416 with the bare length, and an unknown unit is
    // ignored in favour of the whole body.
    const Case cases[] = {
        {"bytes=2-5", "HTTP/1.1 206 Partial Content", "bytes 2-5/10", "2345"},
        {"bytes=7-", "HTTP/1.1 206 Partial Content", "bytes 7-9/10", "789"},
        {"bytes=8-100", "HTTP/1.1 206 Partial Content", "bytes 8-9/10", "89"},
        {"bytes=-3", "HTTP/1.1 206 Partial Content", "bytes 7-9/10", "789"},
        {"bytes=10-", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", ""},
        {"bytes=5-2", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", ""},
        {"pages=1-2", "HTTP/1.1 200 OK", "", "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        RawClient client(server);
        ASSERT_TRUE(client.connected());
        const QByteArray got =
            client.exchange("GET /file HTTP/1.1\r\nHost: x\r\nRange: " + c.range + "\r\n\r\n",
                            endsWith("\r\n\r\n" + c.body));
        EXPECT_TRUE(got.startsWith(QByteArray(c.statusLine + "\r\n"))) << got.toStdString();
        if (!c.contentRange.isEmpty()) {
            EXPECT_TRUE(got.contains(QByteArray("\r\nContent-Range: " + c.contentRange + "\r\n")));
        }
        EXPECT_TRUE(
            got.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(c.body.size()))));
        EXPECT_TRUE(got.endsWith(QByteArray("\r\n\r\n" + c.body)));
    }
}

TEST(LoopbackHttpServer, ReadsSeveralRequestsOnOneConnectionWithEachBodyKind) {
    Server server;
    server.setReply("/a", Server::Reply::ok("A"));
    server.setReply("/b", Server::Reply::ok("B"), "POST");
    RawClient client(server);
    ASSERT_TRUE(client.connected());
    // Sent in one write, split only by the framing.
    const QByteArray got =
        client.exchange("GET /a?x=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                        "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\nhello world"
                        "POST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "5\r\nchunk\r\n7;ext=1\r\ned body\r\n0\r\nTrailer: t\r\n\r\n"
                        "GET /b HTTP/1.1\r\nHost: x\r\n\r\n",
                        answers(4));
    EXPECT_EQ(got.count("HTTP/1.1 200 OK"), 3);
    EXPECT_EQ(got.count("HTTP/1.1 404 Not Found"), 1); // /b is scripted for POST only

    const QList<Server::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 4);
    // The target keeps the query while path() drops it, and the reply scripted for /a was found by
    // the path alone.
    EXPECT_EQ(seen[0].target, "/a?x=1");
    EXPECT_EQ(seen[0].path(), "/a");
    EXPECT_EQ(seen[0].query(), "x=1");
    EXPECT_EQ(seen[1].body, "hello world");
    EXPECT_EQ(seen[2].body, "chunked body");
    EXPECT_EQ(seen[3].method, "GET");
    for (const Server::Request& r : seen) {
        // Connections are numbered from 1, and the four requests share the first.
        EXPECT_EQ(r.connection, 1);
    }
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(LoopbackHttpServer, WaitsForTheWholeBodyAndHonoursExpectContinue) {
    Server server;
    server.setReply("/up", Server::Reply::ok("stored"));
    RawClient client(server);
    ASSERT_TRUE(client.connected());
    // Sends three of the six announced bytes. The interim answer has to come on the strength of
    // the headers, and the request stays unrecorded while its body is short.
    const QByteArray interim = client.exchange(
        "PUT /up HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\nExpect: 100-continue\r\n\r\nabc",
        endsWith("\r\n\r\n"));
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_TRUE(server.requests().isEmpty());
    const QByteArray final = client.exchange("def", endsWith("stored"));
    EXPECT_TRUE(final.startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().body, "abcdef");
}

TEST(LoopbackHttpServer, HeldRepliesWaitForReleaseAndDropsCloseTheConnection) {
    Server server;
    Server::Reply slow = Server::Reply::ok("finally");
    slow.hold = true;
    server.setReply("/slow", slow);
    Server::Reply cut = Server::Reply::ok("0123456789");
    // The headers still announce ten bytes, but the connection closes after four, as when a
    // transfer is cut off midway.
    cut.dropAfterBodyBytes = 4;
    server.setReply("/cut", cut);

    RawClient held(server);
    ASSERT_TRUE(held.connected());
    // The predicate ignores the bytes and watches the server: the exchange ends once the reply is
    // held, and by then nothing may have been sent.
    EXPECT_TRUE(held.exchange("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n",
                              [&](const QByteArray&) { return server.heldCount() == 1; })
                    .isEmpty());
    EXPECT_EQ(server.inFlight(), 1);
    server.releaseHeld();
    // Writes nothing and only collects the reply just released.
    EXPECT_TRUE(held.exchange({}, endsWith("finally")).endsWith("finally"));
    EXPECT_EQ(server.inFlight(), 0);

    RawClient dropped(server);
    ASSERT_TRUE(dropped.connected());
    const QByteArray got =
        dropped.exchange("GET /cut HTTP/1.1\r\nHost: x\r\n\r\n", endsWith("0123"));
    EXPECT_TRUE(got.contains("Content-Length: 10\r\n"));
    EXPECT_TRUE(got.endsWith("\r\n\r\n0123"));
    EXPECT_TRUE(dropped.closed());
}

TEST(LoopbackHttpServer, RefusesWhatIsNotHttp) {
    Server server;
    RawClient client(server);
    ASSERT_TRUE(client.connected());
    // The length is passed because the last byte is zero. No request can be read from these bytes,
    // so the server answers 400, closes the connection and records nothing.
    const QByteArray got = client.exchange(QByteArray("\x16\x03\x01\x02\x00", 5), answers(1));
    EXPECT_TRUE(got.startsWith("HTTP/1.1 400 Bad Request"));
    EXPECT_TRUE(client.closed());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace loopbackhttpservertest
