#pragma once
// One call of the microblog's API: an access token, a full URL, an HTTP method and parameters,
// sent with start(). Parameters are texts (sent as a form, or in the query of a GET) unless one
// of them is data (a QByteArray), which makes the body a multipart form with that data as a
// file part. The answer's JSON reaches the delegate as finished, or as failed with the
// microblog's error (an "error_code" in the answer, an HTTP failure, a transport failure);
// both callbacks can read the request's URL and parameters back. A started request keeps itself
// alive until its callback has run. The delegate is not owned; a QObject delegate that goes
// away is forgotten. Main thread only.

#include "platform/sdk/microblog/MicroblogError.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <memory>

namespace platform {

struct HttpRequest;
struct HttpResponse;
class MicroblogRequest;

class MicroblogRequestDelegate {
public:
    virtual ~MicroblogRequestDelegate() = default;
    virtual void requestDidFinishLoadingWithResult(MicroblogRequest& request,
                                                   const QVariant& result) {}
    virtual void requestDidFailWithError(MicroblogRequest& request, const MicroblogError& error) {}
};

class MicroblogRequest : public std::enable_shared_from_this<MicroblogRequest> {
public:
    static constexpr char kAccessTokenParameter[] = "access_token";
    // The time-out of one call, in seconds.
    static constexpr double kTimeoutSeconds = 60;

    static std::shared_ptr<MicroblogRequest>
    requestWithAccessToken(const QString& accessToken, const QUrl& url, const QString& httpMethod,
                           const QVariantMap& params, MicroblogRequestDelegate* delegate);

    ~MicroblogRequest();
    MicroblogRequest(const MicroblogRequest&) = delete;
    MicroblogRequest& operator=(const MicroblogRequest&) = delete;

    const QString& accessToken() const { return accessToken_; }
    const QUrl& url() const { return url_; }
    const QString& httpMethod() const { return httpMethod_; }
    const QVariantMap& params() const { return params_; }
    MicroblogRequestDelegate* delegate() const { return delegate_.get(); }

    // Whether a parameter is data: the body is then a multipart form.
    bool isMultipart() const;
    // The HTTP request start() sends (the token among the parameters).
    HttpRequest httpRequest() const;

    // Sends the call once; later calls do nothing.
    void start();
    // Drops the call: no callback follows.
    void cancel();
    bool isRunning() const { return callId_ != 0; }

    // Reads an answer of the microblog: its JSON value, or the error it carries (an
    // "error_code", an HTTP failure, no answer, no JSON). Used for the token exchange too.
    static bool readAnswer(const HttpResponse& response, QVariant* result, MicroblogError* error);

private:
    MicroblogRequest() = default;
    QString accessToken_;
    QUrl url_;
    QString httpMethod_;
    QVariantMap params_;
    WeakDelegate<MicroblogRequestDelegate> delegate_;
    std::uint64_t callId_ = 0;
    bool started_ = false;
};

} // namespace platform
