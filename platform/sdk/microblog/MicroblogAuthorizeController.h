#pragma once
// The microblog's authorisation page over the app: a screen holding a web view that loads the
// authorisation address, with a close button. When the page is about to go to the redirect
// address, the load is stopped and the address goes to the answer handler (the client, which
// exchanges the code); closing the page is a cancelled login. Main thread only.

#include "platform/components/WebView.h"
#include "platform/views/Button.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

namespace platform {

class MicroblogAuthorizeController : public ViewController, private WebViewDelegate {
    Q_OBJECT

public:
    // The close button's title.
    static constexpr char kCloseTitle[] = "关闭";
    static constexpr qreal kBarHeight = 44;

    // Gets the redirect address the page went to.
    using RedirectHandler = std::function<void(const QUrl& url)>;
    // Runs when the user closed the page.
    using CancelHandler = std::function<void()>;

    MicroblogAuthorizeController(const QUrl& authorizeURL, const QUrl& redirectURI,
                                 RedirectHandler onRedirect, CancelHandler onCancel,
                                 QObject* parent = nullptr);

    const QUrl& authorizeURL() const { return authorizeURL_; }
    WebView* webView() const { return webView_; }
    Button* closeButton() const { return closeButton_; }

    // Drops both handlers: the page answers nobody any more (its client has let it go).
    void forgetHandlers();

    // Whether `url` is the redirect address (same scheme, host, port and path).
    static bool isRedirect(const QUrl& url, const QUrl& redirectURI);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    bool webViewShouldStartLoadWithRequest(WebView* webView, const WebViewRequest& request,
                                           NavigationType navigationType) override;
    void close();

    QUrl authorizeURL_;
    QUrl redirectURI_;
    RedirectHandler onRedirect_;
    CancelHandler onCancel_;
    QPointer<WebView> webView_;
    QPointer<Button> closeButton_;
    bool answered_ = false;
};

} // namespace platform
