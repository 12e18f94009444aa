#include "platform/sdk/microblog/MicroblogAuthorizeController.h"

namespace platform {

MicroblogAuthorizeController::MicroblogAuthorizeController(const QUrl& authorizeURL,
                                                           const QUrl& redirectURI,
                                                           RedirectHandler onRedirect,
                                                           CancelHandler onCancel, QObject* parent)
    : ViewController(parent)
    , authorizeURL_(authorizeURL)
    , redirectURI_(redirectURI)
    , onRedirect_(std::move(onRedirect))
    , onCancel_(std::move(onCancel)) {}

bool MicroblogAuthorizeController::isRedirect(const QUrl&, const QUrl&) {
    return false;
}

void MicroblogAuthorizeController::loadView() {
    ViewController::loadView();
}

void MicroblogAuthorizeController::viewDidLoad() {
    ViewController::viewDidLoad();
}

void MicroblogAuthorizeController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
}

bool MicroblogAuthorizeController::webViewShouldStartLoadWithRequest(WebView*,
                                                                     const WebViewRequest&,
                                                                     NavigationType) {
    return true;
}

void MicroblogAuthorizeController::close() {}

} // namespace platform
