/*
 * Sorts a finished reply into a kind of transport failure, or into none. The switch settles the
 * codes that come from the network itself; the rest are weighed together with the HTTP status, to
 * tell a server's answer from other failures. The kind picked here decides what isRetryable()
 * says.
 */
#include "platform/net/TransportError.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace platform {

TransportError TransportError::fromReply(const QNetworkReply& reply, bool timedOut) {
    const QNetworkReply::NetworkError code = reply.error();
    const QString message = reply.errorString();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is invalid when no HTTP status was received; the 0 then fails the >= 400 test
    // below.
    const int statusCode = status.isValid() ? status.toInt() : 0;
    using E = QNetworkReply::NetworkError;
    switch (code) {
    case E::NoError:
        return {};
    // An aborted reply carries this code whatever the reason for the abort, so only the caller's
    // flag can tell a time-out from a cancel.
    case E::OperationCanceledError:
        return timedOut ? TransportError{TransportError::Kind::TimedOut,
                                         QStringLiteral("The request timed out")}
                        : TransportError{TransportError::Kind::Cancelled, message};
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
        return {TransportError::Kind::ConnectionFailed, message};
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return {TransportError::Kind::HostNotFound, message};
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return {TransportError::Kind::TimedOut, message};
    case E::SslHandshakeFailedError:
        return {TransportError::Kind::Tls, message};
    default:
        break;
    }
    // Qt reports 4xx and 5xx answers as content, protocol or server errors; the status says
    // it all, so they are answers, not transport failures.
    const int n = int(code);
    // A 404 comes as ContentNotFoundError with status 404 and yields no error, while the same code
    // without a status ends as Other. ProtocolInvalidOperationError lies outside both ranges and
    // is named because Qt reports status 400 with it.
    const bool statusError = (n >= E::ContentAccessDenied && n <= E::UnknownContentError) ||
                             (n >= E::InternalServerError && n <= E::UnknownServerError) ||
                             code == E::ProtocolInvalidOperationError;
    if (statusError && statusCode >= 400) {
        return {};
    }
    return {TransportError::Kind::Other, message};
}

} // namespace platform
