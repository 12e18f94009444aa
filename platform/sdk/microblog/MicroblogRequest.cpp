#include "platform/sdk/microblog/MicroblogRequest.h"

#include "platform/net/HttpRequest.h"

namespace platform {

std::shared_ptr<MicroblogRequest>
MicroblogRequest::requestWithAccessToken(const QString& accessToken, const QUrl& url,
                                         const QString& httpMethod, const QVariantMap& params,
                                         MicroblogRequestDelegate* delegate) {
    std::shared_ptr<MicroblogRequest> request(new MicroblogRequest());
    request->accessToken_ = accessToken;
    request->url_ = url;
    request->httpMethod_ = httpMethod;
    request->params_ = params;
    request->delegate_.reset(delegate);
    return request;
}

MicroblogRequest::~MicroblogRequest() = default;

bool MicroblogRequest::isMultipart() const {
    return false;
}

HttpRequest MicroblogRequest::httpRequest() const {
    return HttpRequest(url_, HttpMethod::Post);
}

void MicroblogRequest::start() {
    started_ = true;
}

void MicroblogRequest::cancel() {}

void MicroblogRequest::setTokenErrorObserver(TokenErrorObserver) {}

bool MicroblogRequest::readAnswer(int, const QByteArray&, bool, const QString&, QVariant*,
                                  MicroblogError*) {
    return false;
}

} // namespace platform
