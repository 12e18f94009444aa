#pragma once
// A failed web load as the platform reports it: the URL-loading error domain with its codes
// (−1009 offline, −999 cancelled, ...), mapped from the web engine's own error numbers.

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {

struct WebViewError {
    static constexpr const char* kDomain = "NSURLErrorDomain";

    // The platform's URL-loading error codes the web view reports.
    static constexpr int kUnknown = -1;
    static constexpr int kCancelled = -999;
    static constexpr int kBadURL = -1000;
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kCannotConnectToHost = -1004;
    static constexpr int kNetworkConnectionLost = -1005;
    static constexpr int kNotConnectedToInternet = -1009;
    static constexpr int kFileDoesNotExist = -1100;
    static constexpr int kDataLengthExceedsMaximum = -1103;
    static constexpr int kNoPermissionsToReadFile = -1102;
    static constexpr int kSecureConnectionFailed = -1200;
    static constexpr int kServerCertificateUntrusted = -1202;

    // Where the engine's number comes from (the engine's own domains, kept apart from HTTP
    // statuses, which never fail a load on the platform).
    enum class EngineDomain { Internal, Connection, Certificate, Http, Dns, Other };

    QString domain = QString::fromLatin1(kDomain);
    int code = kUnknown;
    QString localizedDescription;
    QUrl failingURL;

    // Maps the engine's error number (negative network error numbers) to the platform's code.
    static int codeForEngineError(EngineDomain domain, int engineCode);
    static WebViewError fromEngine(EngineDomain domain, int engineCode, const QString& description,
                                   const QUrl& failingURL);
};

} // namespace platform
