/*
 * Fetches a picture and hands it over decoded. GET and POST differ only in the method they give to
 * call(), which sends the parameters just as the caller passed them and turns the answer into
 * either an image or an error. No state is kept between calls.
 */
#include "src/net/ZODOdevImageDownloader.h"

ZODOdevImageDownloader& ZODOdevImageDownloader::downloader() {
    static ZODOdevImageDownloader client;
    return client;
}

// The Follow rule matters here: a redirect answer handed over as it is would be put through the
// image decoder instead of the picture it points to.
ZODOdevImageDownloader::ZODOdevImageDownloader()
    : SessionClient(QString(), platform::RedirectRule::Follow) {}

ZODOdevImageDownloader::RequestId ZODOdevImageDownloader::GET(const QString& address,
                                                              const QVariantMap& parameters,
                                                              Success success,
                                                              Failure failure) const {
    return call(Method::GET, address, parameters, std::move(success), std::move(failure));
}

ZODOdevImageDownloader::RequestId ZODOdevImageDownloader::POST(const QString& address,
                                                               const QVariantMap& parameters,
                                                               Success success,
                                                               Failure failure) const {
    return call(Method::POST, address, parameters, std::move(success), std::move(failure));
}

ZODOdevImageDownloader::RequestId
ZODOdevImageDownloader::call(Method method, const QString& address, const QVariantMap& parameters,
                             Success success, Failure failure) const {
    return send(method, address, parameters,
                [success, failure](const platform::HttpResponse& response) {
                    // The body is decoded only when the transport reports no error, so a transport
                    // error is never replaced by the decoding error below.
                    NetError error = NetError::fromTransport(response);
                    QImage image;
                    if (error.isNull()) {
                        image = QImage::fromData(response.body);
                        if (image.isNull()) {
                            // An empty body and one in a format Qt can't read both give a null
                            // image, and both end here as kNoData. `success` therefore never
                            // receives a null image.
                            error = NetError::unknown(NetError::kNoData);
                        }
                    }
                    if (!error.isNull()) {
                        if (failure) {
                            failure(error);
                        }
                    } else if (success) {
                        success(image);
                    }
                });
}
