#pragma once
// Why a request got no complete answer from the server: kept apart from HTTP statuses, which
// are answers.

#include <QtCore/QString>

class QNetworkReply;

namespace platform {

struct TransportError {
    enum class Kind {
        None,
        Cancelled,
        TimedOut,
        ConnectionFailed, // refused, reset, or closed before the whole reply arrived
        HostNotFound,
        Tls, // handshake or certificate verification failed
        Other,
    };

    Kind kind = Kind::None;
    QString message;

    // What a finished reply failed of, if anything. `timedOut`: the caller aborted it for
    // taking too long. 4xx and 5xx answers are no transport error.
    static TransportError fromReply(const QNetworkReply& reply, bool timedOut);

    bool isError() const { return kind != Kind::None; }
    // Failures that may pass when the same request is sent again.
    bool isRetryable() const {
        return kind == Kind::TimedOut || kind == Kind::ConnectionFailed ||
               kind == Kind::HostNotFound;
    }
};

} // namespace platform
