/*
 * Runs an HTTP server on a thread of its own, for the upload page and its files. A request first
 * passes admissionStatus(), then the document roots, and what these do not answer reaches route(),
 * which feeds the body to a WifiUploadConnection, lets a FileResource decide and writes its Reply.
 * Upload events go the other way, through UploadNotifier to the main queue. The handlers hold a
 * reference to State, so stop() has to join the thread before State or the server goes away; the
 * stopping flag makes transfers under way give up early.
 */
#include "library/wifi/WifiHTTPServer.h"

#include "library/wifi/FileResource.h"
#include "library/wifi/ServiceAnnouncer.h"
#include "library/wifi/WebFileResourceDelegate.h"
#include "library/wifi/WifiFileName.h"
#include "library/wifi/WifiUploadConnection.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>
#include <QtCore/QUrl>

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

constexpr int kVersionNotSupported = 505;
constexpr int kForbidden = 403;
constexpr int kLengthRequired = 411;
constexpr int kTooLarge = 413;
constexpr int kMalformed = 400;
constexpr int kNoAction = 405;
constexpr int kContinue = 100;
constexpr char kHttp11[] = "HTTP/1.1";
constexpr char kHttpScheme[] = "http://";
// The request's own content type is kept under this name, so that the server library does not
// read a multipart body itself: the body reaches the connection raw.
constexpr char kBodyTypeHeader[] = "X-Wifi-Upload-Body-Type";
constexpr std::size_t kFileBlockBytes = 64 * 1024;
constexpr time_t kReadTimeoutSeconds = 5;
constexpr qint64 kNanosPerMs = 1000 * 1000;

std::string header(const httplib::Request& request, const char* name) {
    return request.get_header_value(name);
}

// Cut while still encoded, so "/files/a%3Fb?x=1" gives "/files/a%3Fb" and the encoded question
// mark stays in the name.
QByteArray rawPath(const httplib::Request& request) {
    const QByteArray target = QByteArray::fromStdString(request.target);
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// Takes a whole path: a dot in a folder name alone yields something like "d/book", which matches
// no kind and falls to the default.
QByteArray mimeType(const QString& path) {
    const QString extension = WifiFileName::extension(path);
    if (extension == QLatin1String("epub")) {
        return "application/epub+zip";
    }
    if (extension == QLatin1String("pdf")) {
        return "application/pdf";
    }
    if (extension == QLatin1String("ttf") || extension == QLatin1String("otf")) {
        return "font/" + extension.toLatin1();
    }
    return "application/octet-stream";
}

// Posts the upload notifications to the main thread, merging progress to one per interval;
// the last progress of an upload always goes out before its finished notification.
class UploadNotifier final : public WifiUploadConnection::Events {
public:
    explicit UploadNotifier(WebFileResourceDelegate* delegate)
        : delegate_(delegate) {}

    int statusForFileName(const QString& name) override {
        return FileResource::statusForUploadName(name, delegate_);
    }

    void uploadingStarted(const QString& name) override {
        post(WifiHTTPServer::kUploadingStarted, name,
             {{QLatin1String(WifiHTTPServer::kFileNameKey), name}});
    }

    void uploadingProgress(const QString& name, const QString& progress, quint64 received,
                           quint64 total) override {
        pending_ = QVariantMap{{QLatin1String(WifiHTTPServer::kFileNameKey), name},
                               {QLatin1String(WifiHTTPServer::kProgressKey), progress},
                               {QLatin1String(WifiHTTPServer::kReceivedKey), received},
                               {QLatin1String(WifiHTTPServer::kTotalKey), total}};
        pendingProgress_ = progress;
        const qint64 now = platform::Clock::current().monotonicNanos();
        // Empty until the first progress, which therefore goes out at once.
        if (!lastPostNanos_ ||
            now - *lastPostNanos_ >= WifiHTTPServer::kProgressIntervalMs * kNanosPerMs) {
            lastPostNanos_ = now;
            flushProgress();
        }
    }

    void uploadingFinished(const QString& name, const QString& progress) override {
        flushProgress();
        post(WifiHTTPServer::kUploadingFinished, progress,
             {{QLatin1String(WifiHTTPServer::kFileNameKey), name}});
    }

private:
    static void post(const char* name, const QString& object, const QVariantMap& userInfo) {
        platform::NotificationCenter::defaultCenter().postOnMainQueue(
            QString::fromLatin1(name), platform::NotificationObject::fromValue(object), userInfo);
    }

    void flushProgress() {
        if (!pending_.isEmpty()) {
            post(WifiHTTPServer::kUploadingProgress, pendingProgress_, pending_);
            // Clearing marks the values as sent, so uploadingFinished() does not post them twice.
            pending_.clear();
        }
    }

    WebFileResourceDelegate* delegate_;
    std::optional<qint64> lastPostNanos_;
    QVariantMap pending_;
    QString pendingProgress_;
};

} // namespace

struct WifiHTTPServer::State {
    Settings settings;
    WebFileResourceDelegate* delegate = nullptr;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::unique_ptr<ServiceAnnouncer> announcer;
    QStringList allowedHosts; // "name:port", lower case

    int admissionStatus(const httplib::Request& request) const;
    bool isOwnOrigin(const std::string& value) const;
    void route(const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader* reader);
    void writeReply(const FileResource::Reply& reply, httplib::Response& response) const;
    void prepareFolders() const;
};

// The checks every request passes before it is read further: HTTP/1.1 only; the Host one of
// this server's own names (a rebound name cannot read it); a POST from this server's own page
// only (another site's page cannot post to it), to a routed path, with a length the free space
// can take; no body on the other methods.
int WifiHTTPServer::State::admissionStatus(const httplib::Request& request) const {
    if (request.version != kHttp11) {
        return kVersionNotSupported;
    }
    if (!allowedHosts.contains(QString::fromStdString(header(request, "Host")).toLower())) {
        return kForbidden;
    }
    const bool hasBody = request.has_header("Transfer-Encoding") ||
                         request.get_header_value_count("Content-Length") > 0;
    if (request.method == "GET" || request.method == "HEAD") {
        // A lone "Content-Length: 0" counts as no body; a Transfer-Encoding without a length
        // leaves the compared text empty and gives 400.
        return hasBody && header(request, "Content-Length") != "0" ? kMalformed : 0;
    }
    if (request.method != "POST" || !FileResource::canHandle(rawPath(request))) {
        return kNoAction;
    }
    // Browsers may leave out Origin, so Referer stands in; with neither the text is empty,
    // isOwnOrigin() fails and the answer is 403.
    const std::string origin =
        request.has_header("Origin") ? header(request, "Origin") : header(request, "Referer");
    if (!isOwnOrigin(origin)) {
        return kForbidden;
    }
    // A chunked body has no length to hold against the free space, so it is refused with 411.
    if (request.has_header("Transfer-Encoding")) {
        return kLengthRequired;
    }
    if (!request.has_header("Content-Length")) {
        return 0;
    }
    bool ok = false;
    const quint64 length =
        QByteArray::fromStdString(header(request, "Content-Length")).toULongLong(&ok);
    if (!ok) {
        return kMalformed;
    }
    // A negative figure means the volume could not be read; the comparison is then skipped.
    const qint64 available = QStorageInfo(settings.tempFolder).bytesAvailable();
    return available >= 0 && length > quint64(available) ? kTooLarge : 0;
}

bool WifiHTTPServer::State::isOwnOrigin(const std::string& value) const {
    const QUrl url(QString::fromStdString(value));
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        return false;
    }
    // Rebuilds the form used in allowedHosts. A Referer's path is dropped, and a missing port
    // counts as 80, so the host "box" alone becomes "box:80".
    const QString host = url.host() + u':' + QString::number(url.port(80));
    return allowedHosts.contains(host.toLower());
}

void WifiHTTPServer::State::route(const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader* reader) {
    // Closing after the reply means that the unread rest of a refused body is not parsed as a next
    // request.
    response.set_header("Connection", "close");
    if (!FileResource::canHandle(rawPath(request))) {
        response.status = request.method == "POST" ? kNoAction : FileResource::kNotFound;
        return;
    }
    WifiUploadConnection::Request body;
    body.contentType = QByteArray::fromStdString(header(request, kBodyTypeHeader));
    body.userAgent = QByteArray::fromStdString(header(request, "User-Agent"));
    body.contentLength = QByteArray::fromStdString(header(request, "Content-Length")).toULongLong();
    UploadNotifier notifier(delegate);
    WifiUploadConnection connection(body, settings.tempFolder, &notifier);
    connection.handleHTTPRequestBody();
    if (reader && body.contentLength > 0) {
        // The reader calls back once per block; returning false, because of stop() or a failure in
        // the connection, ends the reading.
        const bool read = (*reader)([&](const char* data, std::size_t size) {
            return !stopping.load() && connection.handleHTTPRequestBody(data, qsizetype(size));
        });
        // A body shorter than announced is refused too: 900 of 1000 bytes gives 400 unless the
        // connection has a status of its own. FileResource is not reached, so no partial file is
        // handed over.
        if (!read || connection.bytesRead() != body.contentLength) {
            response.status = connection.failureStatus() ? connection.failureStatus() : kMalformed;
            return;
        }
    }
    FileResource resource(QByteArray::fromStdString(request.method), rawPath(request), connection,
                          delegate);
    writeReply(resource.handleRequest(), response);
}

void WifiHTTPServer::State::writeReply(const FileResource::Reply& reply,
                                       httplib::Response& response) const {
    // A file's status is the server library's: 200, or 206 for a range.
    if (reply.filePath.isEmpty()) {
        response.status = reply.status;
    }
    if (reply.isText) {
        response.set_header("Cache-Control", FileResource::kCacheControl);
        response.set_content(reply.body.toStdString(), FileResource::kTextContentType);
        return;
    }
    if (!reply.location.isEmpty()) {
        response.set_header("Location", reply.location.toStdString());
        return;
    }
    if (reply.filePath.isEmpty()) {
        return;
    }
    // Shared, because the provider below is kept in the response and runs after this function has
    // returned; the file closes with the last copy.
    auto file = std::make_shared<QFile>(reply.filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        response.status = FileResource::kNotFound;
        return;
    }
    // The UTF-8 form with percent encoding carries names outside ASCII: "é.pdf" goes out as
    // "%C3%A9.pdf".
    const QByteArray disposition = "attachment; filename*=UTF-8''" +
                                   QUrl::toPercentEncoding(QFileInfo(reply.filePath).fileName());
    response.set_header("Content-Disposition", disposition.toStdString());
    const std::atomic<bool>* stop = &stopping;
    response.set_content_provider(
        std::size_t(file->size()), mimeType(reply.filePath).toStdString(),
        [file, stop](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // A range can start anywhere, hence the seek. The library asks again with a higher
            // offset until all is sent: 150000 bytes go out as 65536, 65536 and 18928.
            if (stop->load() || !file->seek(qint64(offset))) {
                return false;
            }
            const QByteArray block = file->read(qint64(std::min(length, kFileBlockBytes)));
            // An empty read, as when the file has shrunk since its size was taken, ends the
            // transfer; otherwise the library would ask for the same offset again and again.
            return !block.isEmpty() && sink.write(block.constData(), std::size_t(block.size()));
        });
}

// Deletes the plain files in tempFolder, so that folder must hold nothing but uploads. Call it
// only while no request is running, as start() does before it binds.
void WifiHTTPServer::State::prepareFolders() const {
    QDir folder(settings.tempFolder);
    QDir().mkpath(settings.tempFolder);
    QFile::setPermissions(settings.tempFolder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No upload runs while the server is stopped: whatever is left belongs to none.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        folder.remove(name);
    }
}

WifiHTTPServer::WifiHTTPServer()
    : state_(std::make_unique<State>()) {}

// Destroying a std::thread that is still joinable ends the program, so the join in stop() must
// come first.
WifiHTTPServer::~WifiHTTPServer() {
    stop();
}

// Server threads read this pointer without a lock, so set it before start() and keep the delegate
// alive until stop() has returned.
void WifiHTTPServer::setFileResourceDelegate(WebFileResourceDelegate* delegate) {
    state_->delegate = delegate;
}

WebFileResourceDelegate* WifiHTTPServer::fileResourceDelegate() const {
    return state_->delegate;
}

const WifiHTTPServer::Settings& WifiHTTPServer::settings() const {
    return state_->settings;
}

bool WifiHTTPServer::isRunning() const {
    return state_->server != nullptr;
}

// On a running server this returns true and ignores the new settings. After a failed bind
// isRunning() stays false, though settings() already shows the new values.
bool WifiHTTPServer::start(const Settings& settings) {
    if (isRunning()) {
        return true;
    }
    if (settings.address.isEmpty() || settings.tempFolder.isEmpty()) {
        return false;
    }
    State& state = *state_;
    state.settings = settings;
    // An earlier stop() leaves the flag set, which would break off each body and download.
    state.stopping = false;
    state.allowedHosts.clear();
    const QString port = QString::number(settings.port);
    state.allowedHosts << (settings.address + u':' + port).toLower();
    for (const QString& name : settings.hostNames) {
        state.allowedHosts << (name + u':' + port).toLower();
    }
    state.prepareFolders();

    auto server = std::make_unique<httplib::Server>();
    // Replaces the library's own socket options. SO_REUSEADDR allows a restart on the same port
    // while old connections are still in TIME_WAIT.
    server->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server->set_read_timeout(kReadTimeoutSeconds);
    // Mounted files are tried before the ".*" routes, roots in the order given, so a file in an
    // earlier root hides one of the same name in a later root.
    for (const QString& root : settings.documentRoots) {
        if (!root.isEmpty()) {
            server->set_mount_point("/", QFile::encodeName(root).toStdString());
        }
    }
    // A client that asks with "Expect: 100-continue" gets the verdict before it sends the body;
    // the pre-routing handler then judges every request, this one again included.
    server->set_expect_100_continue_handler(
        [&state](const httplib::Request& request, httplib::Response& response) {
            const int status = state.admissionStatus(request);
            if (status != 0) {
                response.status = status;
                response.set_header("Connection", "close");
            }
            return status != 0 ? status : kContinue;
        });
    server->set_pre_routing_handler(
        [&state](const httplib::Request& request, httplib::Response& response) {
            const int status = state.admissionStatus(request);
            if (status != 0) {
                response.status = status;
                response.set_header("Connection", "close");
                return httplib::Server::HandlerResponse::Handled;
            }
            auto& headers = const_cast<httplib::Request&>(request).headers;
            // Drops a header of this name sent by the client, so that route() reads only the value
            // moved here from Content-Type.
            headers.erase(kBodyTypeHeader);
            const auto type = headers.find("Content-Type");
            if (type != headers.end()) {
                headers.emplace(kBodyTypeHeader, type->second);
                headers.erase(type);
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server->Get(".*", [&state](const httplib::Request& request, httplib::Response& response) {
        state.route(request, response, nullptr);
    });
    server->Post(".*", [&state](const httplib::Request& request, httplib::Response& response) {
        state.route(request, response, nullptr);
    });
    // With a reader the body arrives block by block instead of being gathered in request.body
    // first.
    server->Post(".*", [&state](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
        state.route(request, response, &reader);
    });
    // Binding here, on the caller's thread, lets start() report a port in use; only the listening
    // moves to the new thread.
    if (!server->bind_to_port(settings.address.toStdString(), settings.port)) {
        return false;
    }
    httplib::Server* running = server.get();
    state.server = std::move(server);
    // Shared with the thread, which writes it when listening ends, usually long after start() has
    // returned and its locals are gone.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    state.thread = std::thread([running, ended] {
        running->listen_after_bind();
        *ended = true;
    });
    // The server's stop() reaches only a server already listening: wait for that, so that a
    // stop right after the start cannot leave the thread listening for ever.
    while (!running->is_running() && !*ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Announced last, when a client that finds the service can already connect.
    if (settings.announce) {
        state.announcer = std::make_unique<ServiceAnnouncer>(settings.serviceName,
                                                             settings.serviceType, settings.port);
    }
    return true;
}

bool WifiHTTPServer::stop() {
    State& state = *state_;
    if (!state.server) {
        return false;
    }
    // Withdrawn first, so that nobody is sent to a server about to close.
    state.announcer.reset();
    // Set before the server stops, since the join below waits for requests under way and these
    // watch the flag.
    state.stopping = true;
    state.server->stop();
    if (state.thread.joinable()) {
        state.thread.join();
    }
    // Only after the join: the thread uses the server through a raw pointer.
    state.server.reset();
    return true;
}
