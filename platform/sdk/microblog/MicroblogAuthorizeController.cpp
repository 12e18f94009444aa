/*
 * Shows the login page in a web view under a close button and reports at most one outcome, the
 * redirect address or the cancellation. The view is built first, the load starts once it exists,
 * and each navigation the web view asks about is compared with the redirect address. The redirect
 * check and the close button share answered_, so whichever comes first wins. The page never
 * dismisses itself; that is left to the owner of the handlers.
 */
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"

#include <QtGui/QColor>

namespace platform {

namespace microblogauthorizecontroller {

constexpr qreal kCloseWidth = 64;

} // namespace microblogauthorizecontroller

MicroblogAuthorizeController::MicroblogAuthorizeController(const QUrl& authorizeURL,
                                                           const QUrl& redirectURI,
                                                           RedirectHandler onRedirect,
                                                           CancelHandler onCancel, QObject* parent)
    : ViewController(parent)
    , authorizeURL_(authorizeURL)
    , redirectURI_(redirectURI)
    , onRedirect_(std::move(onRedirect))
    , onCancel_(std::move(onCancel)) {}

// Query and fragment are left out of the comparison, since the answer arrives in the query. Scheme
// and host ignore case, the path does not, and a port must be written in both addresses or in
// neither.
bool MicroblogAuthorizeController::isRedirect(const QUrl& url, const QUrl& redirectURI) {
    // "/cb/" and "/cb" both become "/cb", and "/" becomes empty, so a trailing slash never decides
    // the match.
    const auto trimmed = [](QString path) {
        while (path.endsWith(u'/')) {
            path.chop(1);
        }
        return path;
    };
    return url.scheme().compare(redirectURI.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(redirectURI.host(), Qt::CaseInsensitive) == 0 &&
           url.port(-1) == redirectURI.port(-1) &&
           trimmed(url.path()) == trimmed(redirectURI.path());
}

void MicroblogAuthorizeController::forgetHandlers() {
    onRedirect_ = {};
    onCancel_ = {};
}

void MicroblogAuthorizeController::loadView() {
    ViewController::loadView();
    view()->setBackgroundColor(QColor(Qt::white));
    auto close = Button::buttonWithType(Button::Type::System);
    close->setTitle(QString::fromUtf8(kCloseTitle));
    close->addTarget(
        this, [this](Control*, Event*) { this->close(); }, Control::TouchUpInside);
    // The pointer is noted before release() empties `close`.
    closeButton_ = close.get();
    view()->addSubview(close.release());
    auto* web = new WebView();
    webView_ = web;
    view()->addSubview(web);
}

void MicroblogAuthorizeController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Set before the load starts, so that the first navigation is already put to this class.
    webView_->setDelegate(this);
    webView_->setScalesPageToFit(true);
    webView_->loadRequest(authorizeURL_);
}

void MicroblogAuthorizeController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    const QRectF bounds = view()->bounds();
    // The bar starts below the status bar, which the page covers.
    const qreal top = bounds.top() + Application::shared().statusBarFrame().height();
    closeButton_->setFrame(
        QRectF(bounds.left(), top, microblogauthorizecontroller::kCloseWidth, kBarHeight));
    // With bounds 800 high and a status bar of 20, the button spans 20 to 64 and the page gets the
    // remaining 736. qMax keeps the height from going negative in a very small view.
    webView_->setFrame(QRectF(bounds.left(), top + kBarHeight, bounds.width(),
                              qMax<qreal>(0, bounds.bottom() - top - kBarHeight)));
}

bool MicroblogAuthorizeController::webViewShouldStartLoadWithRequest(WebView*,
                                                                     const WebViewRequest& request,
                                                                     NavigationType) {
    // A frame inside the page may reach the redirect address without ending the login; only the
    // main frame counts.
    if (!request.isMainFrame || !isRedirect(request.url, redirectURI_)) {
        return true;
    }
    // The redirect carries the answer: it is taken here and never loaded.
    if (!answered_) {
        // Set before the handler runs, so that a close or a second redirect during it is ignored.
        answered_ = true;
        // A copy: the handler may make the client let the page go, which drops the handlers.
        const RedirectHandler handler = onRedirect_;
        if (handler) {
            handler(request.url);
        }
    }
    return false;
}

// After a redirect was taken the button does nothing, even while the page stays up for the code
// exchange. The handler is copied because it may lead to forgetHandlers(), which would otherwise
// destroy the function while it runs.
void MicroblogAuthorizeController::close() {
    if (answered_) {
        return;
    }
    answered_ = true;
    const CancelHandler handler = onCancel_;
    if (handler) {
        handler();
    }
}

} // namespace platform
