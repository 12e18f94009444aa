#pragma once
// The range requests of a download and the checks of their answers: a GET for bytes a to b
// that never uses a cached answer, whether an answer carries the range that was asked for,
// and whether its status fits the request.

#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpRequest.h"

#include <QtCore/QString>

#include <optional>

class ZODOdevDownloadRequest {
public:
    // A GET for `url` with "Range: bytes=<startOffset>-<endOffset>" (both ends inclusive),
    // loaded from the network every time.
    static platform::HttpRequest
    requestWithZODodevDownloadURL(const QString& url, qint64 startOffset, qint64 endOffset);

    // True when the answer's "Content-Range" holds the "a-b" the request's "Range" asked for,
    // and when the answer has no "Content-Range" at all.
    static bool isContentRangesMatchZODodevDownloadRequest(const platform::HttpHeaders& headers,
                                                           const platform::HttpRequest& request);

    // The first byte the request's "Range" asks for; none without a readable range.
    static std::optional<qint64> rangeStartOfRequest(const platform::HttpRequest& request);

    // Only 206, or 200 to a request that starts at byte 0 (or has no range), brings the bytes
    // that were asked for: anything else (an error page, a whole file sent in answer to a
    // later part) must never reach a part file.
    static bool isStatusAcceptedForRequest(int statusCode, const platform::HttpRequest& request);
};
