/*
 * Builds errors in two domains: the downloads' own, with a given code and text, and the
 * URL-loading one, where the kind of a transport failure selects the code and its message is kept.
 */
#include "src/download/DownloadError.h"

#include "platform/net/TransportError.h"

DownloadError DownloadError::task(int code, const char* text) {
    return {QString::fromLatin1(kTaskErrorDomain), code, QString::fromUtf8(text)};
}

DownloadError DownloadError::badAnswer() {
    return task(500, "下载文件请求异常");
}

DownloadError DownloadError::fromTransport(const platform::TransportError& error) {
    using Kind = platform::TransportError::Kind;
    // Stays for Other and None. ConnectionFailed maps to -1005, so kURLErrorCannotConnectToHost
    // does not come from here.
    int code = kURLErrorUnknown;
    switch (error.kind) {
    case Kind::Cancelled:
        code = kURLErrorCancelled;
        break;
    case Kind::TimedOut:
        code = kURLErrorTimedOut;
        break;
    case Kind::HostNotFound:
        code = kURLErrorCannotFindHost;
        break;
    case Kind::ConnectionFailed:
        code = kURLErrorNetworkConnectionLost;
        break;
    case Kind::Tls:
        code = kURLErrorSecureConnectionFailed;
        break;
    case Kind::None:
    case Kind::Other:
        break;
    }
    return {QString::fromLatin1(kURLErrorDomain), code, error.message};
}
