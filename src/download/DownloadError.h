#pragma once
// A download failure: its domain (the downloads' own, or the URL-loading errors of the
// transport), its code and the text shown for it.

#include <QtCore/QString>

namespace platform {
struct TransportError;
}

struct DownloadError {
    static constexpr char kTaskErrorDomain[] = "ZODOdevDownloadTaskErrorDomain";
    static constexpr char kURLErrorDomain[] = "NSURLErrorDomain";
    // URL-loading codes.
    static constexpr int kURLErrorUnknown = -1;
    static constexpr int kURLErrorCancelled = -999;
    static constexpr int kURLErrorTimedOut = -1001;
    static constexpr int kURLErrorCannotFindHost = -1003;
    static constexpr int kURLErrorCannotConnectToHost = -1004;
    static constexpr int kURLErrorNetworkConnectionLost = -1005;
    static constexpr int kURLErrorSecureConnectionFailed = -1200;

    QString domain;
    int code = 0;
    QString localizedDescription;

    // An error of the downloads' own domain.
    static DownloadError task(int code, const char* text);
    // 500 "下载文件请求异常": the server's answer was not the bytes that were asked for.
    static DownloadError badAnswer();
    // The URL-loading error of a transport failure (which must be one).
    static DownloadError fromTransport(const platform::TransportError& error);

    bool isTaskError() const { return domain == QLatin1String(kTaskErrorDomain); }
    bool isURLError() const { return domain == QLatin1String(kURLErrorDomain); }
};
