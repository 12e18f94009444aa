// Putting a reader's local documents on the cloud disk: "/documents" gives a document its
// server id (and, when the name is a catalogue title, the store book it binds to), the sync
// names the documents whose file the server still lacks, the gateway's
// "/upload/uploadBook.action" stores a multipart file on disk as it arrives, and the bind
// attaches a stored file to its document.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Dispatcher.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <httplib.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <map>

namespace storeserver {

namespace {

constexpr char kUploadPath[] = "/upload/uploadBook.action";
constexpr char kStoredPathPrefix[] = "/upload/files/";
constexpr char kUploadFolder[] = "cloud-uploads";
constexpr char kPartialSuffix[] = ".part";
constexpr char kUploadPart[] = "upload";
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kJsonType[] = "application/json; charset=utf-8";

constexpr qint64 kMaxId = (qint64(1) << 53) - 1;
constexpr int kMaxSignLength = 64;
constexpr int kMaxNameLength = 255;
constexpr int kMaxEntityTypeLength = 16;
constexpr int kMaxUrlLength = 512;
constexpr int kMaxSizeLength = 32;
constexpr int kMaxDocumentsText = 256 * 1024;
// Plain fields of an upload beyond this many bytes end it as a parameter error.
constexpr qsizetype kMaxFieldBytes = 4096;

const QString kFindSql = QStringLiteral("SELECT id FROM documents WHERE user_id = ? AND sign = ?");

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// "<need_bind>": a store book of the catalogue whose title the name (without its extension)
// is; a binding a test set for the digest wins.
struct Binding {
    qint64 needBind = 0;
    qint64 bookId = 0;
};

Binding bindingFor(ServerContext& context, const QString& sign, const QString& name) {
    const auto set = context.store.query(
        QStringLiteral("SELECT need_bind, book_id FROM cloud_document_bindings WHERE sign = ?"),
        {sign});
    if (set && !set->empty()) {
        return {set->front().value(QStringLiteral("need_bind")).toLongLong(),
                set->front().value(QStringLiteral("book_id")).toLongLong()};
    }
    const qint64 bookId = context.store.integer(
        QStringLiteral("SELECT id FROM books WHERE title = ? OR title = ? ORDER BY id LIMIT 1"),
        {name, QFileInfo(name).completeBaseName()});
    return bookId > 0 ? Binding{1, bookId} : Binding{};
}

// POST /community/documents with "name", "sign" and "entity_type" (needs a user): the
// document's server id (the same as "/documents.json" gives for the digest) and its binding.
ApiReply registerDocument(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const std::optional<QString> sign = fields.text(QStringLiteral("sign"), kMaxSignLength);
    const std::optional<QString> name = fields.text(QStringLiteral("name"), kMaxNameLength);
    const std::optional<QString> type =
        fields.text(QStringLiteral("entity_type"), kMaxEntityTypeLength, false);
    if (!fields.ok() || !sign || !name) {
        return ApiReply::parameterError();
    }
    const qint64 userId = request.user->id;
    if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO documents (user_id, sign, name, "
                                          "entity_type) VALUES (?, ?, ?, ?)"),
                           {userId, *sign, *name, type.value_or(QString())})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const qint64 documentId = context.store.integer(kFindSql, {userId, *sign});
    const Binding binding = bindingFor(context, *sign, *name);
    QVariantMap reply{
        {QStringLiteral("document"), QVariantMap{{QStringLiteral("id"), documentId},
                                                 {QStringLiteral("book_id"), binding.bookId},
                                                 {QStringLiteral("need_bind"), binding.needBind}}}};
    const auto book =
        binding.bookId > 0
            ? context.store.query(QStringLiteral("SELECT title, author FROM books WHERE id = ?"),
                                  {binding.bookId})
            : std::nullopt;
    if (book && !book->empty()) {
        reply.insert(
            QStringLiteral("book"),
            QVariantMap{
                {QStringLiteral("title"), book->front().value(QStringLiteral("title"))},
                {QStringLiteral("author"), book->front().value(QStringLiteral("author"))},
                {QStringLiteral("imgUrl"), QString(request.origin() + key(kCoverPath) +
                                                   QStringLiteral("?id=%1").arg(binding.bookId))}});
    }
    return ApiReply::ok(reply);
}

// POST /community/user_document_files/sync with "documents", a JSON array of {"id", "sign"}
// (needs a user): a JSON array of the ids, in the order sent, that are the reader's documents
// with that digest and have no file yet.
ApiReply syncDocuments(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const std::optional<QString> text = fields.text(QStringLiteral("documents"), kMaxDocumentsText);
    const platform::JsonResult<QVariantList> documents =
        text ? platform::Json::parseArray(text->toUtf8()) : platform::JsonResult<QVariantList>{};
    if (!fields.ok() || !documents.ok()) {
        return ApiReply::parameterError();
    }
    QVariantList needed;
    for (const QVariant& entry : documents.value) {
        const QVariantMap document = entry.toMap();
        const qint64 id = document.value(QStringLiteral("id")).toLongLong();
        const qint64 missing = context.store.integer(
            QStringLiteral(
                "SELECT COUNT(*) FROM documents WHERE id = ? AND user_id = ? AND sign = ?"
                " AND id NOT IN (SELECT document_id FROM cloud_document_files)"),
            {id, request.user->id, document.value(QStringLiteral("sign")).toString()});
        if (missing > 0 && !needed.contains(id)) {
            needed.append(id);
        }
    }
    return ApiReply::jsonArray(needed);
}

// The stored file an address of this server names: "<origin>/upload/files/<token>".
QString storedFileOf(const ServerContext& context, const QString& url) {
    static const QRegularExpression kStored(
        QStringLiteral("^[a-z]+://[^/]+%1([0-9a-f]{32})$")
            .arg(QRegularExpression::escape(key(kStoredPathPrefix))));
    const QRegularExpressionMatch match = kStored.match(url);
    if (!match.hasMatch()) {
        return {};
    }
    const QString path =
        QDir(context.folders.data + u'/' + key(kUploadFolder)).filePath(match.captured(1));
    return QFileInfo::exists(path) ? path : QString();
}

// POST /community/user_document_files/bind with "code" (0), "url" (of an upload),
// "document_sign", "document_id", "document_type" and "size" (needs a user): the document
// has its file on the cloud disk from now on.
ApiReply bindDocument(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    fields.integer(QStringLiteral("code"), 0, 0);
    const std::optional<QString> url = fields.text(QStringLiteral("url"), kMaxUrlLength);
    const std::optional<QString> sign =
        fields.text(QStringLiteral("document_sign"), kMaxSignLength);
    const std::optional<qint64> id = fields.integer(QStringLiteral("document_id"), 1, kMaxId);
    const std::optional<QString> type =
        fields.text(QStringLiteral("document_type"), kMaxEntityTypeLength);
    const std::optional<QString> size = fields.text(QStringLiteral("size"), kMaxSizeLength);
    if (!fields.ok() || storedFileOf(context, *url).isEmpty()) {
        return ApiReply::parameterError();
    }
    const qint64 owned = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM documents WHERE id = ? AND user_id = ? AND sign = ?"),
        {*id, request.user->id, *sign});
    if (owned == 0) {
        return ApiReply::parameterError();
    }
    if (!context.store.run(QStringLiteral("INSERT OR REPLACE INTO cloud_document_files"
                                          " (document_id, url, size, type) VALUES (?, ?, ?, ?)"),
                           {*id, *url, *size, *type})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok();
}

// POST /__test/cloud-documents/binding with "sign", "need_bind" (-1, 0 or 1) and "book_id":
// what "/documents" answers for that digest from now on.
ApiReply setBinding(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const std::optional<QString> sign = fields.text(QStringLiteral("sign"), kMaxSignLength);
    const std::optional<qint64> needBind = fields.integer(QStringLiteral("need_bind"), -1, 1);
    const std::optional<qint64> bookId =
        fields.integer(QStringLiteral("book_id"), 0, kMaxId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return context.store.run(QStringLiteral("INSERT OR REPLACE INTO cloud_document_bindings"
                                            " (sign, need_bind, book_id) VALUES (?, ?, ?)"),
                             {*sign, *needBind, bookId.value_or(0)})
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// ---- The upload ----

// One upload as it is read: plain fields in memory, the "upload" file part on disk.
struct UploadReading {
    QString folder;
    QString token;
    std::unique_ptr<QFile> file;
    QString fileName;
    qint64 fileBytes = 0;
    std::map<QString, QByteArray> fields;
    QString part; // the part being read
    bool inFile = false;
    bool bad = false;

    QString partialPath() const { return QDir(folder).filePath(token + key(kPartialSuffix)); }
    QString storedPath() const { return QDir(folder).filePath(token); }

    bool onHeader(const httplib::MultipartFormData& header) {
        part = QString::fromStdString(header.name);
        inFile = false;
        if (header.filename.empty()) {
            return true;
        }
        // One file, under the name the client is to use; other files are not read.
        if (part != key(kUploadPart) || file) {
            bad = true;
            return false;
        }
        file = std::make_unique<QFile>(partialPath());
        if (!QDir().mkpath(folder) || !file->open(QIODevice::WriteOnly)) {
            bad = true;
            return false;
        }
        fileName = QString::fromStdString(header.filename);
        inFile = true;
        return true;
    }
    bool onData(const char* data, size_t length) {
        if (inFile) {
            if (file->write(data, qint64(length)) != qint64(length)) {
                bad = true;
                return false;
            }
            fileBytes += qint64(length);
            return true;
        }
        QByteArray& value = fields[part];
        if (value.size() + qsizetype(length) > kMaxFieldBytes) {
            bad = true;
            return false;
        }
        value.append(data, qsizetype(length));
        return true;
    }
    // Keeps the file under its token; false when nothing complete came.
    bool finish(bool read) {
        if (!file) {
            return false;
        }
        file->close();
        if (!read || bad || !QFile::rename(partialPath(), storedPath())) {
            QFile::remove(partialPath());
            return false;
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

QString randomToken() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

void writeJson(httplib::Response& response, const QVariantMap& object) {
    response.set_content(platform::Json::serialize(object).value.toStdString(), kJsonType);
}

// POST /upload/uploadBook.action (multipart): the "upload" file part is written to disk as it
// arrives, the plain fields must hold the ten device parameters. Answers {"code", "url",
// "size" (bytes)}. A queued fault for the path applies after the body was read: "hold" keeps
// the answer back until released (the slow mode: the client's time-out runs out first),
// "status", "code" and "body" answer that way, "nonjson" with text.
void uploadBook(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader, ServerContext& context,
                const QString& scheme) {
    const QString path = key(kUploadPath);
    UploadReading upload;
    upload.folder = context.folders.data + u'/' + key(kUploadFolder);
    upload.token = randomToken();
    bool read = false;
    if (request.is_multipart_form_data()) {
        read = reader(
            [&](const httplib::MultipartFormData& header) { return upload.onHeader(header); },
            [&](const char* data, size_t length) { return upload.onData(data, length); });
    }
    const bool stored = upload.finish(read);
    const QVariantMap fields = upload.plainFields();
    bool hasDevice = true;
    for (const QString& name : Dispatcher::deviceParameterNames()) {
        hasDevice = hasDevice && !fields.value(name).toString().isEmpty();
    }

    std::optional<Fault> fault;
    if (context.test) {
        fault = context.test->faults.take(FaultQueue::pathTarget(path));
    }
    QVariantMap reply{{QStringLiteral("code"), key(replycode::kParameterError)}};
    if (stored && hasDevice) {
        const QString origin = scheme + QStringLiteral("://") +
                               QString::fromStdString(request.get_header_value("Host"));
        reply = {{QStringLiteral("code"), key(replycode::kSuccess)},
                 {QStringLiteral("url"), QString(origin + key(kStoredPathPrefix) + upload.token)},
                 {QStringLiteral("size"), upload.fileBytes}};
    } else if (stored) {
        QFile::remove(upload.storedPath());
    }
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Hold:
            context.test->faults.waitForRelease();
            writeJson(response, reply);
            break;
        case FaultKind::Status:
            response.status = fault->status;
            break;
        case FaultKind::Code:
            reply = {{QStringLiteral("code"), fault->code}};
            writeJson(response, reply);
            break;
        case FaultKind::Body:
            response.set_content(fault->body.toStdString(), kJsonType);
            break;
        case FaultKind::NotJson:
        case FaultKind::Drop:
            response.set_content("this reply is not JSON", "text/plain; charset=utf-8");
            break;
        }
    } else {
        writeJson(response, reply);
    }
    if (context.test) {
        context.test->log.add({
            {QStringLiteral("method"), QStringLiteral("POST")},
            {QStringLiteral("path"), path},
            {QStringLiteral("scheme"), scheme},
            {QStringLiteral("fields"), RequestLog::redacted(fields)},
            {QStringLiteral("fileName"), upload.fileName},
            {QStringLiteral("fileBytes"), upload.fileBytes},
            {QStringLiteral("contentType"),
             QString::fromStdString(request.get_header_value("Content-Type"))},
            {QStringLiteral("code"), reply.value(QStringLiteral("code"))},
            {QStringLiteral("status"), response.status},
            {QStringLiteral("fault"), fault ? fault->kindName() : QString()},
        });
    }
}

} // namespace

void registerCloudDiskUploadApi(ApiRegistry& registry) {
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_document_files ("
                       " document_id INTEGER PRIMARY KEY REFERENCES documents(id),"
                       " url TEXT NOT NULL, size TEXT NOT NULL, type TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_document_bindings ("
                                     " sign TEXT PRIMARY KEY, need_bind INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL)"));
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/documents"), registerDocument);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/user_document_files/sync"),
                      syncDocuments);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/user_document_files/bind"),
                      bindDocument);
    registry.addUploadRoute(key(kUploadPath), uploadBook);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/cloud-documents/binding"),
                         setBinding);
}

} // namespace storeserver
