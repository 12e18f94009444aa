#pragma once
// A web screen that opens a store page logged in: it asks the login service for a one-time
// jump token and loads the target through the service's jump address; without a token (or for
// a page that is not the store's own) it loads the target as it is. The customer-service and
// paper-book purchase pages derive from it. Main thread; the token answers arrive on it.

#include "app/RightSlideViewController.h"
#include "ui/RXWebView.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

struct NetError;

class JointLoginThroughWebVC : public RightSlideViewController, public platform::WebViewDelegate {
    Q_OBJECT

public:
    static constexpr char kActionKey[] = "action";
    static constexpr char kActionValue[] = "to";
    static constexpr char kToKey[] = "to";
    static constexpr char kAppKey[] = "app";
    static constexpr char kTokenParam[] = "uqmpkey";
    static constexpr char kToParam[] = "to";
    static constexpr char kTitleScript[] = "document.title";
    static constexpr char kOfflineText[] = "请连接至互联网后刷新页面";
    static constexpr int kBackgroundGrey = 252;

    // Registers the screen as the login service's jump-token delegate (the service keeps one:
    // the screen made last hears the answers).
    JointLoginThroughWebVC(const QString& url, const std::optional<QString>& title,
                           platform::ViewController* slideParentVC, QObject* parent = nullptr);
    explicit JointLoginThroughWebVC(QObject* parent = nullptr);
    ~JointLoginThroughWebVC() override;

    RXWebView* webView() const { return webView_; }
    const std::optional<QString>& vcTitle() const { return vcTitle_; }
    const QString& urlToLoad() const { return urlToLoad_; }

    // The address the page loads logged in: the jump address with the token and the target,
    // each escaped whole.
    static QUrl jumpAddress(const QString& jumpUrl, const QString& token, const QString& target);
    // The text asked for a jump token: {"to", "action", "app"} by the JSON writer.
    QString jumpTokenRequest() const;

    void onJumpTokenSuccess(const QString& token, const QString& url);
    void onJumpTokenFailed(qint32 status, const QString& errorMessage);
    void onJumpTokenError(const NetError& error);
    // Loads the target without login.
    void loadUnLoginUrl();

    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    class TokenAnswers;
    void load(const QUrl& url);

    QPointer<RXWebView> webView_;
    std::optional<QString> vcTitle_;
    QString urlToLoad_;
    std::shared_ptr<TokenAnswers> tokenAnswers_;
    // The answer to the token request came and was loaded; later answers change nothing.
    bool answered_ = false;
};
