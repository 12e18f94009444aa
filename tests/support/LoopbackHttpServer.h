#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests: replies per path and method, replies held
// until released, dropped connections, byte ranges, redirects, and a record of every request
// it read (method, target, headers, body) with helpers to read form and multipart bodies.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Reply {
        int status = 200;
        QList<Header> headers; // Content-Length is added unless given here
        QByteArray body;
        bool hold = false;            // answer only when the test calls releaseHeld()
        int dropAfterBodyBytes = -1;  // >= 0: send the head and that many body bytes, then close
        bool dropBeforeReply = false; // close the connection without a word
        bool ranges = false; // answer "Range: bytes=a-b", "a-" and "-n" over `body` (206, 416)

        static Reply ok(const QByteArray& body, const QByteArray& contentType = "text/plain");
        static Reply withStatus(int status, const QByteArray& body = {});
        static Reply redirect(const QUrl& location, int status = 302);
        static Reply rangeable(const QByteArray& body);
        Reply& header(const QByteArray& name, const QByteArray& value);
    };

    struct Part {
        QList<Header> headers;
        QByteArray name;
        QByteArray fileName;
        QByteArray contentType;
        QByteArray data;
        bool hasFileName = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path with query, as sent
        QList<Header> headers;
        QByteArray body;
        int connection = 0; // which connection carried it, counted from 1

        QByteArray path() const;
        QByteArray query() const;
        // First header of that name (any case); empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // Fields of an application/x-www-form-urlencoded body, or of the query when the
        // body is empty.
        QList<QPair<QString, QString>> formFields() const;
        // The parts of a multipart/form-data body; empty when it is not one or is malformed.
        std::vector<Part> multipartParts() const;
    };

    // Listens at once on a free port of 127.0.0.1.
    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // Scripts the reply for a path (without query), for one method or (empty) any method.
    void setReply(const QString& path, const Reply& reply, const QByteArray& method = {});
    // Replies given in turn; the last one repeats.
    void setReplies(const QString& path, const QList<Reply>& replies,
                    const QByteArray& method = {});
    void setRedirect(const QString& from, const QString& to, int status = 302);

    QList<Request> requests() const { return requests_; }
    QList<Request> requests(const QString& path) const;
    int requestCount(const QString& path) const { return int(requests(path).size()); }
    int connectionCount() const { return connectionsAccepted_; }

    // Requests read but not yet answered (held ones included), now and at most so far.
    int inFlight() const { return inFlight_; }
    int maxInFlight() const { return maxInFlight_; }

    int heldCount() const { return int(held_.size()); }
    // Answers the oldest `count` held requests (all when negative) whose connection is open.
    void releaseHeld(int count = -1);

    static QByteArray reasonPhrase(int status);

private:
    struct Connection;
    struct Held;

    void onNewConnection();
    void readRequests(Connection& connection);
    void dispatch(Connection& connection, Request request);
    void respond(Connection& connection, const Request& request, const Reply& reply);
    void closeConnection(QTcpSocket* socket);
    // Answers a request it cannot read, then closes the connection.
    void refuse(Connection& connection, int status);
    Reply scriptedReply(const Request& request);

    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    std::map<QByteArray, QList<Reply>> scripts_; // key: method + ' ' + path
    QList<Request> requests_;
    std::vector<std::unique_ptr<Held>> held_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
    int connectionsAccepted_ = 0;
};

} // namespace testsupport
