#pragma once
// The error object of the server API layer: a domain, an integer code and a text. Replies that
// the server rejected, transport failures of the HTTP client and local failures all arrive as
// one of these.

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace platform {
struct HttpResponse;
}

// Gateway channel: reply codes outside the success codes.
inline constexpr char kServerReturnErrorDomain[] = "kServerReturnErrorDomain";
// Callback-style clients: errors the server reported in a reply.
inline constexpr char ZODOdevAPIErrorDomain[] = "ZODOdevAPIErrorDomain";
// The HTTP client's own failures.
inline constexpr char kHttpClientErrorDomain[] = "HttpClientErrorDomain";

struct NetError {
    // Codes of the HTTP client's domain that the request layers read.
    static constexpr int kConnectionFailure = 1;
    static constexpr int kTimedOut = 2;
    static constexpr int kNoData = 12;

    QString domain;
    qint64 code = 0;
    QString localizedDescription;

    bool isNull() const { return domain.isEmpty(); }
    // The server reported the error in a reply, the transport did not fail.
    bool isQVEAPIError() const { return domain == QLatin1String(ZODOdevAPIErrorDomain); }

    // The HTTP client's error for a response that did not arrive (1 connection, host or TLS
    // failure; 2 time-out); a null error when it did.
    static NetError fromTransport(const platform::HttpResponse& response);
    // The HTTP client's "unknown error" with `code` (2: nothing to start, 12: no data).
    static NetError unknown(qint64 code);
};

Q_DECLARE_METATYPE(NetError)
