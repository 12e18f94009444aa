// The media area: audio files of the server's own at "/media/<name>", as audiobooks name their
// remote tracks. Each request may ask, in its query, for what a badly behaved media server
// does, so that a client can be tried against each from one book:
//   type=<text>    the Content-Type answered instead of "audio/mpeg" (e.g. "audio/mp3",
//                  "text/html", or "audio/mpeg%3B%20charset%3Dx" for "audio/mpeg;
//                  charset=x": the query parser cuts values at a bare ";" or "=");
//   truncate=<n>   the usual headers (the whole length announced), then only n body bytes
//                  and the connection closed;
//   drop=1         the connection closed without an answer.
// A test may also queue faults for a media path (POST /__test/faults with "path"): "hold" keeps
// the next request waiting until /__test/release, "drop" closes its connection.
// Files are kept in DIR/media: the seeded track "seed-track.mp3" (made at every start when
// missing) and what the test hook POST /__test/media/file (field "name", the file as the
// body) puts there. GET /media/audiobook.epub answers the seeded audiobook, its server track
// named on the origin it was asked on.

#include "tools/store-server/ApiRegistry.h"

#include "platform/core/StoredFile.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/AudiobookEpub.h"
#include "tools/store-server/ConnectionDropper.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/MediaTone.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"

#include <httplib.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <memory>

namespace storeserver {

namespace {

constexpr char kAudioType[] = "audio/mpeg";
constexpr char kEpubType[] = "application/epub+zip";
constexpr double kSeedSeconds = 4;
constexpr double kSeedFrequency = 523.25;
constexpr int kMaxType = 100;
constexpr qsizetype kMaxFile = 64 * 1024 * 1024;
constexpr size_t kPiece = 64 * 1024;

QString mediaFolder(const ServerContext& context) {
    return context.folders.data + QStringLiteral("/media");
}

// A file name of the media folder, or empty for one that could leave it.
QString mediaPath(const ServerContext& context, const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    if (!allowed.match(name).hasMatch()) {
        return {};
    }
    return mediaFolder(context) + u'/' + name;
}

// A Content-Type asked for in a query: printable ASCII only, so no header can be forged.
bool isPrintable(const std::string& text) {
    if (text.empty() || text.size() > size_t(kMaxType)) {
        return false;
    }
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

void logRequest(const httplib::Request& request, ServerContext& context, const QString& scheme,
                int status, const QString& fault) {
    if (!context.test) {
        return;
    }
    QVariantMap fields;
    for (const auto& [key, value] : request.params) {
        fields.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    context.test->log.add({{QStringLiteral("method"), QStringLiteral("GET")},
                           {QStringLiteral("path"), QString::fromStdString(request.path)},
                           {QStringLiteral("scheme"), scheme},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("fault"), fault}});
}

// The fault a test queued for this path, if any: a hold waits here until released.
bool queuedDrop(const httplib::Request& request, ServerContext& context) {
    if (!context.test) {
        return false;
    }
    const auto fault =
        context.test->faults.take(FaultQueue::pathTarget(QString::fromStdString(request.path)));
    if (fault && fault->kind == FaultKind::Hold) {
        context.test->faults.waitForRelease();
    }
    return fault && fault->kind == FaultKind::Drop;
}

// GET /media/<name>[?type=&truncate=&drop=]
void serveMedia(const httplib::Request& request, httplib::Response& response,
                ServerContext& context, const QString& scheme) {
    const bool drop = queuedDrop(request, context) || request.get_param_value("drop") == "1";
    if (drop && ConnectionDropper::drop(request.local_port, request.remote_port)) {
        logRequest(request, context, scheme, 0, QStringLiteral("drop"));
        return;
    }
    const QString path = mediaPath(context, QString::fromStdString(request.matches[1].str()));
    const auto bytes = std::make_shared<QByteArray>(
        path.isEmpty() ? QByteArray()
                       : platform::StoredFile::read(path, nullptr).value_or(QByteArray()));
    if (bytes->isEmpty()) {
        response.status = 404;
        response.set_content("no such media file\n", "text/plain; charset=utf-8");
        logRequest(request, context, scheme, 404, {});
        return;
    }
    const std::string asked = request.get_param_value("type");
    const std::string type = asked.empty() ? std::string(kAudioType) : asked;
    if (!isPrintable(type)) {
        response.status = 400;
        response.set_content("bad type\n", "text/plain; charset=utf-8");
        logRequest(request, context, scheme, 400, {});
        return;
    }
    qint64 cutAt = -1;
    if (request.has_param("truncate")) {
        bool valid = false;
        cutAt = QString::fromStdString(request.get_param_value("truncate")).toLongLong(&valid);
        if (!valid || cutAt < 0) {
            cutAt = 0;
        }
    }
    response.status = 200;
    response.set_content_provider(
        size_t(bytes->size()), type,
        [bytes, cutAt](size_t offset, size_t available, httplib::DataSink& sink) {
            if (cutAt >= 0 && qint64(offset) >= cutAt) {
                // The announced length is never reached: the client sees the body cut off.
                return false;
            }
            size_t length = std::min({kPiece, available, size_t(bytes->size()) - offset});
            if (cutAt >= 0) {
                length = std::min(length, size_t(cutAt) - offset);
            }
            return sink.write(bytes->constData() + offset, length);
        });
    logRequest(request, context, scheme, 200, cutAt >= 0 ? QStringLiteral("truncate") : QString());
}

// GET /media/audiobook.epub: the seeded audiobook for the origin asked on, written once per
// origin.
void serveAudiobook(const httplib::Request& request, httplib::Response& response,
                    ServerContext& context, const QString& scheme) {
    // The origin goes into the book: only this machine's names, so a request cannot write a
    // book naming another server (nor one file per made-up host).
    static const QRegularExpression local(
        QStringLiteral(R"(^(127\.0\.0\.1|localhost)(:\d{1,5})?$)"));
    const QString host = QString::fromStdString(request.get_header_value("Host"));
    if (!local.match(host).hasMatch()) {
        response.status = 400;
        response.set_content("bad host\n", "text/plain; charset=utf-8");
        logRequest(request, context, scheme, 400, {});
        return;
    }
    const QString origin = scheme + QStringLiteral("://") + host;
    const QByteArray digest =
        QCryptographicHash::hash(origin.toUtf8(), QCryptographicHash::Md5).toHex().left(16);
    const QString path = mediaFolder(context) + QStringLiteral("/audiobook-") +
                         QString::fromLatin1(digest) + QStringLiteral(".epub");
    if (!QFile::exists(path) &&
        (!QDir().mkpath(mediaFolder(context)) || !AudiobookEpub::write(path, origin))) {
        response.status = 500;
        response.set_content("the audiobook could not be written\n", "text/plain; charset=utf-8");
        logRequest(request, context, scheme, 500, {});
        return;
    }
    const QByteArray bytes = platform::StoredFile::read(path, nullptr).value_or(QByteArray());
    response.status = 200;
    response.set_content(bytes.constData(), size_t(bytes.size()), kEpubType);
    logRequest(request, context, scheme, 200, {});
}

// POST /__test/media/file?name=<name> with the file as the body: serves it at /media/<name>.
ApiReply addMediaFile(const ApiRequest& request, ServerContext& context) {
    const QString path =
        mediaPath(context, request.fields.value(QStringLiteral("name")).toString());
    if (path.isEmpty() || request.content.isEmpty() || request.content.size() > kMaxFile) {
        return ApiReply::parameterError();
    }
    if (!QDir().mkpath(mediaFolder(context)) ||
        !platform::StoredFile::writeAtomically(request.content, path, nullptr)) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    return ApiReply::ok({{QStringLiteral("size"), request.content.size()}});
}

// At every start: the seeded track, made when it is missing.
bool prepareMedia(ServerContext& context) {
    const QString path =
        mediaFolder(context) + u'/' + QString::fromLatin1(AudiobookEpub::kServerTrack);
    if (QFile::exists(path)) {
        return true;
    }
    const QByteArray track = MediaTone::mp3(kSeedSeconds, kSeedFrequency);
    return !track.isEmpty() && QDir().mkpath(mediaFolder(context)) &&
           platform::StoredFile::writeAtomically(track, path, nullptr);
}

} // namespace

void registerMediaApi(ApiRegistry& registry) {
    registry.addStartTask(prepareMedia);
    // The book first: the file route would take its name too.
    registry.addStreamRoute(QStringLiteral(R"(/media/audiobook\.epub)"), serveAudiobook);
    registry.addStreamRoute(QStringLiteral(R"(/media/([^/]+))"), serveMedia);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/media/file"), addMediaFile);
}

} // namespace storeserver
