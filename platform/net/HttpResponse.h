#pragma once
// What HttpClient hands back: the server's answer (status, headers, body, final URL) or the
// transport error that kept it from arriving. An HTTP status >= 400 is an answer, not a
// transport error.

#include "platform/net/HttpHeaders.h"
#include "platform/net/TransportError.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

// One redirect the client followed: the status it came with and its "Location".
struct HttpRedirect {
    int statusCode = 0;
    QByteArray location;
};

struct HttpResponse {
    int statusCode = 0; // 0 when no answer arrived
    HttpHeaders headers;
    QByteArray body;
    QUrl url; // after redirects
    TransportError error;
    bool fromCache = false;
    int attempts = 0;              // attempts made, retries included
    QList<HttpRedirect> redirects; // followed, in order

    // An answer arrived and its status is below 400.
    bool isSuccess() const { return !error.isError() && statusCode > 0 && statusCode < 400; }
    // An answer arrived and the server reported a failure with its status.
    bool isHttpError() const { return !error.isError() && statusCode >= 400; }
    QString bodyText() const { return QString::fromUtf8(body); }
};

} // namespace platform
