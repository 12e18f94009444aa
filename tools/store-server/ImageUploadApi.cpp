// The pictures of posts (POST "/uploadImage/upload.action" on the gateway host): a multipart
// form with the picture in the file part "upload" and the ten device parameters as plain
// fields. A picture of at most 4,000,000 bytes whose content decodes as JPEG or PNG (its name
// and type prove nothing) is kept under a name the server makes and answered
// {"code": 0, "url": its address on the picture host's "/zqs/" path}; anything else answers a
// non-zero code with a message. A queued fault for the path applies after the body was read:
// "hold" keeps the answer back until released, "status", "code" and "body" answer that way,
// "nonjson" with text, "drop" closes the connection.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/ConnectionDropper.h"
#include "tools/store-server/Dispatcher.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/ImageUploads.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"

#include "platform/core/Json.h"

#include <httplib.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>

#include <map>

namespace storeserver {

namespace imageuploadapi {

constexpr char kUploadPath[] = "/uploadImage/upload.action";
constexpr char kUploadPart[] = "upload";
constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr qint64 kMaxPictureBytes = 4000000;
// Plain fields beyond this many bytes end the upload as a parameter error.
constexpr qsizetype kMaxFieldBytes = 4096;
constexpr int kTooLargeCode = 21;
constexpr int kNotAPictureCode = 22;
constexpr char kParameterMessage[] = "参数错误";
constexpr char kTooLargeMessage[] = "图片不能超过4000000字节";
constexpr char kNotAPictureMessage[] = "只能上传JPEG或PNG图片";
constexpr char kStoreFailedMessage[] = "图片保存失败";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// One upload as it is read: plain fields and the picture in memory, bounded. Whatever comes is
// read to its end (what is not kept is skipped), so the client always gets the answer.
struct Reading {
    std::map<QString, QByteArray> fields;
    QByteArray picture;
    QString fileName;
    QString part;
    bool inFile = false;
    bool skipping = false;
    bool hasFile = false;
    bool tooLarge = false;
    bool bad = false;

    bool onHeader(const httplib::MultipartFormData& header) {
        part = QString::fromStdString(header.name);
        inFile = !header.filename.empty();
        skipping = false;
        if (!inFile) {
            return true;
        }
        // One file, in the part the client is to use.
        if (part != key(kUploadPart) || hasFile) {
            bad = true;
            skipping = true;
            return true;
        }
        hasFile = true;
        fileName = QString::fromStdString(header.filename);
        return true;
    }
    bool onData(const char* data, size_t length) {
        if (skipping || tooLarge) {
            return true;
        }
        if (inFile) {
            if (picture.size() + qint64(length) > kMaxPictureBytes) {
                tooLarge = true;
                picture.clear();
                return true;
            }
            picture.append(data, qsizetype(length));
            return true;
        }
        QByteArray& value = fields[part];
        if (value.size() + qsizetype(length) > kMaxFieldBytes) {
            bad = true;
            skipping = true;
            return true;
        }
        value.append(data, qsizetype(length));
        return true;
    }
    bool hasDeviceParameters() const {
        for (const QString& name : Dispatcher::deviceParameterNames()) {
            const auto found = fields.find(name);
            if (found == fields.end() || found->second.isEmpty()) {
                return false;
            }
        }
        return true;
    }
    QVariantMap plainFields() const {
        QVariantMap out;
        for (const auto& [name, value] : fields) {
            out.insert(name, QString::fromUtf8(value));
        }
        return out;
    }
};

// The picture's kind read from its first bytes, then proved by decoding it whole: "jpg",
// "png", or "" for anything else.
QString pictureKind(const QByteArray& bytes) {
    static const QByteArray jpeg("\xFF\xD8\xFF", 3);
    static const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    const char* format = bytes.startsWith(jpeg) ? "JPEG" : bytes.startsWith(png) ? "PNG" : nullptr;
    if (format == nullptr) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // A JPEG is decoded at an eighth of its size: every byte of it is still read and checked,
    // at a fraction of the cost.
    if (size.isValid() && QByteArray(format) == "JPEG") {
        reader.setScaledSize(QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
    }
    if (reader.read().isNull()) {
        return {};
    }
    return bytes.startsWith(jpeg) ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString randomName() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

QVariantMap refusal(int code, const char* message) {
    return {{key("code"), code}, {key("message"), QString::fromUtf8(message)}};
}

// The answer to a complete upload: the picture kept, or why not.
QVariantMap store(const Reading& upload, const ServerContext& context, const QString& origin) {
    if (!upload.hasFile || upload.bad || !upload.hasDeviceParameters()) {
        return refusal(1, kParameterMessage);
    }
    const QString kind = pictureKind(upload.picture);
    if (kind.isEmpty()) {
        return refusal(kNotAPictureCode, kNotAPictureMessage);
    }
    const QString folder = ImageUploads::folder(context.folders);
    const QString name = randomName() + u'.' + kind;
    QSaveFile file(QDir(folder).filePath(name));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(upload.picture) != upload.picture.size() || !file.commit()) {
        return refusal(-1, kStoreFailedMessage);
    }
    return {{key("code"), 0},
            {key("url"), QString(origin + key(ImageUploads::kPathPrefix) + name)}};
}

void writeJson(httplib::Response& response, const QVariantMap& object) {
    response.set_content(platform::Json::serialize(object).value.toStdString(), kJsonType);
}

// Answers with the queued fault; false when the connection was closed instead.
bool answerWithFault(const Fault& fault, const QVariantMap& reply, const httplib::Request& request,
                     httplib::Response& response, ServerContext& context) {
    switch (fault.kind) {
    case FaultKind::Hold:
        context.test->faults.waitForRelease();
        writeJson(response, reply);
        return true;
    case FaultKind::Status:
        response.status = fault.status;
        return true;
    case FaultKind::Code: {
        QVariantMap refused{{key("code"), fault.code.toInt()}};
        if (!fault.message.isEmpty()) {
            refused.insert(key("message"), fault.message);
        }
        writeJson(response, refused);
        return true;
    }
    case FaultKind::Body:
        response.set_content(fault.body.toStdString(), kJsonType);
        return true;
    case FaultKind::Drop:
        if (ConnectionDropper::drop(request.local_port, request.remote_port)) {
            return false;
        }
        [[fallthrough]];
    case FaultKind::NotJson:
        response.set_content("this reply is not JSON", "text/plain; charset=utf-8");
        return true;
    }
    return true;
}

void upload(const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& reader, ServerContext& context, const QString& scheme) {
    Reading upload;
    bool read = false;
    if (request.is_multipart_form_data()) {
        read = reader(
            [&](const httplib::MultipartFormData& header) { return upload.onHeader(header); },
            [&](const char* data, size_t length) { return upload.onData(data, length); });
    }
    const QString origin =
        scheme + QStringLiteral("://") + QString::fromStdString(request.get_header_value("Host"));
    QVariantMap reply;
    if (upload.tooLarge) {
        reply = refusal(kTooLargeCode, kTooLargeMessage);
    } else if (!read) {
        reply = refusal(1, kParameterMessage);
    } else {
        reply = store(upload, context, origin);
    }
    const std::optional<Fault> fault =
        context.test ? context.test->faults.take(FaultQueue::pathTarget(key(kUploadPath)))
                     : std::nullopt;
    if (!fault) {
        writeJson(response, reply);
    } else if (!answerWithFault(*fault, reply, request, response, context)) {
        response.status = 0;
    }
    if (context.test) {
        context.test->log.add({
            {QStringLiteral("method"), QStringLiteral("POST")},
            {QStringLiteral("path"), key(kUploadPath)},
            {QStringLiteral("scheme"), scheme},
            {QStringLiteral("fields"), RequestLog::redacted(upload.plainFields())},
            {QStringLiteral("fileName"), upload.fileName},
            {QStringLiteral("fileBytes"), qint64(upload.picture.size())},
            {QStringLiteral("code"), reply.value(key("code"))},
            {QStringLiteral("url"), reply.value(key("url"))},
            {QStringLiteral("status"), response.status},
            {QStringLiteral("fault"), fault ? fault->kindName() : QString()},
        });
    }
}

} // namespace imageuploadapi

void registerImageUploadApi(ApiRegistry& registry) {
    registry.addUploadRoute(imageuploadapi::key(imageuploadapi::kUploadPath),
                            imageuploadapi::upload);
}

} // namespace storeserver
