/*
 * Turns transport failures into errors of the HTTP client domain: a timeout gets its own code and
 * fixed text, other failures share one code and keep the transport's message.
 */
#include "src/net/NetError.h"

#include "platform/net/HttpResponse.h"

namespace {
constexpr char kUnknownError[] = "unknown error";
constexpr char kTimedOutText[] = "The request timed out";
} // namespace

NetError NetError::fromTransport(const platform::HttpResponse& response) {
    using Kind = platform::TransportError::Kind;
    switch (response.error.kind) {
    case Kind::None:
        // Only the transport error is looked at here, not the HTTP status.
        return {};
    case Kind::TimedOut:
        return {QString::fromLatin1(kHttpClientErrorDomain), kTimedOut,
                QString::fromLatin1(kTimedOutText)};
    default:
        return {QString::fromLatin1(kHttpClientErrorDomain), kConnectionFailure,
                response.error.message};
    }
}

NetError NetError::unknown(qint64 code) {
    return {QString::fromLatin1(kHttpClientErrorDomain), code, QString::fromLatin1(kUnknownError)};
}
