#pragma once
// For the Wi-Fi upload tests: a plain HTTP client over a loopback socket (so that requests can
// carry any version, host, origin or length, and bodies can arrive in parts), multipart body
// builders, and a free port.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>

namespace wifitest {

constexpr char kBoundary[] = "----zozuruBoundary7MA4YWxkTrZu0gW";

inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Reply {
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
};

inline Reply parseReply(const QByteArray& raw) {
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        return reply;
    }
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    reply.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
    }
    reply.body = raw.mid(end + 4);
    return reply;
}

// One connection: writes what it is given, and reads the reply until the server closes.
class Connection {
public:
    explicit Connection(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }

    bool isConnected() {
        return socket_.state() == QAbstractSocket::ConnectedState || socket_.waitForConnected(3000);
    }

    void send(const QByteArray& bytes) {
        if (!isConnected()) {
            return;
        }
        socket_.write(bytes);
        while (socket_.bytesToWrite() > 0 && socket_.waitForBytesWritten(5000)) {
        }
    }

    // Ends the sending side, as a client whose body is done (or cut).
    void shutdownWrite() { ::shutdown(int(socket_.socketDescriptor()), SHUT_WR); }

    Reply reply(int timeoutMs = 10000) {
        QByteArray raw;
        QElapsedTimer timer;
        timer.start();
        while (socket_.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
            if (socket_.waitForReadyRead(100)) {
                raw += socket_.readAll();
                const Reply parsed = parseReply(raw);
                const qsizetype length = parsed.header("content-length").toLongLong();
                if (parsed.status != 0 && parsed.headers.contains("content-length") &&
                    parsed.body.size() >= length) {
                    return parsed;
                }
            }
        }
        raw += socket_.readAll();
        return parseReply(raw);
    }

private:
    QTcpSocket socket_;
};

struct Request {
    QByteArray method = "GET";
    QByteArray path = "/files";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray version = "HTTP/1.1";
    QByteArray host;   // empty: "127.0.0.1:<port>"
    QByteArray origin; // empty: the server's own origin on a POST
    bool withLength = true;
    QByteArray contentLength; // empty: the body's length

    void add(const QByteArray& name, const QByteArray& value) {
        headers.append(qMakePair(name, value));
    }

    QByteArray bytes(quint16 port) const {
        const QByteArray own = "127.0.0.1:" + QByteArray::number(port);
        QByteArray out = method + ' ' + path + ' ' + version + "\r\n";
        out += "Host: " + (host.isEmpty() ? own : host) + "\r\n";
        if (method == "POST" && origin != "-") {
            out += "Origin: " + (origin.isEmpty() ? "http://" + own : origin) + "\r\n";
        }
        for (const auto& [name, value] : headers) {
            out += name + ": " + value + "\r\n";
        }
        if (withLength && (method == "POST" || !body.isEmpty())) {
            out += "Content-Length: " +
                   (contentLength.isEmpty() ? QByteArray::number(body.size()) : contentLength) +
                   "\r\n";
        }
        out += "Connection: close\r\n\r\n";
        return out + body;
    }
};

inline Reply exchange(quint16 port, const Request& request) {
    Connection connection(port);
    connection.send(request.bytes(port));
    return connection.reply();
}

inline Reply get(quint16 port, const QByteArray& path) {
    Request request;
    request.path = path;
    return exchange(port, request);
}

inline QByteArray multipartType() {
    return QByteArray("multipart/form-data; boundary=") + kBoundary;
}

// A body with the file part first (field "newfile" unless told), then `after` (other parts
// and the closing boundary) as given.
inline QByteArray fileBody(const QByteArray& fileName, const QByteArray& content,
                           const QByteArray& field = "newfile") {
    return QByteArray("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + field +
           "\"; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
           content + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nafter the file\r\n--" +
           kBoundary + "--\r\n";
}

inline Request upload(const QByteArray& fileName, const QByteArray& content) {
    Request request;
    request.method = "POST";
    request.path = "/files";
    request.body = fileBody(fileName, content);
    request.add("Content-Type", multipartType());
    return request;
}

inline Request deletion(const QByteArray& path) {
    Request request;
    request.method = "POST";
    request.path = path;
    request.body = "_method=delete";
    request.add("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

// Bytes that repeat no pattern a boundary could match by chance, with carriage returns and
// dashes among them.
inline QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const char options[] = {'\r', '\n', '-', char(state & 0xff)};
        bytes[i] = options[(state >> 8) % 4];
    }
    return bytes;
}

} // namespace wifitest
