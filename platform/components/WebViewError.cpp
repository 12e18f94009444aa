/*
 * Turns the web engine's error numbers into the platform's URL-loading codes and packs them into
 * an error value. The engine's domain is looked at first and may settle the code alone; otherwise
 * the number is looked up in a table. For example, -118 in the Connection domain comes out as
 * -1001.
 */
#include "platform/components/WebViewError.h"

namespace platform {

namespace {

// The engine's network error numbers we tell apart (Chromium's net error list).
constexpr int kEngineAborted = -3;
constexpr int kEngineFileNotFound = -6;
constexpr int kEngineTimedOut = -7;
constexpr int kEngineAccessDenied = -10;
constexpr int kEngineConnectionClosed = -100;
constexpr int kEngineConnectionReset = -101;
constexpr int kEngineConnectionRefused = -102;
constexpr int kEngineConnectionAborted = -103;
constexpr int kEngineConnectionFailed = -104;
constexpr int kEngineNameNotResolved = -105;
constexpr int kEngineInternetDisconnected = -106;
constexpr int kEngineSslProtocolError = -107;
constexpr int kEngineAddressUnreachable = -109;
constexpr int kEngineConnectionTimedOut = -118;
constexpr int kEngineNameResolutionFailed = -137;
constexpr int kEngineNetworkChanged = -21;
constexpr int kEngineInvalidUrl = -300;
constexpr int kEngineDisallowedUrlScheme = -301;
constexpr int kEngineUnknownUrlScheme = -302;

// Several engine numbers share one platform code, so the mapping cannot be reversed. A connection
// that broke, such as -101, gives -1005, while one that was never made, such as -102, gives -1004.
// Numbers not listed, zero and positive ones included, give kUnknown.
int codeForConnection(int engineCode) {
    switch (engineCode) {
    case kEngineAborted:
        return WebViewError::kCancelled;
    case kEngineFileNotFound:
        return WebViewError::kFileDoesNotExist;
    case kEngineAccessDenied:
        return WebViewError::kNoPermissionsToReadFile;
    case kEngineTimedOut:
    case kEngineConnectionTimedOut:
        return WebViewError::kTimedOut;
    case kEngineInternetDisconnected:
        return WebViewError::kNotConnectedToInternet;
    case kEngineConnectionClosed:
    case kEngineConnectionReset:
    case kEngineConnectionAborted:
    case kEngineNetworkChanged:
        return WebViewError::kNetworkConnectionLost;
    case kEngineConnectionRefused:
    case kEngineConnectionFailed:
    case kEngineAddressUnreachable:
        return WebViewError::kCannotConnectToHost;
    case kEngineNameNotResolved:
    case kEngineNameResolutionFailed:
        return WebViewError::kCannotFindHost;
    case kEngineSslProtocolError:
        return WebViewError::kSecureConnectionFailed;
    case kEngineInvalidUrl:
        return WebViewError::kBadURL;
    case kEngineDisallowedUrlScheme:
    case kEngineUnknownUrlScheme:
        return WebViewError::kUnsupportedURL;
    default:
        return WebViewError::kUnknown;
    }
}

} // namespace

int WebViewError::codeForEngineError(EngineDomain domain, int engineCode) {
    switch (domain) {
    case EngineDomain::Certificate:
        // The engine's number is dropped: whatever was wrong with the certificate, the code is
        // -1202.
        return kServerCertificateUntrusted;
    case EngineDomain::Dns:
        // Only -106 is told apart here. Everything else counts as a host not found, so -7 gives
        // -1003 in this domain but -1001 in the Connection domain.
        return engineCode == kEngineInternetDisconnected ? kNotConnectedToInternet
                                                         : kCannotFindHost;
    case EngineDomain::Internal:
    case EngineDomain::Connection:
    case EngineDomain::Other:
        return codeForConnection(engineCode);
    case EngineDomain::Http:
        // The engine fails some loads on an HTTP status; the platform has no code for those.
        return kUnknown;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return kUnknown;
}

WebViewError WebViewError::fromEngine(EngineDomain domain, int engineCode,
                                      const QString& description, const QUrl& failingURL) {
    // The domain string keeps its default, kDomain; only the other fields are filled in.
    WebViewError error;
    error.code = codeForEngineError(domain, engineCode);
    error.localizedDescription = description;
    error.failingURL = failingURL;
    return error;
}

} // namespace platform
