/*
 * Turns one request for a content file into a whole, partial or failed HTTP answer. The range
 * headers are settled first, then the fault queue is asked once, and after that the answer is
 * chosen in a fixed order: no source, error page, redirect, unsatisfiable range, and last the
 * file's bytes. The body is not made along the way: a shared Stream is handed to the library,
 * which calls it for piece after piece once respond has returned. The log entry is written before
 * that, so it tells what was announced and not how much arrived.
 */
#include "tools/store-server/ContentResponder.h"

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ContentBytes.h"
#include "tools/store-server/ContentFaults.h"
#include "tools/store-server/ContentSource.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"

#include "platform/core/Json.h"

#include <httplib.h>

#include <QtCore/QFile>

#include <algorithm>
#include <memory>

namespace storeserver {

namespace {

// The most one call of Stream::write produces, which keeps its buffer at 65536 bytes or less
// however large the file is.
constexpr qint64 kPiece = 64 * 1024;
constexpr char kJsonType[] = "application/json; charset=utf-8";
constexpr char kNotFoundPage[] =
    "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1></body></html>";
constexpr char kServerErrorPage[] = "<html><head><title>500 Internal Server Error</title></head>"
                                    "<body><h1>500 Internal Server Error</h1></body></html>";

struct ByteRange {
    qint64 first = 0;
    qint64 last = 0; // inclusive
};

enum class RangeAsked { None, One, Unsatisfiable };

// Reads a Range header of one byte range; other units and several ranges count as none.
RangeAsked readRange(const QByteArray& header, qint64 size, ByteRange& range) {
    // The caller may use range only when One comes back; an unsatisfiable header can leave it
    // partly filled.
    const QByteArray trimmed = header.trimmed();
    if (!trimmed.startsWith("bytes=")) {
        return RangeAsked::None;
    }
    const QByteArray bounds = trimmed.mid(6).trimmed();
    if (bounds.contains(',')) {
        return RangeAsked::None;
    }
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0) {
        return RangeAsked::Unsatisfiable;
    }
    const QByteArray first = bounds.left(dash).trimmed();
    const QByteArray last = bounds.mid(dash + 1).trimmed();
    bool firstOk = true;
    bool lastOk = true;
    // The suffix form counts from the end: for a size of 1000, "-200" gives 800 to 999, and
    // "-5000" is held at 0 and gives the whole file. An empty file has no last byte to give, so it
    // is unsatisfiable.
    if (first.isEmpty()) {
        const qint64 suffix = last.toLongLong(&lastOk);
        if (!lastOk || suffix <= 0 || size == 0) {
            return RangeAsked::Unsatisfiable;
        }
        range = {std::max<qint64>(0, size - suffix), size - 1};
        return RangeAsked::One;
    }
    range.first = first.toLongLong(&firstOk);
    // An open end means the last byte: "900-" of 1000 bytes gives 900 to 999.
    range.last = last.isEmpty() ? size - 1 : last.toLongLong(&lastOk);
    // For an empty file this refuses every start, since even 0 is not below the size.
    if (!firstOk || !lastOk || range.first < 0 || range.last < range.first || range.first >= size) {
        return RangeAsked::Unsatisfiable;
    }
    // Only the end is cut to the file, and only after the start was found inside it: "900-5000" of
    // 1000 bytes becomes 900 to 999.
    range.last = std::min(range.last, size - 1);
    return RangeAsked::One;
}

// The total is text and not a number so that "*" can stand for an unknown one; 0, 99 and "1000"
// give "bytes 0-99/1000".
QByteArray contentRange(qint64 first, qint64 last, const QByteArray& total) {
    return "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + total;
}

// A header that was not sent comes back empty, and the code below treats empty as absent.
QByteArray header(const httplib::Request& request, const char* name) {
    return QByteArray::fromStdString(request.get_header_value(name));
}

// Writes the bytes of one answer piece by piece as the connection takes them; cut after
// `cutAt` bytes (dropped, or held until the tests release it and then going on).
class Stream {
public:
    // first is the place in the file where the answer begins; cutAt counts from there, and a
    // negative value means no cut. Without holds a stream that should be held at the cut is
    // dropped instead.
    Stream(const ContentSource& source, qint64 first, qint64 cutAt, bool holdAtCut,
           FaultQueue* holds)
        : source_(source)
        , first_(first)
        , cutAt_(cutAt)
        , holdAtCut_(holdAtCut)
        , holds_(holds)
        , file_(source.filePath) {}

    // The offset counts from the start of the answer, not of the file, so first_ is added wherever
    // bytes are fetched. Returning false ends the answer short of its announced length.
    bool write(qint64 offset, qint64 available, httplib::DataSink& sink) {
        if (cutAt_ >= 0 && offset >= cutAt_) {
            if (!holdAtCut_ || !holds_) {
                return false;
            }
            // Blocks the thread that serves this request. Clearing the cut afterwards lets the
            // rest go out without stopping here again.
            holds_->waitForRelease();
            cutAt_ = -1;
        }
        qint64 length = std::min(kPiece, available);
        if (cutAt_ >= 0) {
            // Ends a piece exactly at the cut: with a cut at 70000, the first piece has 65536
            // bytes, the second 4464, and the next call stops.
            length = std::min(length, cutAt_ - offset);
        }
        buffer_.resize(qsizetype(length));
        // A source without a path is generated. Its bytes depend on the seed and the place in the
        // file, so a ranged answer holds the same bytes as that part of the whole one. A real file
        // is opened at the first piece and stays open for the later ones.
        if (source_.filePath.isEmpty()) {
            ContentBytes::fill(source_.seed, first_ + offset, buffer_.data(), length);
        } else if ((!file_.isOpen() && !file_.open(QIODevice::ReadOnly)) ||
                   !file_.seek(first_ + offset) || file_.read(buffer_.data(), length) != length) {
            // A short read also ends here, for example when the file has shrunk since its size was
            // taken.
            return false;
        }
        return sink.write(buffer_.constData(), size_t(length));
    }

private:
    // A copy, because the stream is still in use after respond has returned and the caller's
    // source may be gone.
    const ContentSource source_;
    const qint64 first_;
    qint64 cutAt_;
    const bool holdAtCut_;
    // Not owned; it has to outlive the answer.
    FaultQueue* const holds_;
    QFile file_;
    QByteArray buffer_;
};

} // namespace

void ContentResponder::writeFailure(httplib::Response& response, int status, const char* code) {
    const ApiReply reply = ApiReply::failure(QString::fromLatin1(code));
    response.status = status;
    response.set_content(platform::Json::serialize(reply.envelope()).value.toStdString(),
                         kJsonType);
}

void ContentResponder::respond(const httplib::Request& request, httplib::Response& response,
                               ServerContext& context, const QString& scheme, const QString& key,
                               const std::optional<ContentSource>& source) {
    // The library would cut ranged answers by itself (and turn a 200 into a 206); this route
    // answers ranges, and the faults that get them wrong, on its own. The request object is
    // the library's own, not a constant.
    const_cast<httplib::Request&>(request).ranges.clear();

    // Read from the header text, which clearing the parsed ranges above leaves in place.
    const QByteArray rangeHeader = header(request, "Range");
    const QByteArray ifRange = header(request, "If-Range");
    ByteRange range;
    RangeAsked asked = source ? readRange(rangeHeader, source->size, range) : RangeAsked::None;
    // If-Range has to equal one of the two validators byte for byte. Anything else means that the
    // client's partial copy may belong to another file, so a range must not be joined to it.
    const bool staleValidator =
        !ifRange.isEmpty() && source && ifRange != source->etag && ifRange != source->lastModified;
    // This covers an unsatisfiable range too: with an outdated validator the client gets the whole
    // file and not a 416.
    if (asked != RangeAsked::None && staleValidator) {
        asked = RangeAsked::None;
    }
    // Compared as text, so it stays true even when If-Range has just turned the answer into the
    // whole file.
    const bool probe = rangeHeader.trimmed() == "bytes=0-0";
    std::optional<ContentFault> fault;
    if (source && context.test) {
        // Asked after If-Range is settled, so the queue sees the start that is about to be served;
        // a whole file and a refused range both count as 0.
        fault = context.test->contentFaults.take(key, asked == RangeAsked::One ? range.first : 0,
                                                 probe);
    }
    const auto isFault = [&](ContentFaultKind kind) { return fault && fault->kind == kind; };

    QByteArray sentRange;
    // Takes sentRange and fault by reference, so each exit below has to set sentRange before it
    // calls this.
    const auto log = [&](int status) {
        if (!context.test) {
            return;
        }
        QVariantMap fields;
        for (const auto& [name, value] : request.params) {
            // The map keeps one value for a name, so the last value of a repeated parameter is the
            // one logged.
            fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        }
        context.test->log.add({
            {QStringLiteral("method"), QString::fromStdString(request.method)},
            {QStringLiteral("path"), QString::fromStdString(request.path)},
            {QStringLiteral("scheme"), scheme},
            {QStringLiteral("content"), key},
            {QStringLiteral("fields"), RequestLog::redacted(fields)},
            {QStringLiteral("range"), QString::fromLatin1(rangeHeader)},
            {QStringLiteral("ifRange"), QString::fromLatin1(ifRange)},
            {QStringLiteral("status"), status},
            {QStringLiteral("contentRange"), QString::fromLatin1(sentRange)},
            {QStringLiteral("fault"), fault ? fault->kindName() : QString()},
            {QStringLiteral("userAgent"),
             QString::fromStdString(request.get_header_value("User-Agent"))},
        });
    };

    if (!source) {
        writeFailure(response, 404, replycode::kServerError);
        log(response.status);
        return;
    }
    if (isFault(ContentFaultKind::NotFound) || isFault(ContentFaultKind::ServerError)) {
        const bool notFound = isFault(ContentFaultKind::NotFound);
        response.status = notFound ? 404 : 500;
        response.set_content(notFound ? kNotFoundPage : kServerErrorPage, HtmlPage::kContentType);
        log(response.status);
        return;
    }
    if (isFault(ContentFaultKind::Redirect)) {
        response.status = 302;
        response.set_header("Location", fault->location.toStdString());
        response.set_content(std::string(), HtmlPage::kContentType);
        log(response.status);
        return;
    }
    // Set only once the answer is about the file itself; the 200, 206 and 416 answers below carry
    // these headers.
    response.set_header("ETag", source->etag.toStdString());
    response.set_header("Last-Modified", source->lastModified.toStdString());
    response.set_header("Accept-Ranges", "bytes");
    // Has to come before the 416 check, so that an ignored range gives the whole file even when it
    // lies past the end.
    if (isFault(ContentFaultKind::IgnoreRange)) {
        asked = RangeAsked::None;
    }
    if (asked == RangeAsked::Unsatisfiable) {
        sentRange = "bytes */" + QByteArray::number(source->size);
        response.status = 416;
        response.set_header("Content-Range", sentRange.toStdString());
        log(response.status);
        return;
    }

    qint64 first = 0;
    qint64 length = source->size;
    response.status = 200;
    if (asked == RangeAsked::One) {
        first = range.first;
        // Both ends are inclusive, so "bytes=0-0" is one byte long.
        length = range.last - range.first + 1;
        response.status = 206;
        const QByteArray total = QByteArray::number(source->size);
        // Only the header is wrong here: for bytes 100 to 199 it says 101-200, while the bytes
        // sent are still 100 to 199. With NoContentRange the text stays empty, so the 206 goes out
        // without the header and the log shows none.
        if (isFault(ContentFaultKind::WrongRange)) {
            sentRange = contentRange(range.first + 1, range.last + 1, total);
        } else if (isFault(ContentFaultKind::UnknownTotal)) {
            sentRange = contentRange(range.first, range.last, "*");
        } else if (!isFault(ContentFaultKind::NoContentRange)) {
            sentRange = contentRange(range.first, range.last, total);
        }
        if (!sentRange.isEmpty()) {
            response.set_header("Content-Range", sentRange.toStdString());
        }
    }
    log(response.status);
    // Only an empty file gets here, since a satisfiable range has at least one byte.
    if (length == 0) {
        response.set_content(std::string(), source->contentType.toStdString());
        return;
    }
    const bool cut = isFault(ContentFaultKind::Drop) || isFault(ContentFaultKind::Stall);
    // Shared because the library's callback has to be copyable and a Stream, which holds a QFile,
    // is not; all copies of the callback then use one file and one cut. A cut beyond the answer is
    // brought down to its length.
    const auto stream = std::make_shared<Stream>(
        *source, first, cut ? std::min(fault->bytes, length) : -1, isFault(ContentFaultKind::Stall),
        context.test ? &context.test->faults : nullptr);
    response.set_content_provider(
        size_t(length), source->contentType.toStdString(),
        [stream](size_t offset, size_t available, httplib::DataSink& sink) {
            return stream->write(qint64(offset), qint64(available), sink);
        });
}

} // namespace storeserver
