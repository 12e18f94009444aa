#include "tests/support/LoopbackHttpServer.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <optional>

namespace testsupport {

namespace {

// Bounds the buffer while the blank line that ends the headers has not come; past it the client
// gets a 431. Bodies have no such limit.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins when a header is repeated. An absent header gives nullopt, which differs
// from one that is present but empty.
std::optional<QByteArray> findHeader(const QList<LoopbackHttpServer::Header>& headers,
                                     QByteArrayView name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// A parameter of a header value such as `form-data; name="a"; filename="b"`.
std::optional<QByteArray> headerParameter(const QByteArray& value, QByteArrayView name) {
    const QList<QByteArray> pieces = value.split(';');
    // Starts at 1 because piece 0 is the main value, such as form-data, and not a parameter.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || !sameName(piece.left(eq).trimmed(), name)) {
            continue;
        }
        QByteArray v = piece.mid(eq + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends with one, from being cut
        // to a negative length.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
            v = v.mid(1, v.size() - 2);
        }
        return v;
    }
    return std::nullopt;
}

QList<LoopbackHttpServer::Header> parseHeaderLines(const QByteArray& block) {
    QList<LoopbackHttpServer::Header> headers;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon > 0) {
            headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
        }
    }
    return headers;
}

// Incomplete means wait for more bytes and parse again from the start; Bad means the stream cannot
// be followed and is answered with a 400.
enum class Parse { Incomplete, Bad, Done };

// Decodes a chunked body starting at `from`; on Done, `end` is just past the trailers.
Parse decodeChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end) {
    qsizetype pos = from;
    body.clear();
    for (;;) {
        // For "4\r\nWiki\r\n0\r\n\r\n" from 0: the size line ends at 1, the data is bytes 3 to 6
        // and pos moves to 9. The "0" line then moves it to 12, where an empty line follows at
        // once, so end is 14.
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0) {
            return Parse::Incomplete;
        }
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // Anything after a semicolon is a chunk extension and is dropped.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) {
            sizeText.truncate(semi);
        }
        bool ok = false;
        // Chunk sizes are hexadecimal: "1A" is 26 bytes.
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            return Parse::Bad;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers end with an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0) {
                    return Parse::Incomplete;
                }
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty) {
                    end = pos;
                    return Parse::Done;
                }
            }
        }
        // The two extra bytes are the line end after the data; without waiting for them, a chunk
        // cut between packets would be reported as Bad.
        if (buffer.size() < pos + size + 2) {
            return Parse::Incomplete;
        }
        body += buffer.mid(pos, size);
        if (buffer.mid(pos + size, 2) != "\r\n") {
            return Parse::Bad;
        }
        pos += size + 2;
    }
}

// Both ends are inclusive, as in Content-Range, so the length is last - first + 1.
struct Range {
    qint64 first;
    qint64 last;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n" over `size` bytes: the range, or nothing when it
// cannot be satisfied. `ignored` when the header is not one of those forms.
std::optional<Range> parseRange(const QByteArray& header, qint64 size, bool& ignored) {
    ignored = false;
    const QByteArray value = header.trimmed();
    // Several ranges in one header are not supported: the header is ignored and the whole body
    // goes out with its usual status.
    if (!value.startsWith("bytes=") || value.contains(',')) {
        ignored = true;
        return std::nullopt;
    }
    const QByteArray bounds = value.mid(6);
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0) {
        ignored = true;
        return std::nullopt;
    }
    const QByteArray a = bounds.left(dash).trimmed();
    const QByteArray b = bounds.mid(dash + 1).trimmed();
    bool okA = true;
    bool okB = true;
    if (a.isEmpty()) {
        const qint64 suffix = b.toLongLong(&okB);
        if (!okB || suffix <= 0 || size == 0) {
            return std::nullopt;
        }
        // "bytes=-30" over 100 bytes gives 70 to 99. A suffix longer than the body is clamped to
        // the whole of it, and an empty body has no last bytes to give.
        return Range{std::max<qint64>(0, size - suffix), size - 1};
    }
    const qint64 first = a.toLongLong(&okA);
    // An end past the body is cut back: "bytes=90-200" over 100 bytes becomes 90 to 99. An open
    // end means up to the last byte.
    const qint64 last = b.isEmpty() ? size - 1 : std::min(b.toLongLong(&okB), size - 1);
    if (!okA || !okB) {
        ignored = true;
        return std::nullopt;
    }
    // With an empty body every start is past the end, so this also covers size 0.
    if (first >= size || first > last) {
        return std::nullopt;
    }
    return Range{first, last};
}

} // namespace

// ---- Reply

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::ok(const QByteArray& body,
                                                        const QByteArray& contentType) {
    Reply reply;
    reply.body = body;
    reply.headers.append({"Content-Type", contentType});
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withStatus(int status,
                                                                const QByteArray& body) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirect(const QUrl& location, int status) {
    Reply reply;
    reply.status = status;
    reply.headers.append({"Location", location.toEncoded()});
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::rangeable(const QByteArray& body) {
    Reply reply = ok(body, "application/octet-stream");
    // The flag makes respond() honour a Range header; other replies send their whole body whatever
    // range was asked for.
    reply.ranges = true;
    return reply;
}

LoopbackHttpServer::Reply& LoopbackHttpServer::Reply::header(const QByteArray& name,
                                                             const QByteArray& value) {
    // Appends and does not replace, so a name given twice is sent twice. A Content-Length added
    // here takes the place of the one respond() would work out. Returning the reply allows calls
    // to be chained.
    headers.append({name, value});
    return *this;
}

// ---- Request

QByteArray LoopbackHttpServer::Request::path() const {
    // The path stays percent-encoded as it came over the wire, and scripts are looked up by these
    // very bytes.
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray LoopbackHttpServer::Request::query() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    // Absent and empty look alike here; hasHeader() tells them apart.
    return findHeader(headers, name).value_or(QByteArray());
}

bool LoopbackHttpServer::Request::hasHeader(const QByteArray& name) const {
    return findHeader(headers, name).has_value();
}

QList<QPair<QString, QString>> LoopbackHttpServer::Request::formFields() const {
    // Lets a test read the fields the same way for a GET with a query and a POST with a form body;
    // the query is used only when the body is empty.
    QByteArray text = body.isEmpty() ? query() : body;
    QList<QPair<QString, QString>> fields;
    if (text.isEmpty()) {
        return fields;
    }
    for (const QByteArray& pair : text.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Pairs are split and plus signs turned into spaces before the percent escapes are
        // decoded; otherwise an encoded plus or ampersand would be misread. "a=1%2B2+3" gives "1+2
        // 3".
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return fields;
}

// All or nothing: a body that breaks the format anywhere gives an empty list and not the parts
// read so far, so a test cannot mistake a truncated upload for a short one.
std::vector<LoopbackHttpServer::Part> LoopbackHttpServer::Request::multipartParts() const {
    const QByteArray contentType = header("Content-Type");
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        return {};
    }
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty()) {
        return {};
    }
    const QByteArray delimiter = "--" + *boundary;
    const QByteArray separator = "\r\n" + delimiter;
    std::vector<Part> parts;
    // The first delimiter may open the body with no line end before it; later ones, or a first one
    // after a preamble, follow a line end.
    qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf(separator);
    if (pos < 0) {
        return {};
    }
    // When pos stands on the line end before the delimiter, this search steps over it, so both
    // cases leave pos just past the boundary.
    pos = body.indexOf(delimiter, pos) + delimiter.size();
    for (;;) {
        if (body.mid(pos, 2) == "--") {
            return parts; // closing delimiter
        }
        if (body.mid(pos, 2) != "\r\n") {
            return {};
        }
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) {
            return {};
        }
        Part part;
        part.headers = parseHeaderLines(body.mid(pos, headEnd - pos));
        const QByteArray disposition = findHeader(part.headers, "Content-Disposition").value_or("");
        part.name = headerParameter(disposition, "name").value_or("");
        // Recorded separately because filename="" and no filename at all both leave fileName
        // empty.
        if (const auto fileName = headerParameter(disposition, "filename")) {
            part.fileName = *fileName;
            part.hasFileName = true;
        }
        part.contentType = findHeader(part.headers, "Content-Type").value_or("");
        const qsizetype dataStart = headEnd + 4;
        // The line end before the delimiter belongs to the delimiter, so searching for both
        // together keeps it out of the data. Data that itself ends in a line break keeps that one.
        const qsizetype next = body.indexOf(separator, dataStart);
        if (next < 0) {
            return {};
        }
        part.data = body.mid(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Skips the line end and the delimiter, to where the loop expects either "--" or another
        // line end.
        pos = next + 2 + delimiter.size();
    }
}

// ---- Server

struct LoopbackHttpServer::Connection {
    // Copied into each request, so a test can see which requests shared a connection.
    int id = 0;
    QTcpSocket* socket = nullptr; // deleted (later) when the connection is dropped
    QByteArray buffer;
    bool busy = false; // a held request waits for its answer
    bool closing = false;
    // Keeps the interim 100 answer to one per request, since an unfinished request is parsed anew
    // whenever bytes arrive.
    bool continueSent = false;
};

// Holds the socket and not the Connection, which may be gone by the time of release; releaseHeld()
// looks it up again.
struct LoopbackHttpServer::Held {
    QTcpSocket* socket;
    Request request;
    Reply reply;
};

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , server_(std::make_unique<QTcpServer>()) {
    connect(server_.get(), &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so servers of tests running side by side do not
    // collide. A failure shows in isListening().
    server_->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    for (auto& [socket, connection] : connections_) {
        // Cut off first, so that abort() does not call back into a server that is being destroyed.
        // The sockets have no parent and must be deleted here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool LoopbackHttpServer::isListening() const {
    return server_->isListening();
}

quint16 LoopbackHttpServer::port() const {
    return server_->serverPort();
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    // The path is put in last, so percent escapes within it are not taken for place markers. It
    // must bring its own leading slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::setReply(const QString& path, const Reply& reply,
                                  const QByteArray& method) {
    setReplies(path, {reply}, method);
}

void LoopbackHttpServer::setReplies(const QString& path, const QList<Reply>& replies,
                                    const QByteArray& method) {
    // The key is the method, a space and the path, as in "GET /a". An empty method leaves " /a",
    // which scriptedReply() tries for requests of any method. An earlier script under the same key
    // is replaced.
    scripts_[method.toUpper() + ' ' + path.toUtf8()] = replies;
}

void LoopbackHttpServer::setRedirect(const QString& from, const QString& to, int status) {
    setReply(from, Reply::redirect(url(to), status));
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString& path) const {
    QList<Request> out;
    const QByteArray wanted = path.toUtf8();
    // Matches the path without its query and keeps the order of arrival. Requests still held are
    // included.
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(out),
                 [&](const Request& r) { return r.path() == wanted; });
    return out;
}

void LoopbackHttpServer::onNewConnection() {
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // The socket is by default a child of the QTcpServer and would be deleted with it; without
        // a parent its lifetime is ruled by connections_ alone.
        socket->setParent(nullptr);
        auto connection = std::make_unique<Connection>();
        connection->id = ++connectionsAccepted_;
        connection->socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (const auto it = connections_.find(socket); it != connections_.end()) {
                Connection& c = *it->second;
                c.buffer += socket->readAll();
                readRequests(c);
            }
        });
        // Queued: disconnectFromHost() may report at once, in the middle of a reply.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { closeConnection(socket); },
            Qt::QueuedConnection);
        connections_[socket] = std::move(connection);
    }
}

void LoopbackHttpServer::closeConnection(QTcpSocket* socket) {
    // May be reached twice for one socket, from its disconnected signal and from the call queued
    // by respond(); the second finds nothing and returns.
    const auto it = connections_.find(socket);
    if (it == connections_.end()) {
        return;
    }
    const auto heldHere = [socket](const std::unique_ptr<Held>& h) { return h->socket == socket; };
    // Requests held for this client will not be answered, so they leave the in-flight count along
    // with the list.
    inFlight_ -= int(std::count_if(held_.begin(), held_.end(), heldHere));
    held_.erase(std::remove_if(held_.begin(), held_.end(), heldHere), held_.end());
    socket->disconnect(this);
    socket->deleteLater();
    // Destroys the Connection, so no caller may still be using a reference to it; that is why the
    // calls to this method are queued.
    connections_.erase(it);
}

void LoopbackHttpServer::readRequests(Connection& connection) {
    // Goes on as long as the buffer holds whole requests, because a client may send several
    // without waiting. Stopping while one is held keeps the replies in the order of the requests.
    while (!connection.busy && !connection.closing) {
        QByteArray& buffer = connection.buffer;
        // Anything but a method name (a TLS hello, say) gets a plain 400 and the door.
        if (!buffer.isEmpty() && (buffer[0] < 'A' || buffer[0] > 'Z')) {
            refuse(connection, 400);
            return;
        }
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > kMaxHeadBytes) {
                refuse(connection, 431);
            }
            return;
        }
        const qsizetype lineEnd = buffer.indexOf("\r\n");
        const QList<QByteArray> requestLine = buffer.left(lineEnd).split(' ');
        // Method, target and version, parted by single spaces; HTTP/1.0 and 1.1 both pass.
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(connection, 400);
            return;
        }
        Request request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.connection = connection.id;
        request.headers = parseHeaderLines(buffer.mid(lineEnd + 2, headEnd - lineEnd - 2));

        const qsizetype bodyStart = headEnd + 4;
        qsizetype end = bodyStart;
        Parse state = Parse::Done;
        // Chunked coding wins over a Content-Length when both are present, as HTTP/1.1 has it.
        // With neither, the body is empty and the request ends at its headers.
        if (sameName(request.header("Transfer-Encoding").trimmed(), "chunked")) {
            state = decodeChunked(buffer, bodyStart, request.body, end);
        } else if (request.hasHeader("Content-Length")) {
            bool ok = false;
            const qint64 length = request.header("Content-Length").trimmed().toLongLong(&ok);
            if (!ok || length < 0) {
                state = Parse::Bad;
            } else if (buffer.size() < bodyStart + length) {
                state = Parse::Incomplete;
            } else {
                request.body = buffer.mid(bodyStart, length);
                end = bodyStart + length;
            }
        }
        if (state == Parse::Bad) {
            refuse(connection, 400);
            return;
        }
        if (state == Parse::Incomplete) {
            // Such a client sends its headers alone and waits for this go-ahead before the body;
            // without it both sides would wait.
            if (!connection.continueSent &&
                sameName(request.header("Expect").trimmed(), "100-continue")) {
                connection.continueSent = true;
                connection.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        // Bytes leave the buffer only once a request is complete; an incomplete one is parsed from
        // the beginning at the next read. What remains is the start of the next request.
        buffer.remove(0, end);
        connection.continueSent = false;
        dispatch(connection, std::move(request));
    }
}

// Answers without dispatch(), so a refused request is neither recorded nor counted. The blank
// Request keeps respond() from acting on a method or header that could not be read.
void LoopbackHttpServer::refuse(Connection& connection, int status) {
    Reply reply = Reply::withStatus(status);
    reply.dropAfterBodyBytes = 0; // and close: the rest of the stream cannot be trusted
    respond(connection, Request{}, reply);
}

LoopbackHttpServer::Reply LoopbackHttpServer::scriptedReply(const Request& request) {
    const QByteArray path = request.path();
    const QByteArray byMethod = request.method.toUpper() + ' ' + path;
    const QByteArray anyMethod = ' ' + path;
    // A script for the exact method goes before one for any method.
    for (const QByteArray& key : {byMethod, anyMethod}) {
        const auto it = scripts_.find(key);
        if (it == scripts_.end() || it->second.isEmpty()) {
            continue;
        }
        QList<Reply>& replies = it->second;
        // Replies are used up in order, but the last stays: with 503 then 200 set, the first
        // request gets 503 and each later one 200.
        return replies.size() > 1 ? replies.takeFirst() : replies.first();
    }
    return Reply::withStatus(404, "Not Found");
}

void LoopbackHttpServer::dispatch(Connection& connection, Request request) {
    requests_.append(request);
    // Counted before the reply is chosen, so the peak includes this request. Replies not held are
    // written at once, so only held requests can raise the peak above 1.
    maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
    Reply reply = scriptedReply(request);
    if (reply.hold) {
        connection.busy = true;
        held_.push_back(std::make_unique<Held>(Held{connection.socket, std::move(request), reply}));
        return;
    }
    --inFlight_;
    respond(connection, request, reply);
}

// Releases the oldest first; a negative count releases all, including requests that come to be
// held while this loop runs.
void LoopbackHttpServer::releaseHeld(int count) {
    int released = 0;
    while (!held_.empty() && (count < 0 || released < count)) {
        // Taken off the list before the answer goes out, because readRequests() below may add to
        // held_.
        const std::unique_ptr<Held> held = std::move(held_.front());
        held_.erase(held_.begin());
        --inFlight_;
        const auto it = connections_.find(held->socket);
        if (it == connections_.end()) {
            continue;
        }
        ++released;
        Connection& connection = *it->second;
        // Must be cleared before readRequests(), whose loop does not start on a busy connection.
        connection.busy = false;
        respond(connection, held->request, held->reply);
        readRequests(connection); // requests that arrived behind the held one
    }
}

void LoopbackHttpServer::respond(Connection& connection, const Request& request,
                                 const Reply& reply) {
    QTcpSocket* socket = connection.socket;
    if (reply.dropBeforeReply) {
        connection.closing = true;
        // Closes at once and discards unsent data, so the client sees the connection break with no
        // answer.
        socket->abort();
        // Queued because the callers, readRequests() among them, still use the Connection after
        // this returns.
        QMetaObject::invokeMethod(
            this, [this, socket] { closeConnection(socket); }, Qt::QueuedConnection);
        return;
    }

    int status = reply.status;
    QByteArray body = reply.body;
    QList<Header> headers = reply.headers;
    if (reply.ranges) {
        const qint64 size = reply.body.size();
        headers.append(Header("Accept-Ranges", "bytes"));
        if (request.hasHeader("Range")) {
            bool ignored = false;
            const auto range = parseRange(request.header("Range"), size, ignored);
            if (range) {
                status = 206;
                // For "bytes=2-5" over 10 bytes this takes 4 bytes from offset 2, and the header
                // reads "bytes 2-5/10".
                body = reply.body.mid(range->first, range->last - range->first + 1);
                const QByteArray contentRange = "bytes " + QByteArray::number(range->first) + '-' +
                                                QByteArray::number(range->last) + '/' +
                                                QByteArray::number(size);
                headers.append(Header("Content-Range", contentRange));
            } else if (!ignored) {
                status = 416;
                body.clear();
                const QByteArray contentRange = "bytes */" + QByteArray::number(size);
                headers.append(Header("Content-Range", contentRange));
            }
        }
    }

    // Zero counts as a drop too: the headers go out and no body follows. A negative value means no
    // drop.
    const bool drop = reply.dropAfterBodyBytes >= 0;
    const bool close = drop || sameName(request.header("Connection").trimmed(), "close");
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    if (!findHeader(headers, "Content-Length")) {
        // Taken from the body after the range is cut but before any drop. A dropped reply
        // therefore promises more than it sends, which is how the client notices the loss, and a
        // HEAD reply gives the length a GET would have.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    head += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";

    const bool noBody = request.method == "HEAD" || status == 204 || status == 304;
    QByteArray sent = noBody ? QByteArray() : body;
    if (drop) {
        sent.truncate(reply.dropAfterBodyBytes);
    }
    socket->write(head + sent);
    if (close) {
        connection.closing = true;
        // Unlike abort(), this sends what is already written before closing, so the client
        // receives the bytes meant for it.
        socket->disconnectFromHost();
    }
}

// Only for people reading the traffic: clients go by the number, so a status not listed here still
// works with the placeholder phrase.
QByteArray LoopbackHttpServer::reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace testsupport
