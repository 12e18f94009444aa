// Book and cloud-document files for the app's downloads: the rights service's "getContent"
// names the address of a book's file and "writeLog" takes the note of a finished download;
// the files themselves are served with ranges by the file routes (ContentResponder).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/AudiobookEpub.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ContentFiles.h"
#include "tools/store-server/ContentResponder.h"
#include "tools/store-server/ContentSource.h"
#include "tools/store-server/EnterpriseOrgs.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/StoreBooks.h"

#include <httplib.h>

#include <QtCore/QDir>

namespace storeserver {

namespace {

constexpr char kRights[] = "rights";
constexpr char kEpubType[] = "application/epub+zip";
constexpr qint64 kMaxId = (qint64(1) << 53) - 1;
constexpr int kMaxText = 256;

// The file of a store book: one a test set, else the catalogue's EPUB.
std::optional<ContentSource> bookContent(const ServerContext& context, qint64 bookId) {
    if (context.test) {
        if (auto generated = context.test->contentFiles.find(ContentFiles::bookKey(bookId))) {
            return generated;
        }
    }
    ContentSource source;
    const QString path =
        QDir(context.folders.epubs()).filePath(QStringLiteral("%1.epub").arg(bookId));
    if (ContentSource::fromFile(path, kEpubType, source)) {
        return source;
    }
    return std::nullopt;
}

// Gateway "getContent" (rights service) with the body {"userId", "ebookId", "orderId",
// "uuid", "isBorrow"?, "isBorrowBuy"?, "isTob"}: "ebookAddress" for a book that has a file.
// An empty "orderId" stands for no order.
ApiReply getContent(const ApiRequest& request, ServerContext& context) {
    BodyFields body(request.body);
    const auto bookId = body.integer(QStringLiteral("ebookId"), 1, kMaxId);
    // A visitor's download (a free book taken on the device) names no user: "".
    body.textOrEmpty(QStringLiteral("userId"), kMaxText, false);
    // The app always sends "orderId"; a book the reader has not bought has none, sent as "".
    const QVariant orderId = request.body.value(QStringLiteral("orderId"));
    if (orderId.typeId() != QMetaType::QString || !orderId.toString().isEmpty()) {
        body.text(QStringLiteral("orderId"), kMaxText, false);
    }
    if (!body.ok()) {
        return ApiReply::parameterError();
    }
    // A team download ("isTob" true) is allowed only to a member of an organisation whose team
    // edition runs, as the signed-in session says; the flag itself grants nothing.
    if (request.body.value(QStringLiteral("isTob")).toString() == u"true") {
        const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
        if (team.refusal) {
            return *team.refusal;
        }
    }
    // A store book's EPUB is made from its excerpt when it is first asked for; the audiobook's
    // names its server track on the origin asked on.
    if (!StoreBooks::ensureEpub(context, *bookId) ||
        !AudiobookEpub::writeCatalogueCopy(context, *bookId, request.origin())) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    if (!bookContent(context, *bookId)) {
        return ApiReply::ok();
    }
    const QString address = request.origin() + QStringLiteral("/content/books/%1").arg(*bookId);
    return ApiReply::ok({{QStringLiteral("ebookAddress"), address}});
}

// Gateway "writeLog" (rights service) with {"userId", "ebookId", "uuid"}: nothing but the
// request log's entry.
ApiReply writeLog(const ApiRequest& request, ServerContext&) {
    BodyFields body(request.body);
    body.integer(QStringLiteral("ebookId"), 1, kMaxId);
    body.textOrEmpty(QStringLiteral("userId"), kMaxText, false);
    return body.ok() ? ApiReply::ok() : ApiReply::parameterError();
}

// GET /content/books/<id>: the book's file.
void serveBook(const httplib::Request& request, httplib::Response& response, ServerContext& context,
               const QString& scheme) {
    bool valid = false;
    const qint64 bookId = QString::fromStdString(request.matches[1].str()).toLongLong(&valid);
    const QString key = ContentFiles::bookKey(bookId);
    ContentResponder::respond(request, response, context, scheme, key,
                              valid && bookId > 0 ? bookContent(context, bookId) : std::nullopt);
}

// GET /community/user_document_files/download?qv_user_name=&document_id=: the document's
// file, as a test set it.
void serveDocument(const httplib::Request& request, httplib::Response& response,
                   ServerContext& context, const QString& scheme) {
    bool valid = false;
    const qint64 documentId =
        QString::fromStdString(request.get_param_value("document_id")).toLongLong(&valid);
    if (!valid || documentId <= 0 || request.get_param_value("qv_user_name").empty()) {
        ContentResponder::writeFailure(response, 400, replycode::kParameterError);
        return;
    }
    const QString key = ContentFiles::documentKey(documentId);
    ContentResponder::respond(request, response, context, scheme, key,
                              context.test ? context.test->contentFiles.find(key) : std::nullopt);
}

} // namespace

void registerContentDownloadApi(ApiRegistry& registry) {
    const QString rights = QString::fromLatin1(kRights);
    for (const auto& [functionId, handler] :
         {std::pair{QStringLiteral("getContent"), Handler(getContent)},
          std::pair{QStringLiteral("writeLog"), Handler(writeLog)}}) {
        registry.addFunction(rights, functionId, handler);
        // The app builds these addresses itself, with five of the device parameters.
        registry.allowSomeDeviceParameters(rights, functionId);
    }
    registry.addStreamRoute(QStringLiteral(R"(/content/books/(\d{1,16}))"), serveBook);
    registry.addStreamRoute(QStringLiteral(R"(/community/user_document_files/download)"),
                            serveDocument);
}

} // namespace storeserver
