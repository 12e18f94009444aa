// The range request of a download part and the checks of its answer: the "Range" header, no
// cache, the "Content-Range" match and the statuses that may bring a part's bytes.

#include "src/download/ZODOdevDownloadRequest.h"

#include <gtest/gtest.h>

namespace zododevdownloadrequesttest {

namespace {

using platform::HttpHeaders;
using platform::HttpRequest;

// Checks how a download part is asked for and how its answer is judged, without any network. The
// requests are built for a byte range, and the checks read that range back from the request to
// compare it with the answer's status and Content-Range. A request without a range counts as one
// for the whole file.
HttpRequest rangeRequest(qint64 first, qint64 last) {
    return ZODOdevDownloadRequest::requestWithZODodevDownloadURL(
        QStringLiteral("https://127.0.0.1:8443/content/books/7?a=1&b=2"), first, last);
}

HttpHeaders contentRange(const QByteArray& value) {
    HttpHeaders headers;
    headers.set("Content-Range", value);
    return headers;
}

} // namespace

TEST(ZODOdevDownloadRequest, AsksForBothEndsInclusiveAndNeverTheCache) {
    // Both ends count, so this range is 2097154 - 1572864 + 1 = 524291 bytes long.
    const HttpRequest request = rangeRequest(1572864, 2097154);
    EXPECT_EQ(request.method, platform::HttpMethod::Get);
    EXPECT_EQ(request.url.toString(),
              QStringLiteral("https://127.0.0.1:8443/content/books/7?a=1&b=2"));
    EXPECT_EQ(request.headers.valueOr("Range"), QByteArray("bytes=1572864-2097154"));
    EXPECT_FALSE(request.useCache);
    EXPECT_EQ(request.cachePolicy, platform::CachePolicy::None);
    EXPECT_EQ(ZODOdevDownloadRequest::rangeStartOfRequest(request), 1572864);
    // Without a Range header there is no start at all, which differs from a start of 0.
    EXPECT_EQ(ZODOdevDownloadRequest::rangeStartOfRequest(HttpRequest(QUrl("http://x/"))),
              std::nullopt);
}

TEST(ZODOdevDownloadRequest, AnswerMatchesWhenItsContentRangeHoldsTheAskedBytes) {
    struct Case {
        qint64 first;
        qint64 last;
        std::optional<QByteArray> contentRange;
        bool matches;
    };
    // Both ends must agree: 100-200 fails for 100-199 by one byte. A total of "*" is accepted, but
    // an empty header is a mismatch, unlike a missing one.
    const Case cases[] = {
        {100, 199, QByteArray("bytes 100-199/1000"), true},
        {100, 199, std::nullopt, true}, // no header: the size check of the part decides
        {100, 199, QByteArray("bytes 0-99/1000"), false},
        {100, 199, QByteArray("bytes 100-200/1000"), false},
        {0, 0, QByteArray("bytes 0-0/*"), true},
        {0, 0, QByteArray(""), false},
    };
    for (const Case& c : cases) {
        const HttpHeaders headers = c.contentRange ? contentRange(*c.contentRange) : HttpHeaders();
        EXPECT_EQ(ZODOdevDownloadRequest::isContentRangesMatchZODodevDownloadRequest(
                      headers, rangeRequest(c.first, c.last)),
                  c.matches)
            << c.first << "-" << c.last << " " << c.contentRange.value_or("(none)").constData();
    }
}

TEST(ZODOdevDownloadRequest, OnlyPartialContentOrAWholeFileFromByteZeroIsAccepted) {
    struct Case {
        int status;
        qint64 first;
        bool accepted;
    };
    // A 200 carries the file from its first byte, so it suits a part starting at 0 but would put
    // wrong bytes into one starting at 1000.
    const Case cases[] = {
        {206, 0, true},  {206, 524288, true}, {200, 0, true},   {200, 1000, false},
        {404, 0, false}, {500, 0, false},     {416, 10, false}, {304, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZODOdevDownloadRequest::isStatusAcceptedForRequest(c.status,
                                                                     rangeRequest(c.first, 9999)),
                  c.accepted)
            << c.status << " from " << c.first;
    }
    EXPECT_TRUE(
        ZODOdevDownloadRequest::isStatusAcceptedForRequest(200, HttpRequest(QUrl("http://x/"))));
}

} // namespace zododevdownloadrequesttest
