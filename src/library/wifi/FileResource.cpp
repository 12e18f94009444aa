/*
 * Answers one request from its method and raw path. handleRequest() picks an action, the action
 * asks the delegate or the connection, and the outcome comes back as a Reply for the caller to
 * write out. The connection must have read the body before that, because a POST is routed by a
 * form field in it. A name from a path reaches the delegate's file operations only after
 * listedName() has found it among the names the delegate itself gives.
 */
#include "library/wifi/FileResource.h"

#include "library/wifi/WebFileResourceDelegate.h"
#include "library/wifi/WifiFileName.h"
#include "library/wifi/WifiUploadConnection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

namespace {

constexpr char kListPath[] = "/files";
constexpr char kProgressPrefix[] = "/progress/";
// The name of show and delete follows the length of "/files/".
constexpr qsizetype kFileNameOffset = 7;
constexpr char kNameKey[] = "name";
constexpr char kIdKey[] = "id";
constexpr char kFileSizeKey[] = "filesize";
constexpr char kFileNameKey[] = "filename";
constexpr char kUploadedKey[] = "uploaded";
constexpr char kTotalKey[] = "total";
constexpr char kRedirectLocation[] = "/";
constexpr int kRedirect = 302;

FileResource::Reply textReply(QByteArray body) {
    FileResource::Reply reply;
    reply.body = std::move(body);
    reply.isText = true;
    return reply;
}

FileResource::Reply statusReply(int status) {
    FileResource::Reply reply;
    reply.status = status;
    return reply;
}

// Runs after the path has been split, so a "%2F" in a name becomes a slash only here, and
// WifiFileName::isValid() then rejects the name.
QString decoded(const QByteArray& encoded) {
    return QUrl::fromPercentEncoding(encoded);
}

} // namespace

// "/Files/a.epub" loses its slash, is cut to "Files" and matches in lower case; "/files.json" also
// matches, "/filesystem" does not.
bool FileResource::canHandle(const QByteArray& path) {
    QByteArray first = path.startsWith('/') ? path.mid(1) : path;
    for (const char cut : {'/', '.'}) {
        if (const qsizetype at = first.indexOf(cut); at >= 0) {
            first.truncate(at);
        }
    }
    first = first.toLower();
    return first == kFilesComponent || first == kProgressComponent;
}

int FileResource::statusForUploadName(const QString& name, WebFileResourceDelegate* delegate) {
    if (!WifiFileName::isValid(name)) {
        return kMalformed;
    }
    if (delegate && !delegate->canTakeFileName(name)) {
        return kUnsupportedType;
    }
    return 0;
}

FileResource::FileResource(QByteArray method, QByteArray path, WifiUploadConnection& connection,
                           WebFileResourceDelegate* delegate)
    : method_(std::move(method))
    , path_(std::move(path))
    , connection_(connection)
    , delegate_(delegate) {}

FileResource::Reply FileResource::handleRequest() {
    // Lower case serves only the comparisons; names are cut from path_, which keeps the case that
    // listedName() compares exactly.
    const QByteArray lower = path_.toLower();
    if (method_ == "GET" || method_ == "HEAD") {
        if (lower == kListPath) {
            return actionList();
        }
        if (lower.startsWith(kProgressPrefix)) {
            // sizeof counts the closing null, so 11 - 1 = 10 characters are dropped and
            // "/progress/a.pdf" leaves "a.pdf".
            return actionProgress(path_.mid(qsizetype(sizeof(kProgressPrefix) - 1)));
        }
        return actionShow(path_.mid(kFileNameOffset));
    }
    if (method_ == "POST") {
        // HTML forms can send only GET and POST, so a deletion arrives as a POST with this field;
        // a POST without it counts as an upload.
        const QString method = connection_.params().value(QString::fromLatin1(kMethodField));
        if (method.compare(QLatin1String(kDeleteMethod), Qt::CaseInsensitive) != 0) {
            return actionNew();
        }
        if (lower.startsWith(kListPath)) {
            return actionDelete(path_.mid(kFileNameOffset));
        }
    }
    return statusReply(kNoAction);
}

FileResource::Reply FileResource::actionList() {
    if (!delegate_) {
        return statusReply(kNotFound);
    }
    QJsonArray files;
    const qint64 count = delegate_->numberOfFiles();
    for (qint64 i = 0; i < count; ++i) {
        const QString name = delegate_->fileNameAtIndex(i);
        QJsonObject file;
        file.insert(QLatin1String(kNameKey), name);
        // The id is the position at this moment. Numbers go out as strings, which spares 64-bit
        // sizes the rounding of JavaScript numbers: {"filesize":"2048","id":"0","name":"a.pdf"}.
        file.insert(QLatin1String(kIdKey), QString::number(i));
        file.insert(QLatin1String(kFileSizeKey),
                    QString::number(delegate_->fileSizeForFileName(name)));
        files.append(file);
    }
    return textReply(QJsonDocument(files).toJson(QJsonDocument::Compact));
}

FileResource::Reply FileResource::actionShow(const QByteArray& name) {
    if (!delegate_) {
        return statusReply(kNotFound);
    }
    const QString listed = listedName(name, false);
    if (listed.isEmpty()) {
        return statusReply(kNotFound);
    }
    const QString path = delegate_->filePathForFileName(listed);
    if (path.isEmpty() || !delegate_->isfileExist(listed)) {
        return statusReply(kNotFound);
    }
    Reply reply;
    reply.filePath = path;
    return reply;
}

FileResource::Reply FileResource::actionProgress(const QByteArray& name) {
    if (!delegate_) {
        return statusReply(kNotFound);
    }
    const QString listed = listedName(name, true);
    if (listed.isEmpty()) {
        return statusReply(kNotFound);
    }
    quint64 uploaded = 0;
    quint64 total = 0;
    // For a file already in place its size serves as both numbers, so a poll that arrives after
    // the end still reads as complete, for example 2048 of 2048.
    if (delegate_->isfileExist(listed)) {
        uploaded = total = delegate_->fileSizeForFileName(listed);
    } else {
        uploaded = delegate_->receivedByteForFileName(listed);
        total = delegate_->totalByteForFileName(listed);
    }
    QJsonObject progress;
    progress.insert(QLatin1String(kFileNameKey), listed);
    progress.insert(QLatin1String(kUploadedKey), QString::number(uploaded));
    progress.insert(QLatin1String(kTotalKey), QString::number(total));
    return textReply(QJsonDocument(progress).toJson(QJsonDocument::Compact));
}

FileResource::Reply FileResource::actionDelete(const QByteArray& name) {
    if (!delegate_) {
        return statusReply(kUnavailable);
    }
    if (decoded(name).isEmpty()) {
        return statusReply(kNotFound);
    }
    const QString listed = listedName(name, false);
    // A name that is not listed still gets the empty 200 reply, so a repeated deletion answers
    // like the first.
    if (!listed.isEmpty()) {
        delegate_->fileShouldDelete(listed);
    }
    return textReply({});
}

FileResource::Reply FileResource::actionNew() {
    if (!delegate_) {
        return statusReply(kUnavailable);
    }
    // Comes first, so that a reason found while reading the body is not hidden by the general 400
    // below.
    if (connection_.failureStatus() != 0) {
        return statusReply(connection_.failureStatus());
    }
    const QString name = connection_.params().value(QString::fromLatin1(kNewFileField));
    if (!connection_.isMultipart() || name.isEmpty() || name != connection_.multipartFileName() ||
        !connection_.hasCompleteFile()) {
        return statusReply(kMalformed);
    }
    // Only after the checks above: the temporary file passes to the delegate here, which must move
    // or remove it.
    delegate_->newFileDidUpload(name, connection_.takeTempFile());
    Reply reply;
    // The redirect makes the browser fetch the page anew with GET, so a reload does not send the
    // upload again.
    reply.status = kRedirect;
    reply.location = kRedirectLocation;
    return reply;
}

// Callers check delegate_ for null first. Since isValid() refuses an empty name, an empty result
// can only mean not found.
QString FileResource::listedName(const QByteArray& encoded, bool orUploading) const {
    const QString name = decoded(encoded);
    if (!WifiFileName::isValid(name)) {
        return {};
    }
    const qint64 count = delegate_->numberOfFiles();
    for (qint64 i = 0; i < count; ++i) {
        if (delegate_->fileNameAtIndex(i) == name) {
            return name;
        }
    }
    if (orUploading && delegate_->uploadingFileName() == name) {
        return name;
    }
    return {};
}
