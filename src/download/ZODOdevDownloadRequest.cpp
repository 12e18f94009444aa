/*
 * Builds the byte-range request for a download and reads the range back out of it to judge the
 * answer. The request itself carries the expected range, so the checks need no other record of
 * what was asked. The status is judged by where the range starts, and the answer's own
 * "Content-Range" by the text of the range.
 */
#include "src/download/ZODOdevDownloadRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

namespace {

constexpr char kRangeHeader[] = "Range";
constexpr char kContentRangeHeader[] = "Content-Range";
constexpr int kStatusOK = 200;
constexpr int kStatusPartialContent = 206;

// The "a-b" of a "Range" value such as "bytes=a-b".
QByteArray requestedRange(const platform::HttpRequest& request) {
    // Without an "=" lastIndexOf gives -1, so mid(0) returns the whole value; "bytes=0-99" gives
    // "0-99".
    const QByteArray range = request.headers.valueOr(kRangeHeader);
    return range.mid(range.lastIndexOf('=') + 1);
}

} // namespace

platform::HttpRequest ZODOdevDownloadRequest::requestWithZODodevDownloadURL(const QString& url,
                                                                            qint64 startOffset,
                                                                            qint64 endOffset) {
    platform::HttpRequest request{QUrl(url)};
    request.useCache = false;
    request.cachePolicy = platform::CachePolicy::None;
    request.headers.set(kRangeHeader, "bytes=" + QByteArray::number(startOffset) + '-' +
                                          QByteArray::number(endOffset));
    return request;
}

bool ZODOdevDownloadRequest::isContentRangesMatchZODodevDownloadRequest(
    const platform::HttpHeaders& headers, const platform::HttpRequest& request) {
    const std::optional<QByteArray> contentRange = headers.value(kContentRangeHeader);
    if (!contentRange) {
        return true;
    }
    return contentRange->contains(requestedRange(request));
}

std::optional<qint64>
ZODOdevDownloadRequest::rangeStartOfRequest(const platform::HttpRequest& request) {
    const QByteArray range = requestedRange(request);
    const qsizetype dash = range.indexOf('-');
    // A dash at position 0, as in "bytes=-500", names no first byte, so there is no start to
    // return.
    if (!request.headers.contains(kRangeHeader) || dash <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 start = range.left(dash).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

bool ZODOdevDownloadRequest::isStatusAcceptedForRequest(int statusCode,
                                                        const platform::HttpRequest& request) {
    if (statusCode == kStatusPartialContent) {
        return true;
    }
    // A resume from byte 1000 answered with 200 is refused, because that answer holds the file
    // from byte 0 and not from byte 1000.
    return statusCode == kStatusOK && rangeStartOfRequest(request).value_or(0) == 0;
}
