#pragma once
// The shared picture downloader (the image captcha): GET or POST to a full address, redirects
// followed, the answer decoded as an image. Closures run on the main thread.

#include "src/net/SessionClient.h"

#include <QtGui/QImage>

class ZODOdevImageDownloader : public SessionClient {
public:
    using Success = std::function<void(const QImage& image)>;
    using Failure = std::function<void(const NetError& error)>;

    static ZODOdevImageDownloader& downloader();
    static ZODOdevImageDownloader& manager() { return downloader(); }

    RequestId GET(const QString& address, const QVariantMap& parameters, Success success,
                  Failure failure) const;
    RequestId POST(const QString& address, const QVariantMap& parameters, Success success,
                   Failure failure) const;

private:
    ZODOdevImageDownloader();
    RequestId call(Method method, const QString& address, const QVariantMap& parameters,
                   Success success, Failure failure) const;
};
