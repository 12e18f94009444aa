/*
 * Runs one download around a single QNetworkReply. start() works out how much is already on disk
 * and asks for the rest. The first data, or the end of an empty reply, leads to acceptHeaders(),
 * which checks the answer and opens the temporary file; writeAvailable() then stores each chunk,
 * and onReplyFinished() hands over to completeTemporaryFile() for the size check and rename.
 * Success and failure both end in finish(), while cancel() bypasses it. offset_, written_ and
 * expectedSize_ count from rangeFirst_, not from the start of the remote file.
 */
#include "platform/net/FileDownload.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TrustedCertificates.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#endif

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

const QString kTemporarySuffix = QStringLiteral(".download");

// Both ends are inclusive: "bytes 100-199/1000" gives first 100, last 199 and total 1000, a part
// of 100 bytes.
struct ContentRange {
    qint64 first = -1; // -1 for "bytes */total"
    qint64 last = -1;
    qint64 total = -1; // -1 for an unknown total ("*")
};

// "bytes first-last/total" or "bytes */total".
std::optional<ContentRange> parseContentRange(const QByteArray& value) {
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes ")) {
        return std::nullopt;
    }
    const QByteArray rest = text.mid(6).trimmed();
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0) {
        return std::nullopt;
    }
    ContentRange range;
    bool ok = true;
    const QByteArray total = rest.mid(slash + 1);
    if (total != "*") {
        range.total = total.toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const QByteArray span = rest.left(slash);
    if (span == "*") {
        return range;
    }
    const qsizetype dash = span.indexOf('-');
    if (dash <= 0) {
        return std::nullopt;
    }
    bool okFirst = false;
    bool okLast = false;
    range.first = span.left(dash).toLongLong(&okFirst);
    range.last = span.mid(dash + 1).toLongLong(&okLast);
    if (!okFirst || !okLast || range.last < range.first) {
        return std::nullopt;
    }
    return range;
}

// None for a missing, negative or unreadable length, which keeps "not announced" apart from an
// announced 0.
std::optional<qint64> contentLength(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length")) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

FileDownload::FileDownload(const QUrl& url, const QString& destination, QObject* parent)
    : QObject(parent)
    , url_(url)
    , destination_(destination)
    , temporaryPath_(destination + kTemporarySuffix) {}

FileDownload::~FileDownload() {
    cancel();
}

void FileDownload::setByteRange(qint64 first, std::optional<qint64> last) {
    // A negative start counts as 0. An end before the start is left for start() to report through
    // the finished callback.
    rangeFirst_ = std::max<qint64>(0, first);
    rangeLast_ = last;
}

void FileDownload::start() {
    if (running_) {
        return;
    }
    running_ = true;
    headersAccepted_ = false;
    timedOut_ = false;
    expectedSize_ = -1;
    written_ = 0;

    if (rangeLast_ && *rangeLast_ < rangeFirst_) {
        QMetaObject::invokeMethod(
            this, [this] { fail(Error::RangeMismatch, QStringLiteral("Empty byte range")); },
            Qt::QueuedConnection);
        return;
    }
    Paths::ensureDirectory(QFileInfo(destination_).absolutePath());
    Paths::ensureDirectory(QFileInfo(temporaryPath_).absolutePath());

    const QFileInfo temporary(temporaryPath_);
    offset_ = resume_ && temporary.isFile() ? temporary.size() : 0;
    if (rangeLast_) {
        // Both ends are inclusive, hence the + 1: bytes 1000-1999 make 1000 bytes.
        const qint64 wanted = *rangeLast_ - rangeFirst_ + 1;
        if (offset_ > wanted) {
            offset_ = 0; // not a part of this range; start over
        } else if (offset_ == wanted) {
            // An earlier run got every byte but stopped before the rename.
            expectedSize_ = wanted;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A cancel() made before this queued call runs has cleared running_, and the
                    // file is then left alone.
                    if (running_) {
                        completeTemporaryFile();
                    }
                },
                Qt::QueuedConnection);
            return;
        }
    }

    QNetworkRequest request(url_);
    // HTTP/1.1 only, as HttpClient::issue() says why.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers_.fields()) {
        request.setRawHeader(name, value);
    }
    if (!headers_.contains("User-Agent")) {
        request.setRawHeader("User-Agent", HttpClient::shared().userAgent().toUtf8());
    }
    // Bytes on the wire must be bytes in the file, or ranges and sizes would not add up.
    request.setRawHeader("Accept-Encoding", "identity");
    // The temporary file begins at rangeFirst_, so what it holds is added to find the next byte:
    // for bytes 1000-1999 with 400 on disk the header reads "bytes=1400-1999". A whole file from
    // its start is asked for without a Range header.
    const qint64 from = rangeFirst_ + offset_;
    if (from > 0 || rangeLast_) {
        request.setRawHeader("Range",
                             "bytes=" + QByteArray::number(from) + '-' +
                                 (rangeLast_ ? QByteArray::number(*rangeLast_) : QByteArray()));
    }
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
#if QT_CONFIG(ssl)
    // The same authorities as every other request (the system's and the configured test one).
    QSslConfiguration tls = request.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setCaCertificates(TrustedCertificates::caCertificates());
    request.setSslConfiguration(tls);
#endif

    reply_ = HttpClient::shared().networkAccessManager().get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &FileDownload::onReplyFinished);
    // Started with the request, so that a server which never answers runs into the limit too.
    restartIdleTimer();
}

void FileDownload::cancel() {
    if (!running_) {
        return;
    }
    running_ = false;
    Clock::current().cancel(idleTimer_);
    idleTimer_ = 0;
    stopReply();
    file_.close();
}

// Judges the reply before its body reaches the disk. False means the download has already ended,
// through fail() or completeTemporaryFile(), so callers must return at once.
bool FileDownload::acceptHeaders() {
    headersAccepted_ = true;
    const QVariant statusValue = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    const std::optional<qint64> length = contentLength(*reply_);
    // Unbuffered, so that a full disk shows in the result of write() and not only at close().
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;

    if (status == 206) {
        const auto range = parseContentRange(reply_->rawHeader("Content-Range"));
        const qint64 from = rangeFirst_ + offset_;
        // The part must start at the byte asked for and run to the end asked for, or to the end of
        // the file when its total is known. After "bytes=400-", "bytes 400-999/1000" fits, while
        // "bytes 400-799/1000" is refused.
        const bool matches = range && range->first == from &&
                             (rangeLast_ ? range->last == *rangeLast_
                                         : range->total < 0 || range->last == range->total - 1);
        if (!matches) {
            fail(Error::RangeMismatch,
                 QStringLiteral("Asked for bytes from %1, got \"%2\"")
                     .arg(from)
                     .arg(QString::fromLatin1(reply_->rawHeader("Content-Range"))),
                 status);
            return false;
        }
        const qint64 part = range->last - range->first + 1;
        if (length && *length != part) {
            fail(Error::SizeMismatch, QStringLiteral("Content-Length disagrees with Content-Range"),
                 status);
            return false;
        }
        expectedSize_ = offset_ + part;
        mode |= QIODevice::Append;
    } else if (status == 200) {
        // The server sent the whole file: fine from the start, useless for a later range.
        if (rangeFirst_ > 0 || (rangeLast_ && length != *rangeLast_ + 1)) {
            fail(Error::RangeMismatch, QStringLiteral("The server ignored the byte range"), status);
            return false;
        }
        offset_ = 0;
        expectedSize_ = length.value_or(-1);
        mode |= QIODevice::Truncate;
    } else if (status == 416 && !rangeLast_ && offset_ > 0) {
        const auto range = parseContentRange(reply_->rawHeader("Content-Range"));
        if (range && range->total == rangeFirst_ + offset_) {
            // Nothing left to fetch: the temporary file already holds the whole file.
            stopReply();
            expectedSize_ = offset_;
            completeTemporaryFile();
            return false;
        }
        discardTemporaryFile(); // it does not fit the file the server has now
        fail(Error::HttpStatus, QStringLiteral("Range not satisfiable"), status);
        return false;
    } else {
        fail(Error::HttpStatus, QStringLiteral("HTTP status %1").arg(status), status);
        return false;
    }

    file_.setFileName(temporaryPath_);
    if (!file_.open(mode)) {
        fail(Error::FileError,
             QStringLiteral("Cannot open %1: %2").arg(temporaryPath_, file_.errorString()));
        return false;
    }
    return true;
}

bool FileDownload::writeAvailable() {
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty()) {
        return true;
    }
    if (file_.write(chunk) != chunk.size()) {
        fail(Error::FileError,
             QStringLiteral("Cannot write %1: %2").arg(temporaryPath_, file_.errorString()));
        return false;
    }
    written_ += chunk.size();
    if (onProgress_) {
        onProgress_(offset_ + written_, expectedSize_);
    }
    return true;
}

void FileDownload::onReadyRead() {
    if (!headersAccepted_ && !acceptHeaders()) {
        return;
    }
    if (writeAvailable()) {
        restartIdleTimer();
    }
}

void FileDownload::onReplyFinished() {
    if (!reply_) {
        return;
    }
    Clock::current().cancel(idleTimer_);
    idleTimer_ = 0;
    // Takes timedOut_ along, because to the reply an abort() by the idle timer looks like any
    // other cancellation.
    const TransportError transport = TransportError::fromReply(*reply_, timedOut_);
    if (transport.isError()) {
        // Bytes that did arrive stay in the temporary file for a resume.
        if (headersAccepted_) {
            writeAvailable();
        }
        // writeAvailable() may have failed and reported already; running_ is then false and a
        // second report is avoided.
        if (running_) {
            fail(Error::Transport, transport.message, 0, transport);
        }
        return;
    }
    // No data may have come before the end, as with an empty body; acceptHeaders() then still
    // creates the file to rename.
    if (!headersAccepted_ && !acceptHeaders()) {
        return;
    }
    if (!writeAvailable()) {
        return;
    }
    stopReply();
    file_.close();
    completeTemporaryFile();
}

void FileDownload::completeTemporaryFile() {
    // Measures the file itself, so bytes from earlier runs count too. With 1000 expected, a file
    // of 900 stays for a resume and one of 1100 is removed. An unknown size (-1) skips the check.
    const qint64 size = QFileInfo(temporaryPath_).size();
    if (expectedSize_ >= 0 && size != expectedSize_) {
        if (size > expectedSize_) {
            discardTemporaryFile(); // it can never become right by resuming
        }
        fail(Error::SizeMismatch,
             QStringLiteral("Got %1 bytes, expected %2").arg(size).arg(expectedSize_));
        return;
    }
    // Replaces an older destination file in one step.
    std::error_code error;
    // QFile::rename() would refuse when the destination exists.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporaryPath_).toStdString()),
                            std::filesystem::path(QFile::encodeName(destination_).toStdString()),
                            error);
    if (error) {
        fail(Error::FileError,
             QStringLiteral("Cannot move %1 to %2: %3")
                 .arg(temporaryPath_, destination_, QString::fromStdString(error.message())));
        return;
    }
    Result result;
    // Reported for every success, also after a 206 or when no request was needed.
    result.statusCode = 200;
    result.size = size;
    finish(result);
}

void FileDownload::discardTemporaryFile() {
    if (QFileInfo(temporaryPath_).isFile()) {
        QFile::remove(temporaryPath_);
    }
}

void FileDownload::restartIdleTimer() {
    Clock::current().cancel(idleTimer_);
    // Negative limits count as 0; 1.5 seconds become 1500 ms. Each chunk starts the wait anew, so
    // it limits silence, not the whole transfer.
    const auto ms = static_cast<qint64>(std::max(0.0, idleTimeoutSeconds_) * 1000.0);
    idleTimer_ = Clock::current().schedule(
        ms, [this] { onIdleTimeout(); }, this);
}

void FileDownload::onIdleTimeout() {
    idleTimer_ = 0;
    if (reply_) {
        // Must be set before abort(), which can run onReplyFinished() before it returns.
        timedOut_ = true;
        reply_->abort(); // finishes the reply, which lands in onReplyFinished
    }
}

void FileDownload::fail(Error error, const QString& message, int statusCode,
                        TransportError transport) {
    // Lets go of the reply first, so none of its signals arrive once the failure is reported.
    stopReply();
    file_.close();
    Result result;
    result.error = error;
    result.message = message;
    result.statusCode = statusCode;
    result.transport = std::move(transport);
    finish(result);
}

void FileDownload::finish(Result result) {
    // Cleared before the callback, because start() does nothing while it is set.
    running_ = false;
    Clock::current().cancel(idleTimer_);
    idleTimer_ = 0;
    if (onFinished_) {
        onFinished_(result);
    }
}

void FileDownload::stopReply() {
    if (QNetworkReply* reply = reply_) {
        // Cleared and disconnected before abort(), whose finished signal would otherwise re-enter
        // onReplyFinished(). The deletion is deferred because this can run inside one of the
        // reply's own signals.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace platform
