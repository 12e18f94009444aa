/*
 * Cuts a request body that arrives in chunks of any size into form parameters or one file. A tag
 * chooses the handler of each chunk: the content type sets it at the start, a finished part header
 * moves it on to the file bytes, and a failure turns it to discarding. One pending buffer carries
 * what a handler could not finish over to the next chunk. Failures go through one routine that
 * keeps the first status, deletes the temporary file and posts the closing event. The caller must
 * take the finished file before the connection is destroyed, or it is deleted.
 */
#include "library/wifi/WifiUploadConnection.h"

#include "library/wifi/WifiFileName.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr char kMultipartType[] = "multipart/form-data";
constexpr char kBoundaryKey[] = "boundary=";
constexpr char kLineEnd[] = "\r\n";
constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr char kDispositionKey[] = "content-disposition:";
constexpr char kFileNameKey[] = " filename=\"";
// The leading space keeps this from matching inside "filename=".
constexpr char kFieldNameKey[] = " name=";
constexpr qsizetype kMaxBoundaryBytes = 200;
// A discarding read: the bytes are only counted.
constexpr int kDiscardTag = 0;
// Older Internet Explorers send the whole Windows path of the file.
constexpr char kWindowsExplorerAgent[] = "MSIE .* Windows ";
constexpr int kMalformedStatus = 400;
constexpr int kCannotWriteStatus = 507;

// The file name as sent: the text between the quotes, a backslash escaping the next character
// (both kept).
std::optional<QByteArray> quotedFileName(const QByteArray& line) {
    // Only the search uses the lower-cased copy; its length is the same, so the index also fits
    // the original line, from which the name is read with its case kept.
    const qsizetype key = line.toLower().indexOf(kFileNameKey);
    if (key < 0) {
        return std::nullopt;
    }
    QByteArray value;
    for (qsizetype i = key + qsizetype(sizeof(kFileNameKey) - 1); i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"') {
            return value;
        }
        value.append(c);
        if (c == '\\' && i + 1 < line.size()) {
            value.append(line.at(++i));
        }
    }
    // A name without its closing quote counts as no name.
    return std::nullopt;
}

QByteArray fieldName(const QByteArray& line) {
    const qsizetype key = line.toLower().indexOf(kFieldNameKey);
    if (key < 0) {
        return {};
    }
    qsizetype i = key + qsizetype(sizeof(kFieldNameKey) - 1);
    if (i < line.size() && line.at(i) == '"') {
        ++i;
    }
    QByteArray value;
    for (; i < line.size() && line.at(i) != '"' && line.at(i) != ';'; ++i) {
        value.append(line.at(i));
    }
    return value;
}

QString lastWindowsComponent(const QString& name, const QByteArray& userAgent) {
    static const QRegularExpression agent(QString::fromLatin1(kWindowsExplorerAgent));
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:\\\\|\\\\\\\\)"));
    // Both tests must hold, because a backslash may be a legitimate part of a name sent by another
    // browser. With both, "C:\docs\a.txt" becomes "a.txt".
    if (!agent.match(QString::fromLatin1(userAgent)).hasMatch() ||
        !windowsPath.match(name).hasMatch()) {
        return name;
    }
    return name.mid(name.lastIndexOf(u'\\') + 1);
}

} // namespace

WifiUploadConnection::WifiUploadConnection(Request request, QString tempFolder, Events* events)
    : request_(std::move(request))
    , tempFolder_(std::move(tempFolder))
    , events_(events) {}

// The events object is called from here when an upload was cut off, so it must outlive the
// connection.
WifiUploadConnection::~WifiUploadConnection() {
    dropTempFile();
    postFinishedOnce();
}

// The token keeps its case, as it is compared byte for byte with the body: boundary="AbC" gives
// "--AbC". An empty result makes the body be read as a plain form.
QByteArray WifiUploadConnection::boundaryMarker(const QByteArray& contentType) {
    if (!contentType.toLower().startsWith(kMultipartType)) {
        return {};
    }
    const qsizetype key = contentType.toLower().indexOf(kBoundaryKey);
    if (key < 0) {
        return {};
    }
    qsizetype i = key + qsizetype(sizeof(kBoundaryKey) - 1);
    const bool quoted = i < contentType.size() && contentType.at(i) == '"';
    if (quoted) {
        ++i;
    }
    QByteArray token;
    for (; i < contentType.size(); ++i) {
        const char c = contentType.at(i);
        if (c == '"' || c == ';' || c == ',') {
            break;
        }
        token.append(c);
    }
    if (!quoted) {
        token = token.trimmed();
    }
    if (token.isEmpty() || token.size() > kMaxBoundaryBytes) {
        return {};
    }
    return "--" + token;
}

QString WifiUploadConnection::progressText(quint64 read, quint64 total) {
    if (total == 0) {
        return QString::asprintf("%f", 1.0);
    }
    // The clamp keeps the unsigned subtraction from wrapping when more was read than announced.
    // For 25 of 100 bytes, 75 remain and the text is "0.250000".
    const quint64 remaining = total - std::min(read, total);
    return QString::asprintf("%f", 1.0 - double(remaining) / double(total));
}

void WifiUploadConnection::handleHTTPRequestBody() {
    if (request_.contentLength == 0) {
        return;
    }
    bytesRead_ = 0;
    boundary_ = boundaryMarker(request_.contentType);
    if (boundary_.isEmpty()) {
        tag_ = kFormTag;
        return;
    }
    // The line break before a closing boundary belongs to the marker, so it is not written to the
    // file.
    marker_ = kLineEnd + boundary_;
    tag_ = kMultipartHeaderTag;
}

bool WifiUploadConnection::handleHTTPRequestBody(const char* data, qsizetype size) {
    if (request_.contentLength == 0 || size <= 0) {
        return failureStatus_ != kCannotWriteStatus;
    }
    // Starts the body if the caller has not done so. A failure sets the tag back to 0, so the
    // other two tests keep a failed body from being started afresh.
    if (tag_ == 0 && bytesRead_ == 0 && failureStatus_ == 0) {
        handleHTTPRequestBody();
    }
    // The count never passes the content length, so this cannot wrap. With 100 bytes announced and
    // 90 read, a chunk of 30 is cut to 10.
    const quint64 room = request_.contentLength - bytesRead_;
    size = qsizetype(std::min<quint64>(quint64(size), room));
    if (size == 0) {
        return failureStatus_ != kCannotWriteStatus;
    }
    switch (tag_) {
    case kMultipartBodyTag:
        handleMultipartBody(data, size);
        break;
    case kMultipartHeaderTag:
        handleMultipartHeader(data, size);
        break;
    case kFormTag:
        parsePostBody(data, size);
        break;
    default:
        break;
    }
    // Counted after the handlers ran, so a finished event posted by a failure inside them reports
    // the progress before this chunk.
    bytesRead_ += quint64(size);
    const quint64 remaining = request_.contentLength - bytesRead_;
    // The last field has no "&" after it, so only the end of the body completes it.
    if (tag_ == kFormTag && remaining == 0) {
        storeFormPiece(pending_);
        pending_.clear();
    }
    if (tag_ == kMultipartBodyTag && !multipartFileName_.isEmpty() && !finishedPosted_) {
        // These count the whole request body, part header and closing marker included, not just
        // the bytes of the file.
        multiRecived_ = bytesRead_;
        multiTotal_ = request_.contentLength;
        const QString progress = progressText(bytesRead_, request_.contentLength);
        // Finished here means that all bytes have arrived; whether they held a whole file is
        // answered by hasCompleteFile().
        if (remaining == 0) {
            finishedPosted_ = true;
            if (events_) {
                events_->uploadingFinished(multipartFileName_, progress);
            }
        } else if (events_) {
            events_->uploadingProgress(multipartFileName_, progress, multiRecived_, multiTotal_);
        }
    }
    // Other failures still return true, so the rest of the body is read and discarded.
    return failureStatus_ != kCannotWriteStatus;
}

void WifiUploadConnection::parsePostBody(const char* data, qsizetype size) {
    pending_.append(data, size);
    qsizetype start = 0;
    // Stores each field that an "&" ends and keeps the tail: "a=1&b=2&c" stores two fields and
    // leaves "c" for the next chunk to continue.
    for (qsizetype amp = pending_.indexOf('&'); amp >= 0; amp = pending_.indexOf('&', start)) {
        storeFormPiece(pending_.mid(start, amp - start));
        start = amp + 1;
    }
    pending_.remove(0, start);
    if (pending_.size() > kMaxFormFieldBytes) {
        fail(kMalformedStatus);
    }
}

void WifiUploadConnection::storeFormPiece(const QByteArray& piece) {
    const QList<QByteArray> parts = piece.split('=');
    // A piece without "=" or with more than one is dropped; "a=" is stored with an empty value. A
    // repeated name replaces the earlier value.
    if (parts.size() == 2) {
        params_.insert(QString::fromUtf8(parts.at(0)).toLower(), QString::fromUtf8(parts.at(1)));
    }
}

void WifiUploadConnection::handleMultipartHeader(const char* data, qsizetype size) {
    pending_.append(data, size);
    const QByteArray firstLine = boundary_ + kLineEnd;
    // Too few bytes to compare with the boundary line yet, so wait for more.
    if (pending_.size() < firstLine.size()) {
        return;
    }
    if (!pending_.startsWith(firstLine)) {
        fail(kMalformedStatus);
        return;
    }
    // The search starts at the line break that ends the boundary line, so a part without any
    // header line is found too. Then the end lies 2 bytes before the block's start, which is why
    // the block length is held at 0 or more.
    const qsizetype end = pending_.indexOf(kHeaderEnd, firstLine.size() - 2);
    if (end > kMaxPartHeaderBytes || (end < 0 && pending_.size() > kMaxPartHeaderBytes)) {
        fail(kMalformedStatus);
        return;
    }
    if (end < 0) {
        return;
    }
    const QByteArray block =
        pending_.mid(firstLine.size(), std::max<qsizetype>(0, end - firstLine.size()));
    const QByteArray rest = pending_.mid(end + qsizetype(sizeof(kHeaderEnd) - 1));
    // Must be emptied before the file stage, which appends to the same buffer; otherwise the
    // header would be written into the file.
    pending_.clear();
    if (!parsePartHeader(block)) {
        return;
    }
    tag_ = kMultipartBodyTag;
    handleMultipartBody(rest.constData(), rest.size());
}

bool WifiUploadConnection::parsePartHeader(const QByteArray& block) {
    QByteArray disposition;
    for (const QByteArray& line : block.split('\n')) {
        if (line.toLower().startsWith(kDispositionKey)) {
            disposition = line.endsWith('\r') ? line.chopped(1) : line;
            break;
        }
    }
    // Without a disposition line the search runs on an empty line and finds no name, so a first
    // part that is not a file is refused.
    const std::optional<QByteArray> rawName = quotedFileName(disposition);
    if (!rawName) {
        fail(kMalformedStatus);
        return false;
    }
    const QString name = lastWindowsComponent(QString::fromUtf8(*rawName), request_.userAgent);
    int status = WifiFileName::isValid(name) ? 0 : kMalformedStatus;
    if (status == 0 && events_) {
        status = events_->statusForFileName(name);
    }
    // A refused name fails before it is stored, so neither a started nor a finished event is
    // posted for it.
    if (status != 0) {
        fail(status);
        return false;
    }
    params_.insert(QString::fromUtf8(fieldName(disposition)), name);
    // Set before the file is opened, so that a failed open still posts the finished event that
    // pairs with the started one.
    multipartFileName_ = name;
    if (events_) {
        events_->uploadingStarted(name);
    }
    // The file on disk gets a random name, so the client's name never forms part of the path.
    // NewOnly makes the open fail rather than overwrite an existing file.
    const QString path =
        QDir(tempFolder_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(kCannotWriteStatus);
        return false;
    }
    // Stored only after the open succeeded, so a failure never deletes a file this connection did
    // not create.
    file_ = std::move(file);
    tempPath_ = path;
    return true;
}

void WifiUploadConnection::handleMultipartBody(const char* data, qsizetype size) {
    // Whatever follows the first file part, further parts included, is ignored.
    if (!file_ || fileEnded_) {
        return;
    }
    pending_.append(data, size);
    // The buffer still holds the end of the previous chunk, so a marker split between two chunks
    // is found here.
    const qsizetype found = pending_.indexOf(marker_);
    if (found >= 0) {
        if (writeFile(pending_.constData(), found)) {
            // QFile buffers its writes, so a full disk may show only when closing flushes them;
            // the error is therefore checked after the close.
            file_->close();
            fileEnded_ = file_->error() == QFileDevice::NoError;
            if (!fileEnded_) {
                fail(kCannotWriteStatus);
            }
        }
        pending_.clear();
        return;
    }
    // The last bytes may be the start of a marker, so they wait for the next chunk. With a 10-byte
    // marker and 25 bytes pending, 15 are written and 10 kept.
    const qsizetype keep = std::min(pending_.size(), marker_.size());
    if (writeFile(pending_.constData(), pending_.size() - keep)) {
        pending_.remove(0, pending_.size() - keep);
    }
}

// When this returns false, fail() has already released the file and emptied the pending buffer, so
// callers must not touch the file afterwards.
bool WifiUploadConnection::writeFile(const char* data, qsizetype size) {
    if (size > 0 && file_->write(data, size) != size) {
        fail(kCannotWriteStatus);
        return false;
    }
    return true;
}

bool WifiUploadConnection::hasCompleteFile() const {
    return failureStatus_ == 0 && fileEnded_ && !tempPath_.isEmpty() &&
           bytesRead_ == request_.contentLength;
}

QString WifiUploadConnection::takeTempFile() {
    if (!hasCompleteFile()) {
        return {};
    }
    file_.reset();
    // Emptying the path passes ownership to the caller: the destructor finds nothing to remove,
    // and a second call returns an empty path.
    return std::exchange(tempPath_, QString());
}

void WifiUploadConnection::fail(int status) {
    // The first failure decides the status; later ones do not replace it.
    if (failureStatus_ == 0) {
        failureStatus_ = status;
    }
    tag_ = kDiscardTag;
    pending_.clear();
    dropTempFile();
    postFinishedOnce();
}

// A file part that began always ends with the finished event, also when it fails or the
// connection goes away before the body's end.
void WifiUploadConnection::postFinishedOnce() {
    if (!multipartFileName_.isEmpty() && !finishedPosted_) {
        finishedPosted_ = true;
        if (events_) {
            events_->uploadingFinished(multipartFileName_,
                                       progressText(bytesRead_, request_.contentLength));
        }
    }
}

void WifiUploadConnection::dropTempFile() {
    if (file_) {
        file_->close();
        file_.reset();
    }
    if (!tempPath_.isEmpty()) {
        QFile::remove(std::exchange(tempPath_, QString()));
    }
}
